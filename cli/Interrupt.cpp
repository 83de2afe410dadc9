#include "cli/Interrupt.h"

#include <atomic>
#include <csignal>
#include <initializer_list>

namespace {

// Read by every thread of a run; a lock-free atomic may be set from a signal handler.
std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnInterrupt(int signal)
{
    int none = 0;
    g_signal.compare_exchange_strong(none, signal);
}

// A signal ignored when the program starts (nohup, a background job) stays ignored.
void Install(int signal, int flags)
{
    struct sigaction action = {};
    if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
        return;
    action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags | SA_RESTART;
    sigaction(signal, &action, nullptr);
}

} // namespace

void InstallInterruptHandler()
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        Install(signal, SA_RESETHAND);
    // Every write past the limit raises it again, while the output is being finished too.
    Install(SIGXFSZ, 0);
    std::signal(SIGPIPE, SIG_IGN);
}

bool Interrupted()
{
    return g_signal.load() != 0;
}

int InterruptSignal()
{
    return g_signal.load();
}
