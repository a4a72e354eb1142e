#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

// The local path that a path text means, as people give one: a leading "~" or "~/" stands for the
// home folder, and a "file://" URL (as a file manager pastes or drops it) for its local path, with
// its %-escapes decoded. Every other text, and every URL that cannot be resolved (a URL of another
// host, an escape that would give a NUL), is returned unchanged. A "~" with no home folder known throws
// ServiceError: taken as it stands it would name a folder "~" in the working folder. Nothing is
// trimmed. The window boxes keep what the user typed; a run resolves the text when it reads it.
std::string resolveUserPath(std::string_view text, std::string_view homeFolder);

// The same with the home folder of the user who runs the program.
std::string resolveUserPath(std::string_view text);

} // namespace tarnwick
