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

} // namespace
} // namespace tarnwick::text
