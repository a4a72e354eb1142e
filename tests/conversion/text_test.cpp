#include "text.h"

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

} // namespace
} // namespace tarnwick::text
