#include "cli/Interrupt.h"

#include <csignal>
#include <initializer_list>

namespace {

void OnInterrupt(int signal)
{
    int none = 0;
    interrupt::g_signal.compare_exchange_strong(none, signal);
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
