#pragma once

#include <string>
#include <vector>

namespace tarnwick::console {

// True when the program's standard error stream is a terminal (not a file or a pipe).
bool standardErrorIsTerminal();

// The program's arguments without its name, as UTF-8 texts. On Windows they are taken from the
// UTF-16 command line, since `argv` holds them in the ANSI code page and loses what it cannot show.
std::vector<std::string> programArguments(int argc, char** argv);

// Makes std::cout and std::cerr show UTF-8 texts as they are on a console; bytes sent to a file or
// a pipe stay unchanged. Called once, before the first output.
void prepareStandardStreams();

} // namespace tarnwick::console
