#pragma once

#include <memory>
#include <type_traits>
#include <windows.h>

// Owners of the Win32 handles that the window holds, as the POSIX side holds its descriptors: whatever
// ends a constructor half way (a control that cannot be created throws) still gives everything back.
namespace tarnwick::win32 {

struct WindowDestroyer
{
    // The window procedure forgets its object first: what is being destroyed gets no more messages.
    void operator()(HWND window) const
    {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
};
using OwnedWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDestroyer>;

struct FontDeleter
{
    void operator()(HFONT font) const { DeleteObject(font); }
};
using OwnedFont = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

// The thread's COM apartment, for the shell's path completion: entered on construction, left on
// destruction when it was entered.
class ComApartment
{
public:
    ComApartment()
        : entered_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)))
    {}
    ~ComApartment()
    {
        if (entered_)
            CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool entered_;
};

} // namespace tarnwick::win32
