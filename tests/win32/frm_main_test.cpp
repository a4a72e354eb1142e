/*
 * Drives the real main window, its controls and whole conversion runs through genuine Windows
 * messages. The tests build a window over a registry key of their own, act on it with sent or
 * posted messages, and read the outcome from the controls, the recorded captions and prompts, the
 * export folder and the registry. Everything runs on one thread: a sent message has been handled
 * when the call returns, while a posted one waits until ProcessPendingEvents, a run's event point
 * or a message box's own loop fetches it. Prompts go to an installed answerer where a test has
 * one, and otherwise to a real box that the test must bring to an end itself.
 */
#include "conversion/conversion_run.h"
#include "conversion/text.h"
#include "conversion/windows_text.h"
#include "tests/support/collection_text.h"
#include "tests/support/temp_folder.h"
#include "tests/win32/test_registry_key.h"
#include "win32/frm_main.h"
#include "win32/registry_path_store.h"
#include "win32/system_message_box.h"

#include <cctype>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <shellapi.h>
#include <shlobj.h>

using namespace tarnwick;
using namespace tarnwick::test;
using frontend::Control;
using frontend::ControlKind;
using win32::RegistryPathStore;
using win32::test::TestRegistryKey;

namespace {

// The real window over a settings key of the test's own, with a hook on each caption that a run
// sets (what the hook posts, the run's next event point handles).
class ObservedWindow : public win32::frmMain
{
public:
    // The window gets a path store of its own on the key's path. Tests declare the key before the
    // window, so the window is destroyed first and can still reach its settings on the way out.
    explicit ObservedWindow(const TestRegistryKey& key)
        : frmMain(std::make_unique<RegistryPathStore>(key.path()))
    {}

    // Captions in the order they were set, those of nested runs included, so the list shows how
    // two runs interleave.
    std::vector<std::string> captions;
    // Hooks by the exact caption text. Each one runs at most once.
    std::map<std::string, std::function<void(ObservedWindow&)>> onCaption;

    // Records the caption and passes it to the real window before the hook runs, so a hook acts on
    // a window that already shows the new text.
    void SetCaption(const std::string& text) override
    {
        captions.push_back(text);
        frmMain::SetCaption(text);
        // Taking the entry out of the map before calling it makes the hook fire once. A nested run
        // sets "Progress: 1/3" again; with the entry still there, each nested run would start a
        // further one. The extracted node also keeps the function alive while it runs. A caption
        // without a hook yields an empty node and nothing happens.
        if (auto action = onCaption.extract(text))
            action.mapped()(*this);
    }

    // Posting returns at once, so a hook can queue a click in the middle of a run without starting
    // the nested run inside SetCaption.
    void postClickOnGo() { PostMessageW(control(Control::cbStart), BM_CLICK, 0, 0); }
    // Sending returns only when the click has been handled, which includes the whole run. Tests
    // can therefore check files and prompts on the very next line.
    void clickGo() { SendMessageW(control(Control::cbStart), BM_CLICK, 0, 0); }
    std::wstring text(Control which) const
    {
        // Holds 511 characters and the terminator; GetWindowTextW cuts a longer text short, so
        // texts compared through here must stay below that.
        wchar_t buffer[512] = {};
        GetWindowTextW(control(which), buffer, 512);
        return buffer;
    }
};

// Answers the window's message boxes for as long as it lives and keeps every prompt.
class AnsweredMessages
{
public:
    // The installed function captures this object's address, which is why the object can be
    // neither copied nor moved. When a test creates a second one, prompts go to the newer object
    // from then on and the older one keeps what it has.
    explicit AnsweredMessages(MessageAnswer toQuestions = MessageAnswer::Yes)
    {
        // Yes/No questions get the answer chosen at construction; a message with other buttons is
        // answered with Ok.
        frontend::MessageSeam::setAnswerer([this, toQuestions](const Message& message) {
            asked.push_back(message.prompt);
            details.push_back(message.detail);
            return message.buttons == MessageButtons::YesNo ? toQuestions : MessageAnswer::Ok;
        });
    }
    // Takes the answerer away, since it would otherwise point at a destroyed object.
    ~AnsweredMessages() { frontend::MessageSeam::setAnswerer({}); }
    AnsweredMessages(const AnsweredMessages&) = delete;
    AnsweredMessages& operator=(const AnsweredMessages&) = delete;
    std::vector<std::string> asked;
    std::vector<std::string> details;
};

// The name comes back as the class was registered, such as "Static" or "Edit", whatever spelling
// the window was created with. The comparisons are case-sensitive, so expected names use the
// registered spelling.
std::wstring classOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// The control's outer rectangle, border included, in the parent's client coordinates. These are
// the coordinates in which the layout gives its positions.
RECT clientRectOf(HWND control, HWND parent)
{
    // A RECT has the memory layout of two POINTs, so both corners are converted in one call with a
    // count of 2.
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Design pixels are pixels at 96 DPI. MulDiv rounds to the nearest whole number, halves upwards
// here: a width of 379 at 144 DPI is 568.5 and becomes 569. Plain integer division would give 568
// and miss the window's size by one pixel.
int scaled(int pixels, UINT dpi)
{
    return MulDiv(pixels, static_cast<int>(dpi), 96);
}

// A drop handle as Explorer hands one over: the paths, dropped at `where` in the box.
HDROP preparedDrop(POINT where, const std::vector<std::wstring>& paths)
{
    std::size_t characters = 1; // the list ends with an empty path
    // Each path needs its length and a terminator. One path of 10 characters makes 1 + 11 = 12
    // characters in all.
    for (const auto& path : paths)
        characters += path.size() + 1;
    // GHND gives movable memory filled with zeros. The zeros matter: the copying below writes no
    // terminators and relies on finding them in place.
    auto* memory = GlobalAlloc(GHND, sizeof(DROPFILES) + characters * sizeof(wchar_t));
    auto* files = static_cast<DROPFILES*>(GlobalLock(memory));
    // The offset of the path list from the start of the structure, not a pointer; the list follows
    // the header directly.
    files->pFiles = sizeof(DROPFILES);
    files->pt = where;
    // The drop point is in client coordinates of the box, not in screen coordinates.
    files->fNC = FALSE;
    // Marks the list as UTF-16, matching the wide characters copied below.
    files->fWide = TRUE;
    auto* text = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(files) + sizeof(DROPFILES));
    // Copies the characters alone, then steps one further to leave a zero as the terminator. After
    // the last path one more zero remains, the empty path that ends the list.
    for (const auto& path : paths) {
        std::memcpy(text, path.c_str(), path.size() * sizeof(wchar_t));
        text += path.size() + 1;
    }
    // The block is unlocked but not freed: it belongs to whoever handles WM_DROPFILES, which
    // releases it with DragFinish. A handle therefore serves for one drop.
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

// Compares each created control with its entry in the layout table, so a change to the table moves
// the expectations with it. The client size and the window title are written out here instead.
TEST(Win32Window, ControlsHaveTheirKindTextGeometryAndStyle)
{
    TestRegistryKey key;
    ObservedWindow window(key);
    const auto dpi = window.dpi();
    RECT client{};
    GetClientRect(window.handle(), &client);
    // The client area is checked rather than the frame, whose thickness depends on the system's
    // theme and settings.
    EXPECT_EQ(client.right, scaled(379, dpi));
    EXPECT_EQ(client.bottom, scaled(197, dpi));

    wchar_t caption[32] = {};
    GetWindowTextW(window.handle(), caption, 32);
    EXPECT_STREQ(caption, L"Tarnwick");

    for (const auto& layout : frontend::kControls) {
        SCOPED_TRACE(std::string(layout.name));
        auto* control = window.control(layout.control);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(GetParent(control), window.handle());
        const auto rect = clientRectOf(control, window.handle());
        EXPECT_EQ(rect.left, scaled(layout.left, dpi));
        EXPECT_EQ(rect.top, scaled(layout.top, dpi));
        EXPECT_EQ(rect.right - rect.left, scaled(layout.width, dpi));
        EXPECT_EQ(rect.bottom - rect.top, scaled(layout.height, dpi));
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
        const auto expectedText =
            layout.control == Control::labelCopyright ? frontend::creditText() : std::string(layout.text);
        EXPECT_EQ(windows::fromWide(window.text(layout.control)), expectedText);
        switch (layout.kind) {
        case ControlKind::Label:
            EXPECT_EQ(classOf(control), L"Static");
            EXPECT_EQ(style & WS_TABSTOP, 0u) << "a label takes the focus";
            EXPECT_EQ(style & WS_BORDER, 0u);
            break;
        case ControlKind::TextBox:
            EXPECT_EQ(classOf(control), L"Edit");
            EXPECT_EQ(style & ES_MULTILINE, 0u);
            EXPECT_NE(style & ES_AUTOHSCROLL, 0u);
            // No length limit of its own.
            EXPECT_GE(SendMessageW(control, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
            break;
        // BS_PUSHBUTTON is zero, so it cannot be tested as a single bit. The type bits are masked
        // out and compared as a whole, which tells it from BS_DEFPUSHBUTTON.
        case ControlKind::Button:
            EXPECT_EQ(classOf(control), L"Button");
            // Neither the default button (Enter) nor given the cancel button's id (Esc).
            EXPECT_EQ(style & BS_TYPEMASK, static_cast<DWORD>(BS_PUSHBUTTON));
            EXPECT_NE(GetDlgCtrlID(control), IDOK);
            EXPECT_NE(GetDlgCtrlID(control), IDCANCEL);
            break;
        }
    }
}

// Simulates the move by sending the message that Windows sends, so the test needs no second
// screen. Geometry, font and text fit must all follow the DPI in the message, not that of the real
// monitor.
TEST(Win32Window, AMoveToADenserScreenScalesGeometryAndFont)
{
    TestRegistryKey key;
    ObservedWindow window(key);
    const UINT dense = 144;
    // This is the whole frame in screen coordinates, 600 by 360 pixels at 144 DPI. The client area
    // inside it has to come out as 569 by 296.
    RECT suggested{10, 10, 10 + scaled(400, dense), 10 + scaled(240, dense)};
    // The low and high words carry the horizontal and vertical DPI, and lParam points to the
    // suggested rectangle. Because the message is sent, the local rectangle outlives its handling.
    SendMessageW(window.handle(), WM_DPICHANGED, MAKEWPARAM(dense, dense),
                 reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(window.dpi(), dense);
    RECT client{};
    GetClientRect(window.handle(), &client);
    EXPECT_EQ(client.right, scaled(379, dense));
    EXPECT_EQ(client.bottom, scaled(197, dense));
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    // Asks for the metrics at 144 DPI explicitly; the call without a DPI would answer for the
    // system's own and give a different font height.
    ASSERT_TRUE(SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, dense));
    for (const auto& layout : frontend::kControls) {
        SCOPED_TRACE(std::string(layout.name));
        const auto rect = clientRectOf(window.control(layout.control), window.handle());
        EXPECT_EQ(rect.left, scaled(layout.left, dense));
        EXPECT_EQ(rect.top, scaled(layout.top, dense));
        EXPECT_EQ(rect.right - rect.left, scaled(layout.width, dense));
        EXPECT_EQ(rect.bottom - rect.top, scaled(layout.height, dense));
        // Reads the font back from the control itself, which shows that the new font was handed to
        // it and not merely created.
        LOGFONTW used{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window.control(layout.control), WM_GETFONT, 0, 0)),
                   sizeof(used), &used);
        EXPECT_EQ(used.lfHeight, metrics.lfMessageFont.lfHeight);
    }
    // Comparing with an empty list, instead of testing for emptiness, makes a failure print the
    // controls concerned.
    EXPECT_EQ(window.controlsWhoseTextDoesNotFit(), std::vector<std::string>{});
}

TEST(Win32Window, TabOrderAndStartFocus)
{
    TestRegistryKey key;
    ObservedWindow window(key);
    // The window must be visible first: an invisible one cannot hold the focus, and the dialog
    // manager passes over invisible controls when it looks for the next tab stop.
    window.show();
    EXPECT_EQ(GetFocus(), window.control(Control::textProfilerXML));
    // The design's three, then the choosers.
    const HWND order[] = {window.control(Control::textProfilerXML),
                          window.control(Control::textExportFolder),
                          window.control(Control::cbStart),
                          window.control(frontend::Chooser::chooseProfilerXML),
                          window.control(frontend::Chooser::chooseExportFolder),
                          window.control(Control::textProfilerXML)};
    // The first box stands at the end of the array as well, so the six entries give five steps and
    // the last one checks that Tab wraps round.
    for (std::size_t step = 0; step + 1 < std::size(order); ++step) {
        EXPECT_EQ(GetNextDlgTabItem(window.handle(), order[step], FALSE), order[step + 1])
            << "after tab stop " << step;
    }
}

// Assistive technology names an edit box by the label just before it in the window order.
TEST(Win32Window, EachLabelDirectlyPrecedesItsBoxInTheWindowOrder)
{
    TestRegistryKey key;
    ObservedWindow window(key);
    window.show();
    for (const auto& [label, box] : {std::pair{Control::labelProfilerXML, Control::textProfilerXML},
                                     std::pair{Control::labelExportFolder, Control::textExportFolder}}) {
        SCOPED_TRACE(std::string(frontend::layoutOf(box).name));
        // GW_HWNDPREV is the neighbour just above in the window order, so nothing may be inserted
        // between a label and its box, not even an invisible window.
        EXPECT_EQ(GetWindow(window.control(box), GW_HWNDPREV), window.control(label));
    }
    // The window's own controls, in the window order, are in the order of the layout.
    std::vector<HWND> ours;
    // Walks the children from the top of the window order down. Children that are not in the
    // layout table, such as the two choosers, are left out, so only the relative order of the
    // layout's controls counts.
    for (auto* child = GetWindow(window.handle(), GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        for (const auto& layout : frontend::kControls) {
            if (window.control(layout.control) == child)
                ours.push_back(child);
        }
    }
    std::vector<HWND> expected;
    for (const auto& layout : frontend::kControls)
        expected.push_back(window.control(layout.control));
    EXPECT_EQ(ours, expected);
}

// The shell's path completion hooks itself into each box; a plain edit control keeps its class's
// window procedure.
TEST(Win32Window, TheShellsCompletionIsAttachedToEachBox)
{
    TestRegistryKey key;
    ObservedWindow window(key);
    // The first lambda reads the procedure of one window, the second that of its class. Hooking
    // into a control replaces the former and leaves the latter, so a difference reveals the hook.
    // Both use the wide-character calls, which keeps the two values comparable.
    const auto procedureOf = [](HWND control) { return GetWindowLongPtrW(control, GWLP_WNDPROC); };
    const auto classProcedureOf = [](HWND control) {
        return static_cast<LONG_PTR>(GetClassLongPtrW(control, GCLP_WNDPROC));
    };
    for (const auto box : {Control::textProfilerXML, Control::textExportFolder}) {
        SCOPED_TRACE(std::string(frontend::layoutOf(box).name));
        EXPECT_NE(procedureOf(window.control(box)), classProcedureOf(window.control(box)));
    }
    // The counterpart to the loop above: an edit box without completion must show equal
    // procedures, or the inequality found there would prove nothing.
    auto* plain = CreateWindowExW(0, L"EDIT", L"", WS_CHILD, 0, 0, 10, 10, window.handle(), nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(procedureOf(plain), classProcedureOf(plain));
    DestroyWindow(plain);
}

// How many entries the completion list offers now: the list is a visible list box of this thread,
// which draws its entries itself (it keeps no texts to read back).
LRESULT entriesOffered()
{
    // Adds up over the visible list boxes found and stays 0 when there is none, so a closed list
    // and an empty one read the same.
    LRESULT offered = 0;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND top, LPARAM found) {
            // The callbacks capture nothing, as Windows needs plain functions; the address of the
            // total travels through the LPARAM instead. Returning TRUE keeps the enumeration
            // going.
            const auto count = [](HWND candidate, LPARAM into) {
                if (IsWindowVisible(candidate) && classOf(candidate) == L"ListBox")
                    *reinterpret_cast<LRESULT*>(into) += SendMessageW(candidate, LB_GETCOUNT, 0, 0);
                return TRUE;
            };
            // EnumChildWindows visits the descendants but not the window itself, so a list box
            // that is a top-level window has to be counted separately.
            count(top, found);
            EnumChildWindows(top, count, found);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&offered));
    return offered;
}

// A key pressed and released in the control that has the focus, through the window's own pump.
void press(ObservedWindow& window, WPARAM key)
{
    // The keys are posted, not sent, so that the pump sees them: Tab is turned into a move there
    // and a letter key into a character. Both messages are queued before either is handled, so the
    // release goes to the same control even when the press moves the focus.
    PostMessageW(GetFocus(), WM_KEYDOWN, key, 1);
    PostMessageW(GetFocus(), WM_KEYUP, key, 0xC0000001);
    ASSERT_TRUE(window.ProcessPendingEvents());
}

// Types `text` into the box as far as its last letter, which is a key pressed ("l" for "L").
void typeInto(ObservedWindow& window, Control box, const std::wstring& text)
{
    // For a text ending in "coll" the box is set to "...col" and the L key is then pressed,
    // because the completion answers typing. The text must not be empty and must end in an ASCII
    // letter, whose key code is its capital; without Shift it arrives as a small letter.
    auto* edit = window.control(box);
    SetFocus(edit);
    SetWindowTextW(edit, text.substr(0, text.size() - 1).c_str());
    // Setting the text leaves the caret at the start. A position beyond the end is taken as the
    // end, so the typed letter is appended.
    SendMessageW(edit, EM_SETSEL, text.size(), static_cast<LPARAM>(text.size()));
    press(window, static_cast<WPARAM>(std::toupper(static_cast<unsigned char>(text.back()))));
}

// Typed into, each box offers the entries of the folder typed that begin with the text: the
// collection box files and folders, the export box folders only. Escape closes the list only, Tab
// closes it and moves on; the text stays as typed.
TEST(Win32Window, EachBoxOffersTheEntriesThatBeginWithTheTextTyped)
{
    TempFolder folder;
    writeFile(folder.path() / "collection.xml", "<Collection/>");
    writeFile(folder.path() / "collection.xml.old", "<Collection/>");
    std::filesystem::create_directory(folder.path() / "collections");
    // Does not begin with "coll", so it must not be counted in either box.
    writeFile(folder.path() / "other.xml", "<Collection/>");
    TestRegistryKey key;
    ObservedWindow window(key);
    window.show();
    const auto prefix = (folder.path() / "coll").wstring();
    // What begins with the text: two files and a folder, of which the export box offers the folder.
    struct Case
    {
        // The box typed into, the number of entries it must offer, and the control that Tab must
        // reach from it.
        Control box;
        LRESULT offered;
        Control nextTabStop;
    };
    for (const auto& c : {Case{Control::textProfilerXML, 3, Control::textExportFolder},
                          Case{Control::textExportFolder, 1, Control::cbStart}}) {
        SCOPED_TRACE(std::string(frontend::layoutOf(c.box).name));
        typeInto(window, c.box, prefix);
        EXPECT_EQ(window.text(c.box), prefix);
        EXPECT_EQ(entriesOffered(), c.offered);

        press(window, VK_ESCAPE);
        EXPECT_EQ(entriesOffered(), 0) << "Escape left the list open";
        EXPECT_EQ(GetFocus(), window.control(c.box));
        EXPECT_EQ(window.text(c.box), prefix);

        // Escape has closed the list, so the text is typed again to reopen it for the Tab half.
        typeInto(window, c.box, prefix);
        // Without an open list the check that Tab closes it would pass for no reason, so the case
        // stops here if none is offered.
        ASSERT_EQ(entriesOffered(), c.offered);
        press(window, VK_TAB);
        EXPECT_EQ(entriesOffered(), 0) << "Tab left the list open";
        EXPECT_EQ(GetFocus(), window.control(c.nextTabStop));
        EXPECT_EQ(window.text(c.box), prefix);
    }
}

// A drop from Explorer, as the box gets it: one file on the collection box or one folder on the
// export box sets the box's text; every other drop leaves the boxes as they were. Only the boxes
// take drops at all.
TEST(Win32Window, DropsFromExplorerSetTheBoxThatTheyFit)
{
    TempFolder folder;
    writeFile(folder.path() / "Sammlung Zoë.xml", "<Collection/>");
    std::filesystem::create_directory(folder.path() / "Ausgabe Ω");
    const auto file = (folder.path() / "Sammlung Zoë.xml").wstring();
    const auto directory = (folder.path() / "Ausgabe Ω").wstring();
    struct Case
    {
        // The text that names the case in a failure, the box dropped on, the paths dropped, and
        // whether the box must accept them.
        const char* what;
        Control target;
        std::vector<std::wstring> paths;
        bool taken;
    };
    const Case cases[] = {
        {"a file on the collection box", Control::textProfilerXML, {file}, true},
        {"a folder on the export box", Control::textExportFolder, {directory}, true},
        {"a folder on the collection box", Control::textProfilerXML, {directory}, false},
        {"a file on the export box", Control::textExportFolder, {file}, false},
        {"two files", Control::textProfilerXML, {file, file}, false},
        {"a file that is gone", Control::textProfilerXML, {(folder.path() / "gone.xml").wstring()}, false},
    };
    TestRegistryKey key;
    ObservedWindow window(key);
    window.show();
    for (const auto& layout : frontend::kControls) {
        const bool takesDrops =
            (GetWindowLongPtrW(window.control(layout.control), GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0;
        EXPECT_EQ(takesDrops, layout.kind == ControlKind::TextBox) << layout.name;
    }
    EXPECT_EQ(GetWindowLongPtrW(window.handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both boxes start with a known text and the focus on the button, so a change to the wrong
        // box, or a focus that moves on a refused drop, shows up.
        window.SetText(TextBox::textProfilerXML, "before");
        window.SetText(TextBox::textExportFolder, "before");
        SetFocus(window.control(Control::cbStart));
        // A new handle is made for each case because the receiver uses it up. The drop is posted
        // and then handled by the pump on the next line.
        PostMessageW(window.control(c.target), WM_DROPFILES,
                     reinterpret_cast<WPARAM>(preparedDrop({5, 5}, c.paths)), 0);
        ASSERT_TRUE(window.ProcessPendingEvents());
        const bool onTheCollectionBox = c.taken && c.target == Control::textProfilerXML;
        const bool onTheExportBox = c.taken && c.target == Control::textExportFolder;
        EXPECT_EQ(window.text(Control::textProfilerXML), onTheCollectionBox ? c.paths.front() : L"before");
        EXPECT_EQ(window.text(Control::textExportFolder), onTheExportBox ? c.paths.front() : L"before");
        // An accepted drop also moves the focus to its box; a refused one leaves it on the button.
        EXPECT_EQ(GetFocus(), window.control(c.taken ? c.target : Control::cbStart));
    }
}

TEST(Win32Window, EveryTextFitsInTheSystemsGuiFont)
{
    TestRegistryKey key;
    ObservedWindow window(key);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    ASSERT_TRUE(
        SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, window.dpi()));
    for (const auto& layout : frontend::kControls) {
        // A control answers WM_GETFONT with null when it was given no font and draws in the system
        // font, hence the check before the font is examined.
        auto* font = reinterpret_cast<HFONT>(SendMessageW(window.control(layout.control), WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr) << layout.name << " draws in the system font";
        LOGFONTW used{};
        GetObjectW(font, sizeof(used), &used);
        EXPECT_STREQ(used.lfFaceName, metrics.lfMessageFont.lfFaceName) << layout.name;
        EXPECT_EQ(used.lfHeight, metrics.lfMessageFont.lfHeight) << layout.name;
    }
    EXPECT_EQ(window.controlsWhoseTextDoesNotFit(), std::vector<std::string>{});
    // The texts a run gives the progress label, up to ten million titles (an export of about 100 GB;
    // the 32-bit counter's limit, ten digits each side, would be one pixel too wide).
    for (const auto* text : {L"Loading Profiler XML...", L"Progress: 9999999/9999999"})
        EXPECT_TRUE(window.fits(Control::labelProgress, text))
            << windows::fromWide(text) << " is " << window.extentOf(Control::labelProgress, text).cx << " x "
            << window.extentOf(Control::labelProgress, text).cy << " pixels";
    // The measure can fail: a text twice as wide as the window does not fit.
    EXPECT_FALSE(window.fits(Control::labelProgress, std::wstring(120, L'W')));
    EXPECT_FALSE(window.fits(Control::cbStart, L"Go! Go! Go! Go! Go! Go!"));
}

// What the system's box shows of a message: found and answered from a timer of the box's own thread.
struct ShownBox
{
    // Set as soon as the box has been seen; the timer looks again on each tick until then.
    bool found = false;
    std::wstring text;
    SIZE label{};  // the client area of the box's text
    SIZE needed{}; // what that text needs in the box's font, wrapped at the label's width
    RECT box{};
    RECT workArea{};
};
// The timer and enumeration callbacks are plain functions without captures, so they reach the
// current result through this pointer. It is set just around the display of one box.
ShownBox* shownBox = nullptr;

// Measures the message box and then closes it. Returning TRUE passes on to the next window; FALSE
// ends the enumeration once the box is found.
BOOL CALLBACK inspectMessageBox(HWND candidate, LPARAM)
{
    wchar_t className[16] = {};
    GetClassNameW(candidate, className, 16);
    HWND label = GetDlgItem(candidate, 0xFFFF); // the text of a message box
    // The class "#32770" is shared by dialogs in general, so the window must also be visible and
    // have a control with the text's id.
    if (std::wstring_view(className) != L"#32770" || !IsWindowVisible(candidate) || label == nullptr)
        return TRUE;
    auto& seen = *shownBox;
    seen.found = true;
    wchar_t text[4096] = {};
    GetWindowTextW(label, text, 4096);
    seen.text = text;
    RECT client{};
    GetClientRect(label, &client);
    seen.label = {client.right, client.bottom};
    HDC dc = GetDC(label);
    // A fresh device context has the system font selected, so the label's own font must be
    // selected for the measurement to match what is drawn.
    auto* font = reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0));
    auto* previous = SelectObject(dc, font);
    RECT needed{0, 0, client.right, 0};
    // DT_CALCRECT measures without drawing. The height grows with the wrapped lines, and the width
    // grows beyond the label if a single word is too long to wrap, so both dimensions can reveal
    // cut-off text.
    DrawTextW(dc, text, -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    // The earlier font goes back before the context is released, so the label's font is not left
    // selected in it.
    SelectObject(dc, previous);
    ReleaseDC(label, dc);
    seen.needed = {needed.right, needed.bottom};
    GetWindowRect(candidate, &seen.box);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(candidate, MONITOR_DEFAULTTONEAREST), &monitor);
    // The monitor's area without the taskbar, which is the space a box can use without being
    // covered.
    seen.workArea = monitor.rcWork;
    // Posted, so the enumeration and the timer callback finish before the box closes. It presses
    // OK, so the message must have that button.
    PostMessageW(candidate, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return FALSE;
}

// The system's box sizes itself to its text: the longest texts of a run show whole, in the box's own
// font, within the screen.
TEST(Win32Window, TheRunsLongestMessagesShowWholeInTheSystemsBox)
{
    TestRegistryKey key;
    ObservedWindow window(key);
    window.show();
    // Holds a non-ASCII letter and is used twice over in the first message, to make the path
    // longer than a single folder would.
    const std::string folders = "C:\\Users\\Zoë\\Films\\Exports\\2026\\The Whole Family Collection\\";
    auto stopped =
        messageOf(MessageId::RunFailed, "Could not write \"" + folders +
                                            "The Lord of the Rings - The Return of the King_4A.dvdid.xml"
                                            "\": There is not enough space on the disk.");
    stopped.detail =
        stoppedDetail({.title = "The Lord of the Rings: The Return of the King (Special Extended Edition)",
                       .converted = 12345,
                       .total = 28468});
    // Fills in the optional parts of the detail together, with large counts and long titles, so
    // the box has to show many lines at once. The file counts add up to 18468 + 9000 + 1000 =
    // 28468.
    const Message messages[] = {
        messageOf(MessageId::Finished,
                  finishedDetail(
                      folders + folders,
                      {.created = 18468,
                       .replaced = 9000,
                       .unchanged = 1000,
                       .numbered = 212,
                       .firstNumberedName =
                           "The Lord of the Rings - The Fellowship of the Ring (Extended Edition)_1A "
                           "(2).dvdid.xml",
                       .titlesSharingAName = 190,
                       .sharingTitles = {"The Lord of the Rings: The Fellowship of the Ring (Extended "
                                         "Edition)",
                                         "Dr. Strangelove or: How I Learned to Stop Worrying and Love the "
                                         "Bomb",
                                         "Sabrina"},
                       .sharingTitlesShown = 3,
                       .repeated = 17,
                       .passedOver = 3,
                       .firstPassedOverTitle =
                           "Dr. Strangelove or: How I Learned to Stop Worrying and Love the Bomb",
                       .firstPassedOverDisc = 2,
                       .firstPassedOverSide = "B",
                       .titles = 30000,
                       .titlesWithoutDiscs = 1200,
                       .sidesWithoutIdentifier = 25000})),
        stopped,
    };
    for (const auto& message : messages) {
        ShownBox seen;
        shownBox = &seen;
        // The timer belongs to no window and ticks every 50 ms. The box's own message loop
        // dispatches it, which lets the callback run while show() is still blocking.
        const auto timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
            if (!shownBox->found)
                EnumThreadWindows(GetCurrentThreadId(), inspectMessageBox, 0);
        });
        // Calls the system box directly, past any answerer, and returns when the inspection has
        // pressed OK.
        win32::SystemMessageBox::show(window.handle(), message);
        // The timer stops before the pointer is cleared, because its callback uses the pointer
        // without checking it.
        KillTimer(nullptr, timer);
        shownBox = nullptr;
        ASSERT_TRUE(seen.found) << message.prompt;
        // Windows shows line breaks as CR LF or LF alike; the words are what counts.
        auto shown = windows::fromWide(seen.text);
        std::erase(shown, '\r');
        EXPECT_EQ(shown, message.prompt + "\n\n" + message.detail);
        // The text may need no more than the label offers, in width and height; otherwise part of
        // it would be cut off.
        EXPECT_LE(seen.needed.cx, seen.label.cx) << message.prompt;
        EXPECT_LE(seen.needed.cy, seen.label.cy) << message.prompt;
        EXPECT_GE(seen.box.left, seen.workArea.left);
        EXPECT_GE(seen.box.top, seen.workArea.top);
        EXPECT_LE(seen.box.right, seen.workArea.right);
        EXPECT_LE(seen.box.bottom, seen.workArea.bottom);
    }
}

// The blanks around the first path must survive storing and loading, so the paths are compared
// exactly as entered.
TEST(Win32Window, StoredPathsAreLoadedAndAClosePutsThemBack)
{
    TestRegistryKey key;
    ASSERT_EQ(RegistryPathStore(key.path()).store(" C:\\Zoë\\c.xml ", "C:\\Export\\"), "");
    {
        ObservedWindow window(key);
        EXPECT_EQ(window.GetText(TextBox::textProfilerXML), " C:\\Zoë\\c.xml ");
        EXPECT_EQ(window.GetText(TextBox::textExportFolder), "C:\\Export\\");
        // An emptied box must replace the stored path when the window closes, rather than leave
        // the old one in place.
        window.SetText(TextBox::textProfilerXML, "");
        // Sent, so the idle window has stored its paths and destroyed itself by the next line.
        SendMessageW(window.handle(), WM_CLOSE, 0, 0);
        EXPECT_EQ(window.handle(), nullptr) << "the idle window was not destroyed on close";
        EXPECT_TRUE(window.isUnloaded());
    }
    // A new store, opened after the window object is gone, shows what really reached the registry.
    RegistryPathStore store(key.path());
    EXPECT_EQ(store.profilerXml(), "");
    EXPECT_EQ(store.exportFolder(), "C:\\Export\\");
}

TEST(Win32Window, EnterAndEscInATextBoxStartNoRunAndAClickDoes)
{
    TestRegistryKey key;
    ObservedWindow window(key);
    window.show();
    // With this in place, a run started by mistake leaves a recorded prompt instead of a real box
    // that would block the test.
    AnsweredMessages messages;
    for (const WPARAM keyCode : {WPARAM{VK_RETURN}, WPARAM{VK_ESCAPE}}) {
        for (const auto box : {Control::textProfilerXML, Control::textExportFolder}) {
            SetFocus(window.control(box));
            PostMessageW(window.control(box), WM_KEYDOWN, keyCode, 1);
            PostMessageW(window.control(box), WM_KEYUP, keyCode, 0xC0000001);
            ASSERT_TRUE(window.ProcessPendingEvents());
        }
    }
    EXPECT_EQ(messages.asked, std::vector<std::string>{});
    // Proves that the silence above means something: with no export folder entered, the same
    // window and answerer record one prompt for a click.
    window.postClickOnGo();
    ASSERT_TRUE(window.ProcessPendingEvents());
    EXPECT_EQ(messages.asked, std::vector<std::string>{messages::kEnterExportPath});
}

// Gives its tests a shown window that is ready to run over three titles with one disc each. The
// titles share a disc identifier but differ in name, so they lead to three files, T1_1A to T3_1A.
class Win32WindowRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto titles =
            titleOf("T1", discOf(kIdA)) + titleOf("T2", discOf(kIdA)) + titleOf("T3", discOf(kIdA));
        writeFile(folder.path() / "c.xml", collectionOf(titles));
        std::filesystem::create_directory(folder.path() / "out");
        window.SetText(TextBox::textProfilerXML, folder.pathOf("c.xml"));
        // Given without a trailing separator; the run adds it to the text box, as the stored path
        // and the messages show later.
        window.SetText(TextBox::textExportFolder, folder.pathOf("out"));
        window.show();
    }

    // The order matters: members are destroyed in reverse, so the window goes first, while its
    // settings key and the folder still exist.
    TempFolder folder;
    TestRegistryKey key;
    ObservedWindow window{key};
};

TEST_F(Win32WindowRun, AClickAtAnEventPointRunsANestedRunThatEndsFirst)
{
    AnsweredMessages messages;
    // Queues the click while the outer run reports its first title. The outer run's next event
    // point fetches it and does not return until the nested run has ended.
    window.onCaption["Progress: 1/3"] = [](ObservedWindow& w) { w.postClickOnGo(); };
    window.clickGo();
    EXPECT_EQ(messages.asked, (std::vector<std::string>{messages::kFinished, messages::kFinished}));
    // The nested run's whole progress lies between the outer run's first and second title.
    EXPECT_EQ(window.captions, (std::vector<std::string>{messages::kLoading, "Progress: 1/3",
                                                         messages::kLoading, "Progress: 1/3", "Progress: 2/3",
                                                         "Progress: 3/3", "Progress: 2/3", "Progress: 3/3"}));
    // Both runs write the same names with the same contents, so the nested run leaves no numbered
    // copies behind.
    EXPECT_EQ(listFolder(folder.path() / "out"), "T1_1A.dvdid.xml\nT2_1A.dvdid.xml\nT3_1A.dvdid.xml");
    EXPECT_NE(window.handle(), nullptr);
}

// The box says what the run did, in the counts that the converter prints. Windows' file system ignores
// letter case, so "ALIEN" finds the file of "Alien" and goes under a numbered name.
TEST_F(Win32WindowRun, FinishedAndAFailureSayWhatTheRunDid)
{
    // "Alien" gets its own name. "ALIEN" with another identifier meets that file and becomes
    // "ALIEN_1A (2)"; its repetition adds nothing. The identifier of "Typo" has 15 characters and
    // is passed over. Four titles thus give two files.
    writeFile(folder.path() / "c.xml",
              collectionOf(titleOf("Alien", discOf(kIdA)) + titleOf("ALIEN", discOf(kIdB)) +
                           titleOf("ALIEN", discOf(kIdB)) + titleOf("Typo", discOf("3482D75624A7364"))));
    AnsweredMessages messages;
    window.clickGo();
    EXPECT_EQ(messages.asked, std::vector<std::string>{messages::kFinished});
    EXPECT_EQ(
        messages.details,
        std::vector<std::string>{
            "2 disc-ID files are in " + text::quoted(folder.pathOf("out") + "\\") +
            ": 2 new, 0 updated, 0 already up to date.\n"
            "1 title shares its name with another title (\"ALIEN\"): its file is \"ALIEN_1A "
            "(2).dvdid.xml\".\n"
            "1 disc side is listed again with the same title and disc identifier: it needs no file of its "
            "own.\n"
            "1 disc identifier does not have 16 characters, so it has no file: \"Typo\", disc 1, side A."});
    // The listing is sorted by character code, where capitals come before small letters, so
    // "ALIEN" stands before "Alien".
    EXPECT_EQ(listFolder(folder.path() / "out"), "ALIEN_1A (2).dvdid.xml\nAlien_1A.dvdid.xml");

    // A folder in the place of a title's file sends it to the next numbered name, and the box says so.
    std::filesystem::create_directory(folder.path() / "out" / "Blocked_1A.dvdid.xml");
    writeFile(folder.path() / "c.xml", collectionOf(titleOf("Blocked", discOf(kIdA))));
    // Takes over from the first answerer, so its lists hold the second run's messages alone.
    AnsweredMessages taken;
    window.clickGo();
    EXPECT_EQ(taken.asked, std::vector<std::string>{messages::kFinished});
    // The counts are those of this run; the two files from the run before are still in the folder
    // but are not included.
    EXPECT_EQ(taken.details,
              std::vector<std::string>{
                  "1 disc-ID file is in " + text::quoted(folder.pathOf("out") + "\\") +
                  ": 1 new, 0 updated, 0 already up to date.\n"
                  "1 disc side has a numbered name because its own name is taken by what Tarnwick may not "
                  "replace: \"Blocked_1A.dvdid.xml\" by a folder."});
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() / "out" / "Blocked_1A (2).dvdid.xml"));

    // A read-only older file with other bytes is not replaced: its save fails, and the box names the
    // file and where the run stopped.
    const auto readOnly = folder.path() / "out" / "Middle_1A.dvdid.xml";
    writeFile(readOnly, "an older export");
    ASSERT_NE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY), 0);
    writeFile(folder.path() / "c.xml",
              collectionOf(titleOf("Before", discOf(kIdA)) + titleOf("Middle", discOf(kIdA)) +
                           titleOf("After", discOf(kIdA))));
    AnsweredMessages failure;
    window.clickGo();
    // Made writable again right after the run and before the next check that can end the test
    // early, since Windows refuses an ordinary delete of a read-only file and the temporary folder
    // has to be removed.
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_EQ(failure.asked.size(), 1U);
    EXPECT_TRUE(failure.asked[0].starts_with(
        "Could not write " + text::quoted(folder.pathOf("out") + "\\Middle_1A.dvdid.xml") + ": "))
        << failure.asked[0];
    // "Before" was converted and "Middle" failed, hence 1 of 3; "After" was not reached, as the
    // last check confirms.
    EXPECT_EQ(failure.details, std::vector<std::string>{
                                   "The run stopped at the title \"Middle\", 1 of 3 titles converted: the "
                                   "disc-ID files written before are complete, the later titles were not "
                                   "converted."});
    EXPECT_EQ(readFile(readOnly), "an older export");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out" / "After_1A.dvdid.xml"));
}

TEST_F(Win32WindowRun, ACloseDuringARunStoresThePathsAndTheWindowGoesWhenTheRunHasEnded)
{
    AnsweredMessages messages;
    bool keptHiddenForTheRun = false;
    // Closes the window from inside SetCaption, so the run is still on the call stack. The window
    // must only hide at this point, because the run goes on using it until it returns.
    window.onCaption["Progress: 1/3"] = [&](ObservedWindow& w) {
        SendMessageW(w.handle(), WM_CLOSE, 0, 0);
        keptHiddenForTheRun = w.handle() != nullptr && !IsWindowVisible(w.handle());
    };
    window.clickGo();
    EXPECT_TRUE(keptHiddenForTheRun) << "the window was destroyed under its run, or stayed on screen";
    // No caption follows the close: the run stops at its next event point, after the file of the
    // first title and before the second title.
    EXPECT_EQ(window.captions, (std::vector<std::string>{messages::kLoading, "Progress: 1/3"}));
    EXPECT_TRUE(window.isUnloaded());
    EXPECT_EQ(window.handle(), nullptr) << "the window outlived its last run";
    EXPECT_EQ(messages.asked, std::vector<std::string>{}) << "a box appeared after the close";
    EXPECT_EQ(listFolder(folder.path() / "out"), "T1_1A.dvdid.xml");
    // The trailing separator was not in the text that SetUp entered. The run had added it to the
    // box before the close stored the text.
    EXPECT_EQ(RegistryPathStore(key.path()).exportFolder(), folder.pathOf("out") + "\\");
}

TEST_F(Win32WindowRun, TheEndOfTheSessionAnswersTheOpenQuestionNoAndStoresThePaths)
{
    // A real message box: the end of the session arrives while it waits for an answer.
    window.SetText(TextBox::textExportFolder, folder.pathOf("missing"));
    // Both messages are queued before the click, so the first loop to fetch them is the one of the
    // box that asks about the missing folder. TRUE in WM_ENDSESSION says that the session really
    // ends.
    PostMessageW(window.handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    PostMessageW(window.handle(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    // Returns only if the end of the session closes the open question; no answerer is installed
    // that could do it.
    window.clickGo();
    EXPECT_TRUE(window.isUnloaded());
    // The folder would have been created on Yes, so its absence shows that the question counted as
    // No.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing"));
    // Stored as entered, without a trailing separator, unlike the path of a run that got past this
    // question.
    EXPECT_EQ(RegistryPathStore(key.path()).exportFolder(), folder.pathOf("missing"));
    EXPECT_EQ(window.handle(), nullptr);
}

} // namespace
