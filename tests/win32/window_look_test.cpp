// The Win32 window as it looks: laid out from the message font at 96 and 144 DPI and at twice the
// font's size, in English, German and French, made wider, its choosers with their names and their
// dialogs, the "Finished!" box in each language, and screenshots of each, read pixel by pixel. The
// pictures are kept in the build folder (TARNWICK_SCREENSHOT_DIR).

#include "conversion/messages.h"
#include "conversion/translation.h"
#include "conversion/windows_text.h"
#include "tests/support/temp_folder.h"
#include "tests/win32/test_registry_key.h"
#include "win32/dpi.h"
#include "win32/frm_main.h"
#include "win32/registry_path_store.h"
#include "win32/system_message_box.h"

#include <algorithm>
#include <commctrl.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <oleacc.h>
#include <shlobj.h>

using namespace tarnwick;
using namespace tarnwick::test;
using frontend::Chooser;
using frontend::Control;
using frontend::ControlKind;
using win32::RegistryPathStore;
using win32::test::TestRegistryKey;

namespace {

// The texts of a test in `language`, English again after it.
class InLanguage
{
public:
    explicit InLanguage(std::string_view language) { i18n::useLanguage(language); }
    ~InLanguage() { i18n::useLanguage("en"); }
    InLanguage(const InLanguage&) = delete;
    InLanguage& operator=(const InLanguage&) = delete;
};

// The window over a settings key of the test's own, in the message font `factor` times its size.
class TestWindow : public win32::frmMain
{
public:
    explicit TestWindow(const TestRegistryKey& key, double factor = 1)
        : frmMain(std::make_unique<RegistryPathStore>(key.path()), localFileSystem(),
                  [factor](UINT dpi, LOGFONTW& font) {
                      if (!win32::systemMessageFont(dpi, font))
                          return false;
                      font.lfHeight = static_cast<LONG>(font.lfHeight * factor);
                      return true;
                  })
    {}
};

int scaled(int pixels, UINT dpi)
{
    return MulDiv(pixels, static_cast<int>(dpi), 96);
}

RECT rectIn(HWND control, HWND parent)
{
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

SIZE clientSize(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    return {client.right, client.bottom};
}

std::wstring textOf(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

void pump()
{
    MSG message;
    for (int round = 0; round < 5; ++round) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(20);
    }
}

// A picture of a window's client area, 32 bits a pixel, row by row from the top.
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0x00RRGGBB
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// What the window shows now, read back from its device context after it has drawn itself whole.
Picture screenshotOf(HWND window)
{
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    pump();
    const auto size = clientSize(window);
    Picture picture{static_cast<int>(size.cx), static_cast<int>(size.cy), {}};
    picture.pixels.resize(static_cast<std::size_t>(picture.width * picture.height));
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), picture.width, -picture.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    auto* screen = GetDC(window);
    auto* memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    auto* bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, picture.width, picture.height, screen, 0, 0, SRCCOPY);
    GdiFlush();
    std::memcpy(picture.pixels.data(), bits, picture.pixels.size() * 4);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    for (auto& pixel : picture.pixels)
        pixel &= 0xFFFFFF;
    return picture;
}

// Keeps the picture as a .bmp in the build folder's screenshots.
void keep(const Picture& picture, const std::string& name)
{
    const std::filesystem::path folder = TARNWICK_SCREENSHOT_DIR;
    std::filesystem::create_directories(folder);
    std::ofstream file(folder / (name + ".bmp"), std::ios::binary);
    const auto bytes = static_cast<DWORD>(picture.pixels.size() * 4);
    constexpr auto headers = static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER));
    BITMAPFILEHEADER header{0x4D42, headers + bytes, 0, 0, headers};
    BITMAPINFOHEADER info{
        sizeof(BITMAPINFOHEADER), picture.width, -picture.height, 1, 32, BI_RGB, bytes, 0, 0, 0, 0};
    file.write(reinterpret_cast<const char*>(&header), sizeof(header));
    file.write(reinterpret_cast<const char*>(&info), sizeof(info));
    file.write(reinterpret_cast<const char*>(picture.pixels.data()), bytes);
    ASSERT_TRUE(file.good()) << "could not keep " << name;
}

int grey(std::uint32_t pixel)
{
    return static_cast<int>(((pixel >> 16) & 0xFF) * 30 + ((pixel >> 8) & 0xFF) * 59 + (pixel & 0xFF) * 11) /
           100;
}

// The bounding box of the pixels in `area` as dark as text (the controls' edges are lighter, but for
// the outer shadow of a button, which the area leaves out).
RECT darkInk(const Picture& picture, RECT area)
{
    RECT ink{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    for (auto y = std::max(0L, area.top); y < std::min<LONG>(picture.height, area.bottom); ++y) {
        for (auto x = std::max(0L, area.left); x < std::min<LONG>(picture.width, area.right); ++x) {
            if (grey(picture.at(static_cast<int>(x), static_cast<int>(y))) < 110) {
                ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1),
                       std::max(ink.bottom, y + 1)};
            }
        }
    }
    return ink.left == LONG_MAX ? RECT{} : ink;
}

// The ink of `text` drawn alone, unclipped, in `font`.
SIZE inkOfTextAlone(const std::wstring& text, HFONT font)
{
    auto* screen = GetDC(nullptr);
    auto* memory = CreateCompatibleDC(screen);
    Picture picture{1200, 200, {}};
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), picture.width, -picture.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    auto* bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* previousBitmap = SelectObject(memory, bitmap);
    auto* previousFont = SelectObject(memory, font);
    RECT all{0, 0, picture.width, picture.height};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(memory, TRANSPARENT);
    SetTextColor(memory, RGB(0, 0, 0));
    TextOutW(memory, 20, 20, text.c_str(), static_cast<int>(text.size()));
    GdiFlush();
    picture.pixels.assign(static_cast<const std::uint32_t*>(bits),
                          static_cast<const std::uint32_t*>(bits) + picture.width * picture.height);
    for (auto& pixel : picture.pixels)
        pixel &= 0xFFFFFF;
    SelectObject(memory, previousFont);
    SelectObject(memory, previousBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    const auto ink = darkInk(picture, all);
    return {ink.right - ink.left, ink.bottom - ink.top};
}

// Every control's text, read from the screenshot: all of its ink inside the room its frame leaves,
// as wide and as high as the text drawn alone.
void expectEveryTextWhole(const win32::frmMain& window, const Picture& picture)
{
    std::vector<std::pair<HWND, ControlKind>> controls;
    for (const auto& layout : frontend::kControls)
        controls.emplace_back(window.control(layout.control), layout.kind);
    for (const auto& layout : frontend::kChoosers)
        controls.emplace_back(window.control(layout.chooser), ControlKind::Button);
    for (const auto& [control, kind] : controls) {
        const auto text = textOf(control);
        if (text.empty())
            continue;
        auto room = rectIn(control, window.handle());
        if (kind == ControlKind::Button)
            InflateRect(&room, -scaled(2, window.dpi()), -scaled(2, window.dpi()));
        if (kind == ControlKind::TextBox) {
            RECT outer{};
            GetWindowRect(control, &outer);
            const auto client = clientSize(control);
            InflateRect(&room, -((outer.right - outer.left) - client.cx) / 2,
                        -((outer.bottom - outer.top) - client.cy) / 2);
        }
        // A label's last rows may lie on the frame of the control below it, as designed.
        for (const auto& [other, otherKind] : controls) {
            const auto below = rectIn(other, window.handle());
            if (other != control && below.top > room.top && below.top < room.bottom &&
                below.left < room.right && below.right > room.left)
                room.bottom = below.top;
        }
        const auto ink = darkInk(picture, room);
        const auto alone =
            inkOfTextAlone(text, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
        SCOPED_TRACE(windows::fromWide(text) + ": ink " + std::to_string(ink.right - ink.left) + " x " +
                     std::to_string(ink.bottom - ink.top) + " at " + std::to_string(ink.left) + "," +
                     std::to_string(ink.top) + " in the room " + std::to_string(room.left) + "," +
                     std::to_string(room.top) + " to " + std::to_string(room.right) + "," +
                     std::to_string(room.bottom) + "; alone " + std::to_string(alone.cx) + " x " +
                     std::to_string(alone.cy));
        // As wide and as high as the text alone: a cut text has less ink, and anything else in the
        // room (a caret, a part off the screen) more.
        EXPECT_LE(std::abs((ink.right - ink.left) - alone.cx), 1);
        EXPECT_LE(std::abs((ink.bottom - ink.top) - alone.cy), 1);
        EXPECT_LE(ink.right, room.right);
        EXPECT_LE(ink.bottom, room.bottom);
    }
}

void fillForAScreenshot(win32::frmMain& window)
{
    window.SetText(TextBox::textProfilerXML, "C:\\Users\\Jo\\\u00c4gjy\\collection.xml");
    window.SetText(TextBox::textExportFolder, "C:\\Users\\Jo\\\u00c4gjy\\Export");
    // The widest text that a run gives the label, in the language in use.
    std::wstring widest;
    for (const auto& sample : frontend::kProgressSamples) {
        const auto text = windows::toWide(sample);
        if (window.extentOf(Control::labelProgress, text).cx >
            window.extentOf(Control::labelProgress, widest).cx)
            widest = text;
    }
    SetWindowTextW(window.control(Control::labelProgress), widest.c_str());
}

// Each text of the design shows in the language in use: not in English where a catalogue is in use.
void expectTheTextsOfTheLanguageInUse(const win32::frmMain& window)
{
    const bool english = i18n::currentLanguage() == "en";
    for (const auto& layout : frontend::kControls) {
        if (layout.text.empty())
            continue;
        SCOPED_TRACE(std::string(layout.name));
        const auto shown = textOf(window.control(layout.control));
        EXPECT_EQ(shown, windows::toWide(i18n::tr(layout.text)));
        EXPECT_EQ(shown == windows::toWide(std::string(layout.text)), english);
    }
    const auto credit = textOf(window.control(Control::labelCopyright));
    EXPECT_EQ(credit, windows::toWide(frontend::creditText()));
    EXPECT_EQ(credit.find(L"disc-ID files from DVD Profiler exports") != std::wstring::npos, english);
}

} // namespace

TEST(Win32WindowLook, AtTheDesignsFontTheChoosersSitRightOfTheBoxes)
{
    TestRegistryKey key;
    TestWindow window(key);
    const auto dpi = window.dpi();
    EXPECT_EQ(clientSize(window.handle()).cx, scaled(379, dpi));
    for (const auto& layout : frontend::kChoosers) {
        SCOPED_TRACE(std::string(layout.name));
        auto* button = window.control(layout.chooser);
        const auto rect = rectIn(button, window.handle());
        EXPECT_EQ(rect.left, scaled(293, dpi));
        EXPECT_EQ(rect.top, rectIn(window.control(layout.box), window.handle()).top);
        EXPECT_EQ(rect.right - rect.left, scaled(32, dpi));
        EXPECT_EQ(rect.bottom - rect.top, scaled(19, dpi));
        EXPECT_EQ(textOf(button), L"...");
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(button, GWL_STYLE));
        EXPECT_NE(style & WS_TABSTOP, 0u);
        EXPECT_EQ(style & BS_TYPEMASK, static_cast<DWORD>(BS_PUSHBUTTON));
    }
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window.handle(), GWL_STYLE));
    EXPECT_NE(style & WS_THICKFRAME, 0u);
    EXPECT_NE(style & WS_MAXIMIZEBOX, 0u);
}

// A screen reader names each chooser for what it chooses; "..." says nothing.
TEST(Win32WindowLook, EachChooserHasItsAccessibleName)
{
    TestRegistryKey key;
    TestWindow window(key);
    {
        // The names are annotations of the system's accessibility layer, which Wine does not keep.
        IAccPropServices* services = nullptr;
        auto result = CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_IAccPropServices, reinterpret_cast<void**>(&services));
        if (SUCCEEDED(result)) {
            result =
                services->SetHwndPropStr(window.control(Control::cbStart), static_cast<DWORD>(OBJID_CLIENT),
                                         CHILDID_SELF, PROPID_ACC_DESCRIPTION, L"probe");
            services->Release();
        }
        if (FAILED(result))
            GTEST_SKIP() << "this system's accessibility layer keeps no annotations (HRESULT 0x" << std::hex
                         << static_cast<unsigned long>(result) << ")";
    }
    for (const auto& layout : frontend::kChoosers) {
        SCOPED_TRACE(std::string(layout.name));
        IAccessible* accessible = nullptr;
        ASSERT_EQ(AccessibleObjectFromWindow(window.control(layout.chooser), static_cast<DWORD>(OBJID_CLIENT),
                                             __uuidof(IAccessible), reinterpret_cast<void**>(&accessible)),
                  S_OK);
        VARIANT self{};
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR name = nullptr;
        EXPECT_EQ(accessible->get_accName(self, &name), S_OK);
        EXPECT_EQ(std::wstring(name != nullptr ? name : L""),
                  windows::toWide(std::string(layout.accessibleName)));
        SysFreeString(name);
        accessible->Release();
    }
}

// The message font at 96 DPI, at 144 DPI and at twice its size: every text whole, read from the
// screenshot; the design at the default; a larger font or DPI gives a larger window.
TEST(Win32WindowLook, EveryTextShowsWholeAtEachFontAndDpi)
{
    struct Case
    {
        const char* name;
        double fontFactor;
        UINT dpi;
        int extraWidth;
        const char* language = "en";
    };
    const Case cases[] = {
        {"window-default", 1, 96, 0},
        {"window-wide", 1, 96, 400},
        {"window-large-font", 2, 96, 0},
        {"window-default-144dpi", 1, 144, 0},
        {"window-large-font-144dpi", 2, 144, 0},
        {"window-de", 1, 96, 0, "de"},
        {"window-de-wide", 1, 96, 400, "de"},
        {"window-de-large-font", 2, 96, 0, "de"},
        {"window-de-144dpi", 1, 144, 0, "de"},
        {"window-fr", 1, 96, 0, "fr"},
        {"window-fr-144dpi", 1, 144, 0, "fr"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InLanguage language(c.language);
        TestRegistryKey key;
        TestWindow window(key, c.fontFactor);
        fillForAScreenshot(window);
        window.show();
        SetWindowPos(window.handle(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        if (c.dpi != window.dpi()) {
            RECT suggested{0, 0, scaled(400, c.dpi), scaled(240, c.dpi)};
            SendMessageW(window.handle(), WM_DPICHANGED, MAKEWPARAM(c.dpi, c.dpi),
                         reinterpret_cast<LPARAM>(&suggested));
        }
        ASSERT_EQ(window.dpi(), c.dpi);
        const auto least = window.minimumClientSize();
        if (c.fontFactor == 1) {
            // The design holds the English texts; longer ones widen it, never make it higher.
            if (i18n::currentLanguage() == "en")
                EXPECT_EQ(least.cx, scaled(379, c.dpi));
            else
                EXPECT_GE(least.cx, scaled(379, c.dpi));
            EXPECT_EQ(least.cy, scaled(197, c.dpi));
        } else {
            EXPECT_GT(least.cx, scaled(379, c.dpi) * 3 / 2);
            EXPECT_GT(least.cy, scaled(197, c.dpi) * 3 / 2);
        }
        if (c.extraWidth > 0) {
            RECT outer{};
            GetWindowRect(window.handle(), &outer);
            SetWindowPos(window.handle(), nullptr, 0, 0, outer.right - outer.left + c.extraWidth,
                         outer.bottom - outer.top, SWP_NOMOVE | SWP_NOZORDER);
        }
        EXPECT_EQ(clientSize(window.handle()).cx, least.cx + c.extraWidth);
        EXPECT_EQ(clientSize(window.handle()).cy, least.cy);
        EXPECT_EQ(window.controlsWhoseTextDoesNotFit(), std::vector<std::string>{});
        expectTheTextsOfTheLanguageInUse(window);
        // All of the window on the screen, and neither a caret nor a focus rectangle.
        RECT onScreen{};
        GetWindowRect(window.handle(), &onScreen);
        ASSERT_LE(onScreen.right, GetSystemMetrics(SM_CXSCREEN));
        ASSERT_LE(onScreen.bottom, GetSystemMetrics(SM_CYSCREEN));
        SetFocus(nullptr);
        const auto picture = screenshotOf(window.handle());
        ASSERT_EQ(picture.width, least.cx + c.extraWidth);
        keep(picture, c.name);
        expectEveryTextWhole(window, picture);
    }
}

// Wider, the labels and the boxes grow and the choosers keep to the right; the system's limits keep
// the window at least as large as its font needs and no higher.
TEST(Win32WindowLook, AWiderWindowGivesTheWidthToLabelsAndBoxes)
{
    TestRegistryKey key;
    TestWindow window(key);
    window.show();
    const auto least = window.minimumClientSize();
    std::vector<std::pair<HWND, RECT>> before;
    for (auto* child = GetWindow(window.handle(), GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT))
        before.emplace_back(child, rectIn(child, window.handle()));
    RECT outer{};
    GetWindowRect(window.handle(), &outer);
    SetWindowPos(window.handle(), nullptr, 0, 0, outer.right - outer.left + 250, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    for (const auto& layout : frontend::kControls) {
        SCOPED_TRACE(std::string(layout.name));
        const auto control = window.control(layout.control);
        const auto old = std::find_if(before.begin(), before.end(), [&](const auto& e) {
                             return e.first == control;
                         })->second;
        const auto now = rectIn(control, window.handle());
        EXPECT_EQ(now.left, old.left);
        EXPECT_EQ(now.top, old.top);
        EXPECT_EQ(now.right, old.right + (layout.kind == ControlKind::Button ? 0 : 250));
    }
    for (const auto& layout : frontend::kChoosers) {
        const auto control = window.control(layout.chooser);
        const auto old = std::find_if(before.begin(), before.end(), [&](const auto& e) {
                             return e.first == control;
                         })->second;
        const auto now = rectIn(control, window.handle());
        EXPECT_EQ(now.left, old.left + 250);
        EXPECT_EQ(now.right, old.right + 250);
    }
    MINMAXINFO limits{};
    limits.ptMaxTrackSize = {5000, 5000};
    limits.ptMaxSize = {5000, 5000};
    SendMessageW(window.handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    GetWindowRect(window.handle(), &outer);
    const auto frameHeight = (outer.bottom - outer.top) - clientSize(window.handle()).cy;
    EXPECT_EQ(limits.ptMinTrackSize.y, least.cy + frameHeight);
    EXPECT_EQ(limits.ptMaxTrackSize.y, least.cy + frameHeight);
    EXPECT_EQ(limits.ptMaxTrackSize.x, 5000);
    EXPECT_GT(limits.ptMinTrackSize.x, least.cx);
}

namespace {

// What a test does with the dialog of a chooser once it is on screen; it runs from a timer of the
// dialog's own thread, which the dialog's modal loop serves.
struct DialogVisit
{
    std::wstring title;
    std::function<void(HWND)> act;
    bool seen = false;
};
DialogVisit* visit = nullptr;

BOOL CALLBACK findDialog(HWND candidate, LPARAM)
{
    wchar_t className[16] = {};
    GetClassNameW(candidate, className, 16);
    if (std::wstring_view(className) != L"#32770" || !IsWindowVisible(candidate) ||
        textOf(candidate) != visit->title)
        return TRUE;
    visit->seen = true;
    visit->act(candidate);
    return FALSE;
}

void chooseWith(win32::frmMain& window, Chooser chooser, const std::function<void(HWND)>& act)
{
    DialogVisit seen{windows::toWide(std::string(frontend::layoutOf(chooser).accessibleName)), act};
    visit = &seen;
    const auto timer = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
        if (visit != nullptr && !visit->seen)
            EnumThreadWindows(GetCurrentThreadId(), findDialog, 0);
    });
    SendMessageW(window.control(chooser), BM_CLICK, 0, 0);
    KillTimer(nullptr, timer);
    visit = nullptr;
    EXPECT_TRUE(seen.seen) << "no dialog titled " << frontend::layoutOf(chooser).accessibleName << " opened";
}

// The dialog's box for the file name: the edit control that takes the focus when the dialog opens.
HWND fileNameBox(HWND dialog)
{
    HWND found = nullptr;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM result) {
            wchar_t className[16] = {};
            GetClassNameW(child, className, 16);
            if (std::wstring_view(className) == L"Edit" && IsWindowVisible(child) && IsWindowEnabled(child)) {
                *reinterpret_cast<HWND*>(result) = child;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

void typeAndAccept(HWND dialog, const std::wstring& path)
{
    auto* box = fileNameBox(dialog);
    ASSERT_NE(box, nullptr) << "the dialog has no file name box";
    SetWindowTextW(box, path.c_str());
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

// The dialog's list of the folder shows `entry`: the entry is in the list, and its text is drawn there.
void expectTheListShows(HWND dialog, const Picture& picture, const std::wstring& entry)
{
    HWND list = nullptr;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM result) {
            wchar_t className[32] = {};
            GetClassNameW(child, className, 32);
            if (std::wstring_view(className) == L"SysListView32" && IsWindowVisible(child)) {
                *reinterpret_cast<HWND*>(result) = child;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&list));
    ASSERT_NE(list, nullptr) << "the dialog shows no list";
    LVFINDINFOW find{};
    find.flags = LVFI_STRING;
    find.psz = entry.c_str();
    const auto item = static_cast<int>(
        SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
    ASSERT_GE(item, 0) << windows::fromWide(entry) << " is not in the dialog's list";
    RECT label{};
    label.left = LVIR_LABEL;
    ASSERT_TRUE(
        SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&label)));
    MapWindowPoints(list, dialog, reinterpret_cast<POINT*>(&label), 2);
    const auto ink = darkInk(picture, label);
    const auto alone = inkOfTextAlone(entry, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
    EXPECT_GE(ink.right - ink.left, alone.cx - 1) << windows::fromWide(entry) << " is not drawn whole";
}

void cancel(HWND dialog)
{
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
}

} // namespace

TEST(Win32WindowLook, StartFolderOfAChooser)
{
    TempFolder root;
    writeFile(root.path() / "collection.xml", "<Collection/>");
    const auto folder = root.path().wstring();
    PWSTR documentsPath = nullptr;
    ASSERT_EQ(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &documentsPath), S_OK);
    const std::wstring documents = documentsPath;
    CoTaskMemFree(documentsPath);
    const struct
    {
        const char* what;
        std::wstring text;
        std::wstring expected;
    } cases[] = {
        {"a folder", folder, folder},
        {"a file: its folder", folder + L"\\collection.xml", folder},
        {"a missing file in a folder", folder + L"\\missing.xml", folder},
        {"a missing folder's missing child", folder + L"\\missing\\deeper", documents},
        {"nothing", L"", documents},
        {"\"Copy as path\" quotes", L"\"" + folder + L"\\collection.xml\"", folder},
        {"a line break inside", folder + L"\n\\collection.xml", documents},
        {"a drive's file", L"C:\\nothing-here.xml", L"C:\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win32::frmMain::startFolderFor(c.text), c.expected) << c.what;
}

// Each dialog driven as a person would: a screenshot as it opens, the file name typed and Open, or
// Cancel. A pick replaces the box's text with the path; Cancel leaves it.
TEST(Win32WindowLook, TheChoosersDialogsPickOrCancel)
{
    TempFolder root;
    writeFile(root.path() / "collection.xml", "<Collection/>");
    writeFile(root.path() / "other.xml", "<Collection/>");
    std::filesystem::create_directories(root.path() / "Export" / "inner");
    TestRegistryKey key;
    TestWindow window(key);
    window.show();
    const auto collection = (root.path() / "collection.xml").wstring();
    SetWindowTextW(window.control(Control::textProfilerXML), collection.c_str());
    SetWindowTextW(window.control(Control::textExportFolder), (root.path() / "Export").wstring().c_str());

    chooseWith(window, Chooser::chooseProfilerXML, [](HWND dialog) {
        const auto picture = screenshotOf(dialog);
        keep(picture, "collection-dialog");
        expectTheListShows(dialog, picture, L"collection.xml");
        cancel(dialog);
    });
    EXPECT_EQ(textOf(window.control(Control::textProfilerXML)), collection);

    const auto other = (root.path() / "other.xml").wstring();
    chooseWith(window, Chooser::chooseProfilerXML, [&](HWND dialog) { typeAndAccept(dialog, other); });
    EXPECT_EQ(textOf(window.control(Control::textProfilerXML)), other);

    chooseWith(window, Chooser::chooseExportFolder, [](HWND dialog) {
        const auto picture = screenshotOf(dialog);
        keep(picture, "export-dialog");
        expectTheListShows(dialog, picture, L"inner");
        cancel(dialog);
    });
    EXPECT_EQ(textOf(window.control(Control::textExportFolder)), (root.path() / "Export").wstring());

    const auto inner = (root.path() / "Export" / "inner").wstring();
    chooseWith(window, Chooser::chooseExportFolder, [&](HWND dialog) { typeAndAccept(dialog, inner); });
    EXPECT_EQ(textOf(window.control(Control::textExportFolder)), inner);
    EXPECT_EQ(textOf(window.control(Control::textProfilerXML)), other);
}

namespace {

// What a test checks in the system's box of a message once it is on screen, from a timer of the box's
// own thread; the box is then answered with `answer`.
struct BoxVisit
{
    std::string screenshot; // the name the picture is kept under
    int answer = IDOK;
    bool seen = false;
    std::wstring text;
    std::vector<std::wstring> buttons;
};
BoxVisit* boxVisit = nullptr;

std::wstring withoutMnemonic(std::wstring text)
{
    std::erase(text, L'&');
    return text;
}

// The box's text wrapped as the box wraps it, all of its lines drawn inside the label; each button's
// text within the room that its edge leaves.
void expectTheBoxWhole(HWND box, const Picture& picture)
{
    auto* label = GetDlgItem(box, 0xFFFF);
    ASSERT_NE(label, nullptr) << "the box has no text";
    const auto room = rectIn(label, box);
    auto* dc = GetDC(label);
    auto* previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    RECT needed{0, 0, room.right - room.left, 0};
    const auto text = textOf(label);
    DrawTextW(dc, text.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    SelectObject(dc, previous);
    ReleaseDC(label, dc);
    EXPECT_LE(needed.right, room.right - room.left);
    EXPECT_LE(needed.bottom, room.bottom - room.top);
    // Read back: the ink reaches into the last of the lines and stays inside the label.
    const auto ink = darkInk(picture, room);
    SCOPED_TRACE("the box's text: ink " + std::to_string(ink.left) + "," + std::to_string(ink.top) + " to " +
                 std::to_string(ink.right) + "," + std::to_string(ink.bottom) + " in the label " +
                 std::to_string(room.left) + "," + std::to_string(room.top) + " to " +
                 std::to_string(room.right) + "," + std::to_string(room.bottom) + ", " +
                 std::to_string(needed.bottom) + " pixels of text");
    EXPECT_GT(ink.bottom - ink.top, needed.bottom - metrics.tmHeight);
    EXPECT_LE(ink.right, room.right);
    EXPECT_LE(ink.bottom, room.bottom);
    for (auto* child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[16] = {};
        GetClassNameW(child, className, 16);
        if (std::wstring_view(className) != L"Button" || !IsWindowVisible(child))
            continue;
        const auto caption = withoutMnemonic(textOf(child));
        boxVisit->buttons.push_back(textOf(child));
        RECT client{};
        GetClientRect(child, &client);
        auto* buttonDc = GetDC(child);
        auto* font = SelectObject(buttonDc, reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)));
        SIZE extent{};
        GetTextExtentPoint32W(buttonDc, caption.c_str(), static_cast<int>(caption.size()), &extent);
        SelectObject(buttonDc, font);
        ReleaseDC(child, buttonDc);
        EXPECT_LE(extent.cx + 2 * scaled(4, win32::systemDpi()), client.right) << windows::fromWide(caption);
        EXPECT_LE(extent.cy, client.bottom) << windows::fromWide(caption);
    }
}

BOOL CALLBACK visitBox(HWND candidate, LPARAM)
{
    wchar_t className[16] = {};
    GetClassNameW(candidate, className, 16);
    if (std::wstring_view(className) != L"#32770" || !IsWindowVisible(candidate) ||
        GetDlgItem(candidate, 0xFFFF) == nullptr)
        return TRUE;
    auto& seen = *boxVisit;
    seen.seen = true;
    seen.text = textOf(GetDlgItem(candidate, 0xFFFF));
    const auto picture = screenshotOf(candidate);
    keep(picture, seen.screenshot);
    expectTheBoxWhole(candidate, picture);
    PostMessageW(candidate, WM_COMMAND, MAKEWPARAM(seen.answer, BN_CLICKED), 0);
    return FALSE;
}

// Shows `message` in the system's box over `window` as a run does; what the box showed.
BoxVisit showAndCheck(const win32::frmMain& window, const Message& message, const std::string& screenshot)
{
    BoxVisit shown;
    shown.screenshot = screenshot;
    shown.answer = message.buttons == MessageButtons::YesNo ? IDNO : IDOK;
    boxVisit = &shown;
    const auto timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
        if (boxVisit != nullptr && !boxVisit->seen)
            EnumThreadWindows(GetCurrentThreadId(), visitBox, 0);
    });
    win32::SystemMessageBox::show(window.handle(), message);
    KillTimer(nullptr, timer);
    boxVisit = nullptr;
    EXPECT_TRUE(shown.seen) << "no box showed " << message.prompt;
    std::erase(shown.text, L'\r');
    return shown;
}

// A "Finished!" of a run with something of each kind to tell.
Message finishedMessage()
{
    return messageOf(MessageId::Finished, finishedDetail("C:\\Users\\Zoë\\Filme\\Export\\",
                                                         {.created = 25,
                                                          .replaced = 1,
                                                          .unchanged = 1,
                                                          .numbered = 2,
                                                          .firstNumberedName = "Sabrina_1A (2).dvdid.xml",
                                                          .titlesSharingAName = 2,
                                                          .sharingTitles = {"Sabrina", "The Alamo"},
                                                          .sharingTitlesShown = 2,
                                                          .repeated = 1,
                                                          .passedOver = 1,
                                                          .firstPassedOverTitle = "Dr. Strangelove",
                                                          .firstPassedOverDisc = 2,
                                                          .firstPassedOverSide = "B",
                                                          .titles = 32,
                                                          .titlesWithoutDiscs = 9,
                                                          .sidesWithoutIdentifier = 23}));
}

} // namespace

// "Finished!" in each language, at 96 and 144 DPI: the prompt and the detail of the language in use,
// every line and each button whole in the screenshot.
TEST(Win32WindowLook, TheFinishedBoxShowsWholeInEachLanguage)
{
    for (const auto* code : {"en", "de", "fr"}) {
        SCOPED_TRACE(code);
        InLanguage language(code);
        TestRegistryKey key;
        TestWindow window(key);
        window.show();
        for (const UINT dpi : {96u, 144u}) {
            if (dpi != window.dpi()) {
                RECT suggested{0, 0, scaled(400, dpi), scaled(240, dpi)};
                SendMessageW(window.handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                             reinterpret_cast<LPARAM>(&suggested));
            }
            const auto message = finishedMessage();
            EXPECT_EQ(message.prompt, i18n::tr(messages::kFinished));
            EXPECT_EQ(message.prompt == messages::kFinished, std::string_view(code) == "en");
            const auto shown = showAndCheck(
                window, message, "finished-" + std::string(code) + "-" + std::to_string(dpi) + "dpi");
            EXPECT_EQ(windows::fromWide(shown.text), message.prompt + "\n\n" + message.detail);
        }
    }
}

// Started under a locale as a user's program is (win32.language_* sets it, Wine makes it the user's
// language of Windows): the window and its boxes speak that language, the box's buttons the system's.
TEST(Win32WindowLook, TheWindowSpeaksTheUsersLanguageOfWindows)
{
    const char* expected = std::getenv("TARNWICK_TEST_UI_LANGUAGE");
    if (expected == nullptr)
        GTEST_SKIP() << "win32.language_* runs this under a locale";
    i18n::useSystemLanguage();
    InLanguage englishAfterwards(i18n::currentLanguage());
    ASSERT_EQ(i18n::currentLanguage(), expected)
        << "the user's language of Windows is " << std::hex << GetUserDefaultUILanguage();
    TestRegistryKey key;
    TestWindow window(key);
    fillForAScreenshot(window);
    window.show();
    SetWindowPos(window.handle(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    expectTheTextsOfTheLanguageInUse(window);
    EXPECT_EQ(window.controlsWhoseTextDoesNotFit(), std::vector<std::string>{});
    SetFocus(nullptr);
    const auto picture = screenshotOf(window.handle());
    keep(picture, std::string("system-") + expected);
    expectEveryTextWhole(window, picture);

    const auto question = messageOf(MessageId::CreateExportFolder);
    const auto shown = showAndCheck(window, question, std::string("question-") + expected);
    EXPECT_EQ(windows::fromWide(shown.text), i18n::tr(messages::kCreateExportFolder));
    // Yes and No are the system's own, in its language (Italian too, which Tarnwick does not speak).
    const std::map<LANGID, std::vector<std::wstring>> yesNo{{LANG_ENGLISH, {L"&Yes", L"&No"}},
                                                            {LANG_GERMAN, {L"&Ja", L"&Nein"}},
                                                            {LANG_FRENCH, {L"&Oui", L"&Non"}},
                                                            {LANG_ITALIAN, {L"&S\u00ec", L"&No"}}};
    EXPECT_EQ(shown.buttons, yesNo.at(PRIMARYLANGID(GetUserDefaultUILanguage())));
    const auto finished = showAndCheck(window, finishedMessage(), std::string("finished-system-") + expected);
    EXPECT_EQ(windows::fromWide(finished.text),
              std::string(i18n::tr(messages::kFinished)) + "\n\n" + finishedMessage().detail);
}
