/*
 * Joins the version macro into the credit line at compile time.
 */
#include "frontend/form_layout.h"

#include "version.h"

namespace tarnwick::frontend {

std::string creditText()
{
    return "Tarnwick " TARNWICK_DISPLAY_VERSION " \u00b7 disc-ID files from DVD Profiler exports";
}

} // namespace tarnwick::frontend
