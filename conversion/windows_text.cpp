#include "conversion/windows_text.h"

#include "conversion/translation.h"

#include <limits>
#include <windows.h>

namespace tarnwick::windows {

namespace {

int checkedLength(std::size_t size)
{
    return size > static_cast<std::size_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                            : static_cast<int>(size);
}

} // namespace

std::wstring toWide(std::string_view utf8)
{
    // The system call fails on a length of 0, so an empty text is answered here.
    if (utf8.empty())
        return {};
    const int length = checkedLength(utf8.size());
    // With an explicit length no terminator is expected or counted: the two bytes of "é" give a
    // wideLength of 1.
    const int wideLength = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), wideLength);
    return wide;
}

std::string fromWide(std::wstring_view utf16)
{
    if (utf16.empty())
        return {};
    const int length = checkedLength(utf16.size());
    const int narrowLength =
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(narrowLength), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, narrow.data(), narrowLength, nullptr, nullptr);
    return narrow;
}

std::string systemReason(unsigned long errorCode)
{
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, errorCode, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0 || buffer == nullptr)
        // Translators: the reason when Windows has no text for an error; %1 is its number.
        return i18n::format(i18n::tr("system error %1"), {std::to_string(errorCode)});
    std::wstring reason(buffer, length);
    LocalFree(buffer);
    // The message ends a sentence in a message table; in ours it ends after "PATH": and reads alone.
    while (!reason.empty() && (reason.back() == L'\r' || reason.back() == L'\n' || reason.back() == L' ' ||
                               reason.back() == L'.'))
        reason.pop_back();
    return fromWide(reason);
}

std::wstring longPath(std::string_view utf8)
{
    const std::wstring wide = toWide(utf8);
    if (wide.empty())
        return wide;
    // GetFullPathNameW makes the path absolute and reads it as Windows does everywhere else (both
    // separators, "." and "..", trailing blanks and dots dropped); only then may "\\?\" switch off
    // that reading and the 260-character limit.
    DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return wide;
    std::wstring full(size, L'\0');
    // The measuring call counts the terminating null and this one does not, so the resize drops
    // it: C:\a gives 5, then 4.
    size = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    full.resize(size);
    if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\"))
        return full;
    // A network path trades its two leading backslashes for the UNC prefix: \\server\share becomes
    // \\?\UNC\server\share.
    if (full.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

} // namespace tarnwick::windows
