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
    // A second stop signal (Ctrl-C pressed twice) finishes the same clean stop as the first:
    // ended by the signal instead, the run would leave its temporary file beside the output
    // and an empty file at the output's name. Every write past the file-size limit raises
    // SIGXFSZ again, while the output is being finished too.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ})
        Install(signal, 0);
    std::signal(SIGPIPE, SIG_IGN);
}
