/*
 * Checks that both path texts survive a round trip through the registry, and that the value
 * underneath has the expected type and content. Where values are stored or read, a test takes a
 * fresh path from TestRegistryKey and gives it to a RegistryPathStore; the key's destructor
 * removes the tree afterwards. Two helpers call the registry API directly, so the store is
 * compared with what the registry really holds and not just with itself.
 */
#include "conversion/windows_text.h"
#include "tests/win32/test_registry_key.h"
#include "win32/registry_path_store.h"

#include <gtest/gtest.h>

using tarnwick::win32::RegistryPathStore;
using tarnwick::win32::test::TestRegistryKey;
namespace windows = tarnwick::windows;

namespace {

// What the registry holds under the key: the value's type and its bytes as UTF-16 text.
struct StoredValue
{
    DWORD type = REG_NONE;
    std::wstring text;
};

// Asks for the size first, then for the data. RRF_NOEXPAND keeps text such as %USERPROFILE% as
// stored, even in an expandable string. A value that cannot be read gives REG_NONE and empty text.
StoredValue storedValue(const std::wstring& key, const wchar_t* name)
{
    StoredValue value;
    DWORD bytes = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &value.type, nullptr,
                     &bytes) != ERROR_SUCCESS)
        return {};
    std::wstring data(bytes / sizeof(wchar_t), L'\0');
    RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, nullptr, data.data(),
                 &bytes);
    // The second call reports the bytes it copied, which can be fewer than the room first asked
    // for. For "C:\a" with its NUL that is 10 bytes, so 5 characters, and 4 once the NUL is
    // dropped.
    data.resize(bytes / sizeof(wchar_t));
    if (!data.empty() && data.back() == L'\0')
        data.pop_back();
    value.text = data;
    return value;
}

// Writes exactly the characters in the string and adds no NUL, so a caller who wants one must
// append it. A failed ASSERT_EQ leaves this helper only; the calling test goes on.
void writeRaw(const std::wstring& key, const wchar_t* name, DWORD type, const std::wstring& bytes)
{
    HKEY opened = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(opened, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                   static_cast<DWORD>(bytes.size() * sizeof(wchar_t)));
    RegCloseKey(opened);
}

TEST(RegistryPathStore, IsWhereQSettingsKeepsTheProgramsSettings)
{
    EXPECT_EQ(RegistryPathStore().location(), "HKEY_CURRENT_USER\\Software\\Tarnwick\\Tarnwick\\Settings");
}

TEST(RegistryPathStore, NothingStoredReadsAsEmptyTexts)
{
    // TestRegistryKey builds a path but creates no key, so these reads meet a missing key, not
    // just missing values.
    TestRegistryKey key;
    RegistryPathStore store(key.path());
    EXPECT_EQ(store.profilerXml(), "");
    EXPECT_EQ(store.exportFolder(), "");
}

TEST(RegistryPathStore, EveryTextComesBackExactlyAsAStringValue)
{
    struct Case
    {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"blanks at both ends", "  C:\\Export  "},
        {"a separator that a run appended", "C:\\Export\\"},
        {"backslashes only", "\\\\"},
        {"UNC path", "\\\\server\\share\\Ausgabe\\"},
        {"non-ASCII beyond code page 1252", "C:\\Zoë\\Жанр Ω\\日本"},
        {"outside the basic plane", "C:\\\U0001F4C0 discs"},
        {"forward slashes and a percent", "C:/a/%USERPROFILE%/b"},
        {"long", "C:\\" + std::string(5000, 'x')},
    };
    for (const auto& c : cases) {
        TestRegistryKey key;
        RegistryPathStore store(key.path());
        // The "E " prefix keeps the two texts different even for the empty case, so swapped values
        // would show.
        ASSERT_EQ(store.store(c.text, "E " + c.text), "") << c.name;
        EXPECT_EQ(store.profilerXml(), c.text) << c.name;
        EXPECT_EQ(store.exportFolder(), "E " + c.text) << c.name;
        // Stored as REG_SZ text, as QSettings stores a string.
        const auto raw = storedValue(key.path(), L"ProfilerXML");
        EXPECT_EQ(raw.type, static_cast<DWORD>(REG_SZ)) << c.name;
        EXPECT_EQ(raw.text, windows::toWide(c.text)) << c.name;
    }
}

TEST(RegistryPathStore, OnlyExportFolderStoredLeavesProfilerXmlEmpty)
{
    TestRegistryKey key;
    writeRaw(key.path(), L"ExportFolder", REG_SZ, std::wstring(L"C:\\Export\\") + L'\0');
    RegistryPathStore store(key.path());
    EXPECT_EQ(store.profilerXml(), "");
    EXPECT_EQ(store.exportFolder(), "C:\\Export\\");
}

TEST(RegistryPathStore, ValuesOtherProgramsWroteAreReadSafely)
{
    struct Case
    {
        const char* name;
        DWORD type;
        std::wstring bytes;
        std::string read;
    };
    const Case cases[] = {
        {"text without its NUL", REG_SZ, L"C:\\a", "C:\\a"},
        {"text with a NUL inside", REG_SZ, std::wstring(L"C:\\a\0junk", 9), "C:\\a"},
        {"zero bytes", REG_SZ, L"", ""},
        {"not text", REG_DWORD, L"\x0001\x0000", ""},
    };
    for (const auto& c : cases) {
        TestRegistryKey key;
        writeRaw(key.path(), L"ProfilerXML", c.type, c.bytes);
        EXPECT_EQ(RegistryPathStore(key.path()).profilerXml(), c.read) << c.name;
    }
}

TEST(RegistryPathStore, AKeyThatCannotBeCreatedIsNamedWithTheSystemsReason)
{
    // A key name longer than the registry takes (255 characters) can never be created.
    const std::wstring tooLong = L"Software\\Tarnwick-tests\\" + std::wstring(300, L'k');
    RegistryPathStore store(tooLong);
    const auto failure = store.store("a", "b");
    EXPECT_EQ(
        failure.rfind("Could not save the paths to \"HKEY_CURRENT_USER\\Software\\Tarnwick-tests\\kkk", 0),
        0u)
        << failure;
    // The opening words and quote take 29 characters, so with the whole location after them at
    // least 7 more must follow, more than closing punctuation needs.
    EXPECT_GT(failure.size(), store.location().size() + 35) << "no reason given: " << failure;
}

} // namespace
