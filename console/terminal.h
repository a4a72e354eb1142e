#pragma once

#include <string>
#include <vector>

namespace tarnwick::console {

// Makes the running program findable for the installer and the uninstaller, which change nothing
// while it runs (on Windows; elsewhere nothing looks for it). Called once, at the start; it holds
// until the program ends.
void markRunning();

// True when the program's standard error stream is a terminal (not a file or a pipe).
bool standardErrorIsTerminal();

// The program's arguments without its name, as UTF-8 texts. On Windows they are taken from the
// UTF-16 command line, since `argv` holds them in the ANSI code page and loses what it cannot show.
std::vector<std::string> programArguments(int argc, char** argv);

// Makes std::cout and std::cerr show UTF-8 texts as they are on a console; bytes sent to a file or
// a pipe stay unchanged. Called once, before the first output.
void prepareStandardStreams();

// Starts noting the requests to stop that a terminal, a logout or a service manager sends (Ctrl-C,
// SIGTERM, SIGHUP; on Windows the console's control events). The first request only is noted, so that
// the run can end cleanly between two files; a second one, of any kind, ends the program at once, also
// while it waits inside a system call, which leaves no broken file either, since a disc-ID file appears
// whole or not at all.
void watchStopRequests();

// The number of the signal of the first stop request (SIGINT for Ctrl-C), or 0 while there is none.
int stopRequest();

// Why the run stopped, as the sentence that its message begins with: "Stopped by SIGINT (Ctrl-C)", in
// the language in use.
std::string stoppedBy(int signal);

// Ends the program's silent death by SIGPIPE: a write to a pipe whose reader has gone fails instead,
// and is reported like any other output that could not be written. Nothing to do on Windows.
void reportBrokenPipes();

// A file name as this platform's folders compare names: two names with one key lead to one file (on
// Windows letter case does not count; on Linux every byte does).
std::string sameFileNameKey(const std::string& name);

} // namespace tarnwick::console
