#include "win32/dpi.h"

#include <gtest/gtest.h>

using namespace tarnwick::win32;

namespace {

// A top-level window of its own, gone with the test.
class PlainWindow
{
public:
    PlainWindow()
        : handle_(CreateWindowExW(0, L"STATIC", L"dpi test", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr))
    {}
    ~PlainWindow()
    {
        if (handle_ != nullptr)
            DestroyWindow(handle_);
    }
    PlainWindow(const PlainWindow&) = delete;
    PlainWindow& operator=(const PlainWindow&) = delete;
    HWND handle() const { return handle_; }

private:
    HWND handle_;
};

// What a Windows before 10 version 1607 offers: neither call.
const DpiCalls kWindows7{};

} // namespace

// The look-up finds the calls where they exist, as they do in Wine and in Windows 10 and later: a
// misspelt name would leave every such Windows at the system DPI.
TEST(DpiCalls, TheNewerCallsAreFoundWhereTheyExist)
{
    EXPECT_NE(availableDpiCalls().getDpiForWindow, nullptr);
    EXPECT_NE(availableDpiCalls().systemParametersInfoForDpi, nullptr);
}

TEST(DpiCalls, WithoutTheNewerCallsAWindowIsAtTheSystemDpi)
{
    PlainWindow window;
    ASSERT_NE(window.handle(), nullptr);
    auto* screen = GetDC(nullptr);
    const auto screenDpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(systemDpi(), screenDpi);
    EXPECT_EQ(dpiOfWindow(window.handle(), kWindows7), screenDpi);
    EXPECT_EQ(dpiOfWindow(window.handle()), GetDpiForWindow(window.handle()));
}

// Without the per-DPI call the message font is scaled from the system DPI's: the same font as the
// per-DPI call gives, at the system DPI and on denser screens.
TEST(DpiCalls, WithoutTheNewerCallsTheMessageFontIsScaledFromTheSystemDpi)
{
    for (const UINT dpi : {systemDpi(), 120u, 144u, 192u}) {
        SCOPED_TRACE(dpi);
        NONCLIENTMETRICSW scaled{};
        NONCLIENTMETRICSW perDpi{};
        ASSERT_TRUE(nonClientMetricsAt(dpi, scaled, kWindows7));
        ASSERT_TRUE(nonClientMetricsAt(dpi, perDpi));
        EXPECT_EQ(scaled.lfMessageFont.lfHeight, perDpi.lfMessageFont.lfHeight);
        EXPECT_STREQ(scaled.lfMessageFont.lfFaceName, perDpi.lfMessageFont.lfFaceName);
        EXPECT_NE(scaled.lfMessageFont.lfHeight, 0);
    }
}
