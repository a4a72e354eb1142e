#pragma once

#include <windows.h>

namespace tarnwick::win32 {

// The per-window DPI calls came with Windows 10 version 1607. Imported directly they would keep the
// program from starting on anything older ("entry point not found"), so they are looked up when the
// program runs; where they are missing (Windows 7, 8, 8.1, early 10) the whole session has one DPI,
// the system's, and the program draws at that.
struct DpiCalls
{
    UINT(WINAPI* getDpiForWindow)(HWND) = nullptr;
    BOOL(WINAPI* systemParametersInfoForDpi)(UINT, UINT, PVOID, UINT, UINT) = nullptr;
};

// The calls that this Windows has; each missing one is null.
const DpiCalls& availableDpiCalls();

// The DPI of the screen that the session was started at.
UINT systemDpi();

// The DPI that `window` is drawn at.
UINT dpiOfWindow(HWND window, const DpiCalls& calls = availableDpiCalls());

// The system's non-client metrics with the message font at `dpi`. Without the per-DPI call, the
// system's metrics are at the system DPI and their message font is scaled from there.
bool nonClientMetricsAt(UINT dpi, NONCLIENTMETRICSW& metrics, const DpiCalls& calls = availableDpiCalls());

} // namespace tarnwick::win32
