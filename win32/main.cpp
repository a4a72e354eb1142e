#include "conversion/service_error.h"
#include "conversion/translation.h"
#include "conversion/windows_text.h"
#include "win32/frm_main.h"
#include "win32/registry_path_store.h"
#include "win32/running_marker.h"

// Starting the program creates its only window; the program reads no command line.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand)
{
    tarnwick::win32::markRunning();
    // The user's language of Windows, before the first text is made.
    tarnwick::i18n::useSystemLanguage();
    try {
        tarnwick::win32::frmMain window(std::make_unique<tarnwick::win32::RegistryPathStore>());
        window.show(showCommand);
        return window.runEventLoop();
    } catch (const std::exception& failure) {
        MessageBoxW(nullptr, tarnwick::windows::toWide(failure.what()).c_str(), L"Tarnwick", MB_OK);
        return 1;
    }
}
