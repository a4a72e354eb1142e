#pragma once

#include <windows.h>

namespace tarnwick::win32 {

enum class PathEntries
{
    FilesAndFolders,
    FoldersOnly,
};

// Attaches the shell's path completion to the edit control `edit`, as Explorer's address bar has it:
// a list of the entries that begin with the text typed, offered below the box; nothing is appended
// to the text as it is typed, and Tab moves on as without the list. Needs COM on the thread. Without
// the shell's completion the box simply stays without one.
void attachPathCompletion(HWND edit, PathEntries entries);

} // namespace tarnwick::win32
