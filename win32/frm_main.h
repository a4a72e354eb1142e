#pragma once

#include "conversion/local_file_system.h"
#include "frontend/form_behaviour.h"
#include "frontend/form_layout.h"
#include "win32/owned_handles.h"

#include <array>
#include <memory>
#include <string>
#include <vector>
#include <windows.h>

// After windows.h, which it needs.
#include <shellapi.h>

namespace tarnwick::win32 {

// The program's only window in Win32: the two path boxes, "Go!" and the progress label, in the
// system's GUI font at the screen's DPI. What it does is FormBehaviour's; this class draws it and
// pumps the thread's messages.
//
// A close (or the end of the session) while a run waits at an event point hides the window and
// stores the paths at once; the window itself is destroyed when the last run has ended.
class frmMain : public frontend::FormBehaviour
{
public:
    // Creates the window hidden and fills the path boxes from `store` (Form_Load).
    explicit frmMain(std::unique_ptr<frontend::PathStore> store, FileSystem& fileSystem = localFileSystem());
    ~frmMain() override;
    frmMain(const frmMain&) = delete;
    frmMain& operator=(const frmMain&) = delete;

    std::string GetText(TextBox box) override;
    void SetText(TextBox box, const std::string& text) override;
    void SetCaption(const std::string& text) override;

    // Shows the window with the focus in textProfilerXML.
    void show(int showCommand = SW_SHOWNORMAL);

    // Handles messages until the window is gone; returns the exit code that WM_QUIT carries.
    int runEventLoop();

    // Null once the window has been destroyed.
    HWND handle() const { return window_.get(); }
    HWND control(frontend::Control which) const;
    UINT dpi() const { return dpi_; }

    // Whether `text` fits into the control in the control's font, as GetTextExtentPoint32W measures it.
    bool fits(frontend::Control which, const std::wstring& text) const;
    // The size of `text` in the control's font, in pixels.
    SIZE extentOf(frontend::Control which, const std::wstring& text) const;
    // The names of the controls whose current text does not fit (a text box: whose line does not).
    std::vector<std::string> controlsWhoseTextDoesNotFit() const;

protected:
    MessageAnswer showMessageBox(const Message& message) override;
    void pumpEvents() override;

private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void dispatch(MSG& message);
    void layOut(UINT dpi);
    void closeWindow();
    void destroyOnceNoRunIsLeft();
    void drawProgressNow();
    // A file or folder dropped from Explorer on `box`, which takes what fits it.
    void takeDrop(HWND box, HDROP drop);

    // One frame of a 60 Hz display: the progress label is redrawn at most this often.
    static constexpr ULONGLONG kFrameMilliseconds = 16;
    static constexpr UINT_PTR kProgressRedrawTimer = 1;

    UINT dpi_ = 96;
    HWND focusBeforeDeactivation_ = nullptr;
    ULONGLONG progressDrawnAt_ = 0; // GetTickCount64 when the progress label was last allowed to draw
    bool progressRedrawWaiting_ = false;
    std::array<HWND, frontend::kControls.size()> controls_{}; // destroyed with the window
    // Declared in this order so that the window goes first, then its font, then the apartment that
    // the completion objects of its boxes live in.
    ComApartment com_;
    OwnedFont font_;
    OwnedWindow window_;
};

} // namespace tarnwick::win32
