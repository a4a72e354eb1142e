#pragma once

namespace tarnwick::console {

// True when the program's standard error stream is a terminal (not a file or a pipe).
bool standardErrorIsTerminal();

} // namespace tarnwick::console
