#include "terminal.h"

#include <unistd.h>

namespace tarnwick::console {

bool standardErrorIsTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

std::vector<std::string> programArguments(int argc, char** argv)
{
    return {argv + (argc > 0 ? 1 : 0), argv + argc};
}

void prepareStandardStreams()
{
    // Terminals here take UTF-8 as it is.
}

} // namespace tarnwick::console
