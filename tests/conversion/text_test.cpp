#include "conversion/text.h"

#include <gtest/gtest.h>

namespace tarnwick::text {
namespace {

TEST(Utf8Text, CountsCodePointsNotBytes)
{
    EXPECT_EQ(codePointCount(""), 0U);
    EXPECT_EQ(codePointCount("ABCDEFGH"), 8U);
    EXPECT_EQ(codePointCount("\xC3\xA9t\xC3\xA9"), 3U); // été
    EXPECT_EQ(codePointCount("\xE2\x82\xAC"), 1U);      // €
    EXPECT_EQ(codePointCount("\xF0\x9F\x8E\xAC!"), 2U); // clapper board, outside the BMP
}

TEST(Utf8Text, CutsAtCodePointBoundaries)
{
    const std::string mixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAC"
                              "z"; // a é € 🎬 z
    EXPECT_EQ(firstCodePoints(mixed, 0), "");
    EXPECT_EQ(firstCodePoints(mixed, 2), "a\xC3\xA9");
    EXPECT_EQ(firstCodePoints(mixed, 4), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAC");
    EXPECT_EQ(firstCodePoints(mixed, 99), mixed);
    EXPECT_EQ(lastCodePoints(mixed, 0), "");
    EXPECT_EQ(lastCodePoints(mixed, 2), "\xF0\x9F\x8E\xAC"
                                        "z");
    EXPECT_EQ(lastCodePoints(mixed, 99), mixed);
}

// A file system counts a name in bytes (Linux) or in UTF-16 units (Windows), where a character beyond
// U+FFFF takes two.
TEST(Utf8Text, MeasuresInBytesOrUtf16Units)
{
    const std::string mixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAC"; // a é € 🎬
    EXPECT_EQ(lengthIn(mixed, NameUnits::Utf8Bytes), 10U);
    EXPECT_EQ(lengthIn(mixed, NameUnits::Utf16Units), 5U);
    EXPECT_EQ(lengthIn("", NameUnits::Utf16Units), 0U);
    EXPECT_EQ(lengthIn("\xFF\xC3", NameUnits::Utf16Units), 2U); // no UTF-8: a unit per byte
}

// A cut never leaves part of a character (a UTF-8 sequence, a surrogate pair), nor a letter without the
// marks that follow it.
TEST(Utf8Text, CutsBetweenCharactersAndKeepsMarksWithTheirLetter)
{
    constexpr auto bytes = NameUnits::Utf8Bytes;
    constexpr auto units = NameUnits::Utf16Units;
    const std::string eAcute = "e\xCC\x81"; // e and a combining acute accent
    const std::string family = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"; // 👩 ZWJ 👧
    struct Case
    {
        std::string text;
        std::size_t limit;
        NameUnits units;
        std::string start;
    };
    const Case cases[] = {
        {"abcdef", 4, bytes, "abcd"},
        {"abcdef", 6, bytes, "abcdef"},
        {"abcdef", 0, units, ""},
        {"a\xC3\xA9\xC3\xA9", 4, bytes, "a\xC3\xA9"}, // not half of the second é
        {"a\xC3\xA9\xC3\xA9", 4, units, "a\xC3\xA9\xC3\xA9"},
        {"\xE6\x97\xA5\xE6\x97\xA5", 5, bytes, "\xE6\x97\xA5"},
        {"a\xF0\x9F\x8E\xAC\xF0\x9F\x8E\xAC", 4, units, "a\xF0\x9F\x8E\xAC"}, // not half a pair
        {"a\xF0\x9F\x8E\xAC\xF0\x9F\x8E\xAC", 4, bytes, "a"},
        {"ab" + eAcute + "z", 3, bytes, "ab"}, // the accent does not fit: its letter goes too
        {"ab" + eAcute + "z", 3, units, "ab"},
        {"ab" + eAcute + "z", 5, bytes, "ab" + eAcute},
        {"ab" + eAcute + "\xCC\xA3z", 6, bytes, "ab"}, // two marks on one letter
        {eAcute + "z", 2, bytes, ""},
        {"x" + family, 5, units, "x"}, // joined characters go together
        {"x" + family, 3, units, "x"},
        {"x" + family, 6, units, "x" + family},
    };
    for (const auto& c : cases) {
        const auto start = startWithin(c.text, c.limit, c.units);
        EXPECT_EQ(start, c.start) << c.text << " " << c.limit;
        EXPECT_LE(lengthIn(start, c.units), c.limit) << c.text;
    }
}

TEST(Utf8Text, PathsRoundTripNonAscii)
{
    const std::string name = "Am\xC3\xA9lie \xE2\x80\x93 \xE2\x82\xAC";
    EXPECT_EQ(fromPath(toPath(name)), name);
}

TEST(Utf8Text, QuotesPathsForMessages)
{
    EXPECT_EQ(text::quoted("/x/T_1A.dvdid.xml"), "\"/x/T_1A.dvdid.xml\"");
    EXPECT_EQ(text::quoted(std::string("a\0b", 3)), "\"a\\0b\"");
    const std::string exactlyShort(400, 'x');
    EXPECT_EQ(text::quoted(exactlyShort), '"' + exactlyShort + '"');
    // A very long path keeps its start and its file name.
    std::string accented;
    for (int i = 0; i < 100000; ++i)
        accented += "\xC3\xA9";
    const auto shown = text::quoted("/export/" + accented + "_1A.dvdid.xml");
    EXPECT_EQ(codePointCount(shown), 240U + 1U + 80U + 2U);
    EXPECT_EQ(shown.rfind("\"/export/\xC3\xA9", 0), 0U);
    EXPECT_NE(shown.find("\xE2\x80\xA6"), std::string::npos);
    EXPECT_EQ(shown.substr(shown.size() - 14), "_1A.dvdid.xml\"");
}

// Whatever a terminal or a message box would act on shows escaped, so that a title cannot start an escape
// sequence, forge a line of its own or turn the direction of the text after it.
TEST(Utf8Text, QuotesControlCharactersVisibly)
{
    const struct
    {
        std::string text;
        const char* shown;
    } cases[] = {
        {"line\nbreak", "\"line\\nbreak\""},
        {"a\r\tb", "\"a\\r\\tb\""},
        {"\x1B[31mred", "\"\\x1B[31mred\""},
        {"bell\x07 del\x7F unit\x1F", "\"bell\\x07 del\\x7F unit\\x1F\""},
        {"csi\xC2\x9B"
         "31m osc\xC2\x9D"
         "0;t pad\xC2\x80",
         "\"csi\\u009B31m osc\\u009D0;t pad\\u0080\""},
        {"T\xC2\x9B\nFinished!\n", "\"T\\u009B\\nFinished!\\n\""},
        {"ls\xE2\x80\xA8ps\xE2\x80\xA9", "\"ls\\u2028ps\\u2029\""},
        {"evil\xE2\x80\xAEtxt.exe \xE2\x81\xA6x", "\"evil\\u202Etxt.exe \\u2066x\""},
        // Bytes that are no UTF-8: a lone 0x9B is CSI to an 8-bit terminal.
        {"raw\x9B"
         "31m \xFF \xC3 \xE2\x82 \xC0\xAF \xED\xA0\x80",
         "\"raw\\x9B31m \\xFF \\xC3 \\xE2\\x82 \\xC0\\xAF \\xED\\xA0\\x80\""},
        // What is printable stays as it is, the backslash of a Windows path among it.
        {"C:\\Export\\Am\xC3\xA9lie \xE2\x82\xAC \xF0\x9F\x8E\xAC \xC2\xA0|~",
         "\"C:\\Export\\Am\xC3\xA9lie \xE2\x82\xAC \xF0\x9F\x8E\xAC \xC2\xA0|~\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::quoted(c.text), c.shown) << c.text;
}

} // namespace
} // namespace tarnwick::text
