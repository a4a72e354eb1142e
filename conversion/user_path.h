#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// The local path that a path text means, as people give one: a leading "~" or "~/" stands for the
// home folder, and a "file://" URL (as a file manager pastes or drops it) for its local path, with
// its %-escapes decoded. Every other text, and every URL that cannot be resolved (one without a path,
// an escape that would give a NUL), is returned unchanged. A "~" with no home folder known throws
// ServiceError: taken as it stands it would name a folder "~" in the working folder. A URL of another
// host is a share of the network on Windows ("\\server\share\x"); elsewhere it names another computer
// and throws ServiceError. Nothing is trimmed.
std::string resolveUserPath(std::string_view text, std::string_view homeFolder);

// The same with the home folder of the user who runs the program.
std::string resolveUserPath(std::string_view text);

// What a path typed or pasted into a box, or given on the command line, is resolved with.
struct PathSurroundings
{
    std::string homeFolder;
    // The folder that a relative path is taken in; empty when it is not known, and a relative path
    // then stays relative.
    std::string workingFolder;
    // The value of an environment variable, for "%NAME%" on Windows.
    std::function<std::optional<std::string>(const std::string&)> variable;
};

// Those of the running program.
PathSurroundings currentPathSurroundings();

// A path text as a run takes it, and where in the text a run puts the folder separator that it adds.
struct TypedPath
{
    // The local path, or empty with `problem` set.
    std::string path;
    // Why the text names no path (a line break inside it), in words that follow its quoted text.
    std::string problem;
    // The end of the path within the text as typed: before a closing quote and the blanks around.
    std::size_t pathEnd = 0;
};

// Resolves a path text as the user gave it, the box keeping it as typed: line breaks and tabs around
// the text are dropped, and one inside it is refused. On Windows one pair of double quotes around the
// whole text (as "Copy as path" gives) is taken away first, and "%NAME%" is replaced by the value of
// the environment variable (an unknown name stays as typed). Elsewhere a name may hold quotes: one pair
// of matching double or single quotes (as a terminal's drag and drop gives) is taken away only when the
// text as typed leads to nothing, which `leadsToSomething` tells. Then "~" and a "file://" URL are
// resolved as resolveUserPath does (throwing as it does), and with `absolute` a relative path is made
// absolute in the working folder.
TypedPath resolveTypedPath(std::string_view typed, const PathSurroundings& surroundings,
                           const std::function<bool(const std::string&)>& leadsToSomething, bool absolute);

} // namespace tarnwick
