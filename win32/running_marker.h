#pragma once

namespace tarnwick::win32 {

// The name under which a running Tarnwick.exe or tarnwick-convert.exe is found in the user's session
// (a mutex in the session's own namespace). The installer and the uninstaller look for it before they
// remove or write anything, as a running program holds its file open and the window writes its
// settings back when it closes. packaging/tarnwick.nsi names it too.
inline constexpr const wchar_t* kRunningMarkerName = L"Local\\Tarnwick-Running";

// Makes this process findable under that name until it ends. Every process of the programs creates
// it: the mutex lives as long as one of them holds it, and nobody ever waits on it. Should it fail,
// the program runs all the same, only unseen.
void markRunning();

} // namespace tarnwick::win32
