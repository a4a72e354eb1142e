#include "win32/running_marker.h"

#include <windows.h>

namespace tarnwick::win32 {

void markRunning()
{
    // The handle is never closed: the system closes it when the process ends, however it ends.
    static const HANDLE marker = CreateMutexW(nullptr, FALSE, kRunningMarkerName);
    (void)marker;
}

bool anyRunning()
{
    const HANDLE marker = OpenMutexW(SYNCHRONIZE, FALSE, kRunningMarkerName);
    if (marker == nullptr)
        return false;
    CloseHandle(marker);
    return true;
}

} // namespace tarnwick::win32
