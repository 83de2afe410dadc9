#include "ui/MixRecovery.h"

#include "engine/model/RecoveryFile.h"
#include "engine/text/StringTable.h"
#include "platform/SystemServices.h"
#include "ui/CMessageBox.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <system_error>
#include <utility>

namespace {

// The file follows a change within this time and the next tick.
constexpr int kCheckMs = 1000;

} // namespace

MixRecovery::MixRecovery(QObject* parent, std::string stateDir, StateSource source)
    : QObject(parent), m_source(std::move(source)), m_stateDir(std::move(stateDir)),
      m_timer(new QTimer(this))
{
    if (m_stateDir.empty())
        return;
    m_path = RecoveryFilePath(m_stateDir, CurrentProcessId());
    m_timer->setInterval(kCheckMs);
    connect(m_timer, &QTimer::timeout, this, &MixRecovery::Check);
    m_timer->start();
}

MixRecovery::~MixRecovery()
{
    Remove();
}

void MixRecovery::Check()
{
    if (m_path.empty())
        return;
    State state = m_source();
    if (state.current == state.saved) {
        Remove();
        return;
    }
    if (m_kept && *m_kept == state.current && m_keptMixFile == state.mixFile)
        return;
    const RecoveryInfo info{CurrentProcessId(), WallClockSeconds(), state.mixFile};
    std::string error;
    if (!WriteRecoveryFile(m_path, state.current, info, error)) {
        // Said once, in the window: the user keeps working, unaware, otherwise.
        if (!m_failureTold) {
            m_failureTold = true;
            CMessageBox::Show(qobject_cast<QWidget*>(parent()),
                              QString::fromUtf8(LoadString(IDS_RECOVERY_NOT_KEPT)) +
                                  QFile::decodeName(error.c_str()));
        }
        return;
    }
    m_kept = std::move(state.current);
    m_keptMixFile = std::move(state.mixFile);
}

void MixRecovery::Remove()
{
    if (m_path.empty())
        return;
    std::error_code ignored; // a file that is not there is removed already
    std::filesystem::remove(m_path, ignored);
    m_kept.reset();
    m_keptMixFile.clear();
}

void MixRecovery::Offer(QWidget* window, const ShowMix& show)
{
    for (const std::string& path : OrphanedRecoveryFiles(m_stateDir)) {
        std::error_code noSize;
        if (std::filesystem::file_size(path, noSize) == 0 && !noSize) {
            // Killed as it began a first write: nothing was kept yet.
            std::filesystem::remove(path, noSize);
            continue;
        }
        MixDocument mix;
        RecoveryInfo info;
        std::string error;
        if (!ReadRecoveryFile(path, mix, info, error)) {
            // Kept: what cannot be read now may be read by a later program, or by hand.
            CMessageBox::Show(window, QString::fromUtf8(LoadString(IDS_CANNOT_OPEN_MIX)) +
                                          QFile::decodeName(error.c_str()));
            continue;
        }
        const QString when =
            QLocale().toString(QDateTime::fromSecsSinceEpoch(info.savedAt), QLocale::LongFormat);
        const QString file =
            info.mixFile.empty()
                ? QString::fromUtf8(LoadString(IDS_RECOVER_NEW_MIX))
                : QDir::toNativeSeparators(QFile::decodeName(info.mixFile.c_str()));
        const MessageAnswer answer = CMessageBox::Show(
            window, QString::fromUtf8(LoadString(IDS_RECOVER_MIX)).arg(when, file),
            MessageKind::Question);
        std::error_code gone; // declined, or taken once shown: it is not offered again
        if (answer != MessageAnswer::Yes) {
            std::filesystem::remove(path, gone);
            continue;
        }
        // Unsaved against the mix's file as it is now, or against a new mix.
        MixDocument saved;
        if (info.mixFile.empty() || !ReadMixFile(info.mixFile, saved, error))
            saved = m_source().saved;
        if (!show(mix, info.mixFile, saved))
            return; // cancelled: it stays to be offered at the next start
        // This run keeps the mix before the file of the run that ended goes.
        Check();
        std::filesystem::remove(path, gone);
        return;
    }
}
