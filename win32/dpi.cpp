#include "win32/dpi.h"

namespace tarnwick::win32 {

namespace {

// GetProcAddress returns one generic pointer type; the detour through void(*)() is the cast that
// compilers accept between function pointer types without a warning.
template <typename Function>
Function lookUp(HMODULE module, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

} // namespace

const DpiCalls& availableDpiCalls()
{
    static const DpiCalls calls = [] {
        DpiCalls found;
        // user32 is loaded in every program with a window: no LoadLibrary, nothing to free.
        if (auto* user32 = GetModuleHandleW(L"user32.dll"); user32 != nullptr) {
            found.getDpiForWindow = lookUp<decltype(found.getDpiForWindow)>(user32, "GetDpiForWindow");
            found.systemParametersInfoForDpi =
                lookUp<decltype(found.systemParametersInfoForDpi)>(user32, "SystemParametersInfoForDpi");
        }
        return found;
    }();
    return calls;
}

UINT systemDpi()
{
    auto* screen = GetDC(nullptr);
    const auto dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen != nullptr)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

UINT dpiOfWindow(HWND window, const DpiCalls& calls)
{
    if (calls.getDpiForWindow != nullptr) {
        if (const auto dpi = calls.getDpiForWindow(window); dpi != 0)
            return dpi;
    }
    return systemDpi();
}

bool nonClientMetricsAt(UINT dpi, NONCLIENTMETRICSW& metrics, const DpiCalls& calls)
{
    metrics = {};
    metrics.cbSize = sizeof(metrics);
    if (calls.systemParametersInfoForDpi != nullptr)
        return calls.systemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, dpi) !=
               0;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0) == 0)
        return false;
    auto& font = metrics.lfMessageFont;
    font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(dpi), static_cast<int>(systemDpi()));
    font.lfWidth = MulDiv(font.lfWidth, static_cast<int>(dpi), static_cast<int>(systemDpi()));
    return true;
}

} // namespace tarnwick::win32
