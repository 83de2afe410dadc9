#include "ui/MixRecovery.h"

#include "engine/model/RecoveryFile.h"
#include "engine/text/StringTable.h"
#include "platform/SystemServices.h"
#include "ui/CMessageBox.h"

#include <QFile>
#include <QWidget>

#include <QTimer>

#include <filesystem>
#include <system_error>
#include <utility>

namespace {

// The file follows a change within this time and the next tick.
constexpr int kCheckMs = 1000;

} // namespace

MixRecovery::MixRecovery(QObject* parent, std::string stateDir, StateSource source)
    : QObject(parent), m_source(std::move(source)), m_pTimer(new QTimer(this))
{
    if (stateDir.empty())
        return;
    m_path = RecoveryFilePath(stateDir, CurrentProcessId());
    m_pTimer->setInterval(kCheckMs);
    connect(m_pTimer, &QTimer::timeout, this, &MixRecovery::Check);
    m_pTimer->start();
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
        if (!m_bFailureTold) {
            m_bFailureTold = true;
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
