#pragma once

#include <string>
#include <windows.h>

namespace tarnwick::win32::test {

// A settings key of the test's own below HKEY_CURRENT_USER\Software\Tarnwick-tests, removed with
// everything in it at the end; the program's own key is never touched.
class TestRegistryKey
{
public:
    TestRegistryKey()
        : path_(L"Software\\Tarnwick-tests\\" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(++count()) + L"\\Settings")
    {}
    ~TestRegistryKey() { RegDeleteTreeW(HKEY_CURRENT_USER, parent().c_str()); }
    TestRegistryKey(const TestRegistryKey&) = delete;
    TestRegistryKey& operator=(const TestRegistryKey&) = delete;

    const std::wstring& path() const { return path_; }

private:
    std::wstring parent() const { return path_.substr(0, path_.rfind(L'\\')); }
    static int& count()
    {
        static int instances = 0;
        return instances;
    }
    std::wstring path_;
};

} // namespace tarnwick::win32::test
