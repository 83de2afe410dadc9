#include "ui/MixRecovery.h"

#include "engine/model/RecoveryFile.h"
#include "platform/SystemServices.h"

#include <QTimer>

#include <cstdio>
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
        if (!m_bFailureTold)
            std::fprintf(stderr, "velmira: cannot keep the unsaved mix: %s\n", error.c_str());
        m_bFailureTold = true;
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
