#include "terminal.h"

#include <unistd.h>

namespace tarnwick::console {

bool standardErrorIsTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

} // namespace tarnwick::console
