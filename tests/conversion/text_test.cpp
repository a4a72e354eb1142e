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

// A cut never leaves part of a character (a UTF-8 sequence, and so no half of a UTF-16 surrogate pair),
// nor a letter without the marks that follow it.
TEST(Utf8Text, CutsBetweenCharactersAndKeepsMarksWithTheirLetter)
{
    const std::string eAcute = "e\xCC\x81";                                    // e, combining acute
    const std::string family = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"; // 👩 ZWJ 👧
    struct Case
    {
        std::string text;
        std::size_t limit;
        std::string start;
    };
    const Case cases[] = {
        {"abcdef", 4, "abcd"},
        {"abcdef", 6, "abcdef"},
        {"abcdef", 0, ""},
        {"a\xC3\xA9\xC3\xA9", 4, "a\xC3\xA9"}, // not half of the second é
        {"\xE6\x97\xA5\xE6\x97\xA5", 5, "\xE6\x97\xA5"},
        {"\xE6\x97\xA5\xE6\x97\xA5", 6, "\xE6\x97\xA5\xE6\x97\xA5"},
        {"a\xF0\x9F\x8E\xAC\xF0\x9F\x8E\xAC", 8, "a\xF0\x9F\x8E\xAC"},
        {"ab" + eAcute + "z", 4, "ab"}, // the accent does not fit: its letter goes too
        {"ab" + eAcute + "z", 5, "ab" + eAcute},
        {"ab" + eAcute + "\xCC\xA3z", 6, "ab"}, // two marks on one letter
        {eAcute + "z", 2, ""},
        {"x" + family, 10, "x"}, // joined characters go together
        {"x" + family, 6, "x"},
        {"x" + family, 12, "x" + family},
        {"a\xFF\xFEz", 3, "a\xFF\xFE"}, // a byte that is no UTF-8 is a character of its own
    };
    for (const auto& c : cases) {
        const auto start = startWithin(c.text, c.limit);
        EXPECT_EQ(start, c.start) << c.text << " " << c.limit;
        EXPECT_LE(start.size(), c.limit) << c.text;
    }
}

// Only the 26 ASCII letters change case: a dotless or dotted i of Turkish, or any other byte, stays.
TEST(AsciiCase, ChangesTheAsciiLettersAlone)
{
    EXPECT_EQ(asciiUpper("windows-1252 iso-8859-1 us-ascii"), "WINDOWS-1252 ISO-8859-1 US-ASCII");
    EXPECT_EQ(asciiUpper("@[`{ \xC4\xB1\xC4\xB0 \xE9"), "@[`{ \xC4\xB1\xC4\xB0 \xE9");
    EXPECT_TRUE(equalsIgnoringAsciiCase("Windows-1252", "WINDOWS-1252"));
    EXPECT_TRUE(equalsIgnoringAsciiCase("", ""));
    EXPECT_FALSE(equalsIgnoringAsciiCase("us-ascii", "US-ASC\xC4\xB0I"));
    EXPECT_FALSE(equalsIgnoringAsciiCase("\xC4\xB1", "I"));
    EXPECT_FALSE(equalsIgnoringAsciiCase("@", "`"));
    EXPECT_FALSE(equalsIgnoringAsciiCase("ascii", "ascii "));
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
        // The ends of each range that is escaped, and the characters right outside them.
        {"apc\xC2\x9F nbsp\xC2\xA0 ~\x7F", "\"apc\\u009F nbsp\xC2\xA0 ~\\x7F\""},
        {"\xE2\x80\xA7\xE2\x80\xAA\xE2\x80\xAE\xE2\x80\xAF", "\"\xE2\x80\xA7\\u202A\\u202E\xE2\x80\xAF\""},
        {"\xE2\x81\xA5\xE2\x81\xA6\xE2\x81\xA9\xE2\x81\xAA", "\"\xE2\x81\xA5\\u2066\\u2069\xE2\x81\xAA\""},
        {"ls\xE2\x80\xA8ps\xE2\x80\xA9", "\"ls\\u2028ps\\u2029\""},
        {"evil\xE2\x80\xAEtxt.exe \xE2\x81\xA6x", "\"evil\\u202Etxt.exe \\u2066x\""},
        // Bytes that are no UTF-8: a lone 0x9B is CSI to an 8-bit terminal.
        {"raw\x9B"
         "31m \xFF \xC3 \xE2\x82 \xC0\xAF \xED\xA0\x80",
         "\"raw\\x9B31m \\xFF \\xC3 \\xE2\\x82 \\xC0\\xAF \\xED\\xA0\\x80\""},
        // The last surrogate is no UTF-8 either; the characters right below and above the surrogates are.
        {"\xED\xBF\xBF \xED\x9F\xBF\xEE\x80\x80", "\"\\xED\\xBF\\xBF \xED\x9F\xBF\xEE\x80\x80\""},
        // What is printable stays as it is, the backslash of a Windows path among it.
        {"C:\\Export\\Am\xC3\xA9lie \xE2\x82\xAC \xF0\x9F\x8E\xAC \xC2\xA0|~",
         "\"C:\\Export\\Am\xC3\xA9lie \xE2\x82\xAC \xF0\x9F\x8E\xAC \xC2\xA0|~\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::quoted(c.text), c.shown) << c.text;
}

} // namespace
} // namespace tarnwick::text
