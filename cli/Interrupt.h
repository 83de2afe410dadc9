#pragma once

#include <atomic>

// The signals that ask the renderer to stop: Ctrl-C (SIGINT), kill's default (SIGTERM),
// a closed terminal (SIGHUP) and the file-size limit reached (SIGXFSZ). Each is a
// confirmed cancel: the handler only records the signal, which the run's pump reads, and
// the mix is finished as a cancelled one. A second signal finishes the same stop: the
// output is never left half-made (SIGQUIT, Ctrl-\, still ends the program at once). SIGPIPE
// is ignored: a closed pipe shows as a failed write instead.
void InstallInterruptHandler();

namespace interrupt {
// The signal that asked to stop, or 0; read by every thread of a run, and a lock-free atomic
// may be set from a signal handler. Here, so that the question the run asks after every frame
// is a load rather than a call.
inline std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);
} // namespace interrupt

inline bool Interrupted()
{
    return interrupt::g_signal.load() != 0;
}
// The signal that asked to stop, or 0.
inline int InterruptSignal()
{
    return interrupt::g_signal.load();
}
