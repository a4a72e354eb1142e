#include "win32/running_marker.h"

#include <windows.h>

namespace tarnwick::win32 {

void markRunning()
{
    // The handle is never closed: the system closes it when the process ends, however it ends.
    static const HANDLE marker = CreateMutexW(nullptr, FALSE, kRunningMarkerName);
    (void)marker;
}

} // namespace tarnwick::win32
