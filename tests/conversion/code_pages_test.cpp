// The code pages that collections are written in, read through the parser's decoders: on Windows the
// ones over MultiByteToWideChar, on Linux iconv's, so that both builds are held to the same results.
// Characters of two bytes and letters that a following mark joins are placed across every position of
// the parser's reads, where a decoder has to keep a part back for the next one.

#include "conversion/collection_reader.h"

#include <gtest/gtest.h>
#include <string>

namespace tarnwick {
namespace {

std::string collectionWithTitle(const std::string& encoding, const std::string& title)
{
    return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n<Collection><DVD><Title>" + title +
           "</Title></DVD></Collection>\n";
}

struct CodePageCase
{
    const char* encoding;
    const char* bytes;     // one character (or a letter and its mark) in the code page
    const char* character; // the same as UTF-8
    const char* undefined; // bytes that the code page leaves undefined
};

const CodePageCase kCases[] = {
    {"Shift_JIS", "\x90\xE7", "\xE5\x8D\x83", "\x85\x40"}, // 千
    {"CP932", "\x87\x40", "\xE2\x91\xA0", "\x85\x40"},     // ①
    {"EUC-JP", "\xA4\xC8", "\xE3\x81\xA8", "\xA4\x30"},    // と
    {"GB2312", "\xD4\xC6", "\xE4\xBA\x91", "\x81\x40"},    // 云
    {"GBK", "\x81\x40", "\xE4\xB8\x82", "\xA1\x40"},       // 丂
    {"Big5", "\xA4\x40", "\xE4\xB8\x80", "\x81\x40"},      // 一
    {"EUC-KR", "\xB0\xA1", "\xEA\xB0\x80", "\xA1\x41"},    // 가
    {"CP949", "\x81\x41", "\xEA\xB0\x82", "\xC9\xA1"},     // 갂
    {"windows-1258", "e\xF2", "\xE1\xBA\xB9", "\x81"},     // e and a dot below: ẹ
    {"windows-1255", "\xF9\xD1", "\xEF\xAC\xAA", "\xCA"},  // shin and shin dot: שׁ
    {"windows-1251", "\xC6", "\xD0\x96", "\x98"},          // Ж
    {"ISO-8859-7", "\xE1", "\xCE\xB1", "\xAE"},            // α
};

TEST(CodePages, CharactersAcrossEveryReadBoundaryReadWhole)
{
    for (const auto& c : kCases) {
        // About 100 KB of the character: the parser reads in pieces of a few kilobytes, and the ASCII
        // prefix of 0 to 3 bytes moves the character across every position of them.
        for (std::size_t prefix = 0; prefix < 4; ++prefix) {
            std::string title(prefix, 'a');
            std::string expected(prefix, 'a');
            for (int i = 0; i < 40000; ++i) {
                title += c.bytes;
                expected += c.character;
                if (i % 7 == 6) { // a blank now and then keeps the letters of 1258 and 1255 apart
                    title += ' ';
                    expected += ' ';
                }
            }
            const auto read = parseCollection(collectionWithTitle(c.encoding, title));
            ASSERT_TRUE(read.collection) << c.encoding << ": " << read.problem;
            ASSERT_EQ(read.collection->titles.size(), 1U);
            EXPECT_TRUE(read.collection->titles[0].text == expected) << c.encoding << " prefix " << prefix;
        }
    }
}

TEST(CodePages, UndefinedBytesAreRefusedWithTheirEncoding)
{
    for (const auto& c : kCases) {
        for (const std::string& title :
             {std::string(c.undefined), std::string("A ") + c.bytes + c.undefined + "B",
              std::string(5000, 'x') + c.undefined}) {
            const auto read = parseCollection(collectionWithTitle(c.encoding, title));
            EXPECT_FALSE(read.collection) << c.encoding;
            EXPECT_NE(read.problem.find(std::string("not valid ") + c.encoding), std::string::npos)
                << c.encoding << ": " << read.problem;
        }
    }
}

TEST(CodePages, SpellingsOfLatin1AndWindows1252AreRead)
{
    for (const char* encoding :
         {"latin1", "latin-1", "l1", "ISO_8859-1", "ISO-8859-1", "x-cp1252", "cp1252"}) {
        const auto read = parseCollection(collectionWithTitle(encoding, "Caf\xE9"));
        ASSERT_TRUE(read.collection) << encoding << ": " << read.problem;
        EXPECT_EQ(read.collection->titles[0].text, "Caf\xC3\xA9") << encoding;
    }
}

} // namespace
} // namespace tarnwick
