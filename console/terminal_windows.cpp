#include "terminal.h"

#include <io.h>
#include <stdio.h>

namespace tarnwick::console {

bool standardErrorIsTerminal()
{
    return _isatty(_fileno(stderr)) != 0;
}

} // namespace tarnwick::console
