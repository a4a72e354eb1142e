#pragma once

namespace tarnwick::console {

// True when the program's standard error stream is a terminal (not a file or a pipe).
bool standardErrorIsTerminal();

// Starts noting the requests to stop that a terminal, a logout or a service manager sends (Ctrl-C,
// SIGTERM, SIGHUP; on Windows the console's control events). The first request only is noted, so that
// the run can end cleanly between two files; a second one ends the program at once, which leaves no
// broken file either, since a disc-ID file appears whole or not at all.
void watchStopRequests();

// The number of the signal of the first stop request (SIGINT for Ctrl-C), or 0 while there is none.
int stopRequest();

// The signal's name for messages, such as "SIGINT".
const char* stopRequestName(int signal);

} // namespace tarnwick::console
