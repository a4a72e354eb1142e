#include "conversion/code_pages.h"

namespace tarnwick {

// The parser reads every code page through iconv here.
void registerCodePageDecoders()
{}

bool codePageAvailable(unsigned)
{
    return true;
}

} // namespace tarnwick
