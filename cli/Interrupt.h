#pragma once

// The signals that ask the renderer to stop: Ctrl-C (SIGINT), kill's default (SIGTERM),
// a closed terminal (SIGHUP) and the file-size limit reached (SIGXFSZ). Each is a
// confirmed cancel: the handler only records the signal, which the run's pump reads, and
// the mix is finished as a cancelled one. A second SIGINT, SIGTERM or SIGHUP ends the
// program at once. SIGPIPE is ignored: a closed pipe shows as a failed write instead.
void InstallInterruptHandler();
bool Interrupted();
// The signal that asked to stop, or 0.
int InterruptSignal();
