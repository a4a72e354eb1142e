// The code pages that collections are written in, read through the parser's decoders: on Windows the
// ones over MultiByteToWideChar, on Linux iconv's, so that both builds are held to the same results.
// Characters of two bytes and letters that a following mark joins are placed across every position of
// the parser's reads, where a decoder has to keep a part back for the next one.

#include "conversion/code_pages.h"
#include "conversion/collection_reader.h"
#include "conversion/encoding_names.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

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
    {"Shift_JIS", "\x90\xE7", "\xE5\x8D\x83", "\x85\x40"},       // 千
    {"CP932", "\x87\x40", "\xE2\x91\xA0", "\x85\x40"},           // ①
    {"EUC-JP", "\xA4\xC8", "\xE3\x81\xA8", "\xA4\x30"},          // と
    {"GB2312", "\xD4\xC6", "\xE4\xBA\x91", "\x81\x40"},          // 云
    {"GBK", "\x81\x40", "\xE4\xB8\x82", "\xA1\x40"},             // 丂
    {"Big5", "\xA4\x40", "\xE4\xB8\x80", "\x81\x40"},            // 一
    {"EUC-KR", "\xB0\xA1", "\xEA\xB0\x80", "\xA1\x41"},          // 가
    {"CP949", "\x81\x41", "\xEA\xB0\x82", "\xC9\xA1"},           // 갂
    {"windows-1258", "e\xF2", "\xE1\xBA\xB9", "\x81"},           // e and a dot below: ẹ
    {"windows-1255", "\xF9\xD1", "\xEF\xAC\xAA", "\xCA"},        // shin and shin dot: שׁ
    {"windows-1251", "\xC6", "\xD0\x96", "\x98"},                // Ж
    {"ISO-8859-7", "\xE1", "\xCE\xB1", "\xAE"},                  // α
    {"GB18030", "\x81\x30\x81\x30", "\xC2\x80", "\x81\x30\x81"}, // the first four-byte character, U+0080
    {"GB18030", "\x90\x30\x81\x30", "\xF0\x90\x80\x80", "\xFF"}, // U+10000, beyond the BMP
    {"GB18030", "\xD6\xD0", "\xE4\xB8\xAD", "\x80"},             // 中
};

// Where the system lacks a code page of the table (Wine has no GB18030), the case cannot be read here.
bool readHere(const char* encoding)
{
    const auto* found = findEncoding(encoding);
    return found != nullptr && (found->codePage == 0 || codePageAvailable(found->codePage));
}

TEST(CodePages, CharactersAcrossEveryReadBoundaryReadWhole)
{
    for (const auto& c : kCases) {
        if (!readHere(c.encoding))
            continue;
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
        if (!readHere(c.encoding))
            continue;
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

// Every label of the table of encoding names reads on both builds, as the encoding that the table
// gives it; an encoding for which Windows has no code page is refused by name on both, and so is one
// whose code page this system lacks.
TEST(CodePages, EveryLabelOfTheTableIsReadOrRefusedByName)
{
    std::size_t labels = 0;
    for (const auto& encoding : encodingTable()) {
        std::vector<std::string> names{encoding.name, encoding.linuxDecoder};
        names.insert(names.end(), encoding.aliases.begin(), encoding.aliases.end());
        for (const auto& label : names) {
            ++labels;
            EXPECT_EQ(findEncoding(label), &encoding) << label;
            const auto read = parseCollection(collectionWithTitle(label, "Label test"));
            if (encoding.family == EncodingFamily::Utf16) {
                // Eight-bit bytes that declare UTF-16 are refused for that.
                EXPECT_NE(read.problem.find("are not UTF-16"), std::string::npos)
                    << label << ": " << read.problem;
            } else if (encoding.windowsDecoder == nullptr) {
                const std::string named =
                    label == encoding.name ? "" : std::string(" (") + encoding.name + ")";
                EXPECT_EQ(read.problem, "line 1: the XML declaration names the encoding \"" + label + "\"" +
                                            named +
                                            ", for which Windows has no code page, so that no build of this "
                                            "program reads it: save the file as UTF-8")
                    << label;
            } else if (!readHere(encoding.name)) {
                EXPECT_NE(
                    read.problem.find("this system has no code page " + std::to_string(encoding.codePage)),
                    std::string::npos)
                    << label << ": " << read.problem;
            } else {
                ASSERT_TRUE(read.collection) << label << ": " << read.problem;
                EXPECT_EQ(read.collection->titles.at(0).text, "Label test") << label;
            }
        }
    }
    EXPECT_GT(labels, 150U);
}

// The labels that the issue of two builds was found with, read as the encoding that Windows or the
// registry gives them: one character of its script each.
TEST(CodePages, WindowsAndRegistryNamesReadAsTheirCodePage)
{
    const struct
    {
        const char* label;
        const char* bytes;
        const char* character;
    } cases[] = {
        {"ks_c_5601-1987", "\x81\x41", "\xEA\xB0\x82"}, // 갂, of code page 949 beyond EUC-KR
        {"windows-949", "\x81\x41", "\xEA\xB0\x82"},
        {"KSC5601", "\xB0\xA1", "\xEA\xB0\x80"},
        {"korean", "\xB0\xA1", "\xEA\xB0\x80"},
        {"windows-932", "\x87\x40", "\xE2\x91\xA0"},
        {"x-ms-cp932", "\x87\x40", "\xE2\x91\xA0"},
        {"csWindows31J", "\x87\x40", "\xE2\x91\xA0"},
        {"x-sjis", "\x90\xE7", "\xE5\x8D\x83"},
        {"windows-950", "\xA4\x40", "\xE4\xB8\x80"},
        {"cn-big5", "\xA4\x40", "\xE4\xB8\x80"},
        {"csBig5", "\xA4\x40", "\xE4\xB8\x80"},
        {"x-gbk", "\x81\x40", "\xE4\xB8\x82"},
        {"csGB2312", "\xD4\xC6", "\xE4\xBA\x91"},
        {"x-cp1250", "\xA3", "\xC5\x81"},
        {"x-cp1251", "\xC6", "\xD0\x96"},
        {"latin2", "\xA3", "\xC5\x81"},
        {"l2", "\xA3", "\xC5\x81"},
        {"latin9", "\xA4", "\xE2\x82\xAC"},
        {"ISO_8859-15", "\xA4", "\xE2\x82\xAC"},
        {"ISO8859-1", "\xE9", "\xC3\xA9"},
        {"ISO_8859-2", "\xA3", "\xC5\x81"},
        {"cp819", "\xE9", "\xC3\xA9"},
        {"IBM819", "\xE9", "\xC3\xA9"},
        {"csISOLatin1", "\xE9", "\xC3\xA9"},
        {"iso-ir-100", "\xE9", "\xC3\xA9"},
        {"csKOI8R", "\xF6", "\xD0\x96"},
        {"koi8", "\xF6", "\xD0\x96"},
        {"GB18030", "\xD6\xD0", "\xE4\xB8\xAD"},
    };
    for (const auto& c : cases) {
        if (!readHere(c.label))
            continue;
        const auto read = parseCollection(collectionWithTitle(c.label, std::string("a") + c.bytes));
        ASSERT_TRUE(read.collection) << c.label << ": " << read.problem;
        EXPECT_EQ(read.collection->titles.at(0).text, std::string("a") + c.character) << c.label;
    }
}

// A label of no encoding of the table is refused alike on both builds, also where iconv would read it.
TEST(CodePages, ALabelOutsideTheTableIsRefusedAlikeOnBothBuilds)
{
    for (const char* label : {"x-nonsense", "ISO-2022-JP", "IBM037", "UTF-7", "macintosh"}) {
        const auto read = parseCollection(collectionWithTitle(label, "x"));
        EXPECT_FALSE(read.collection) << label;
        EXPECT_EQ(read.problem, "line 1: the XML declaration names the encoding \"" + std::string(label) +
                                    "\", which this program does not know: correct the declaration, or save "
                                    "the file as UTF-8")
            << label;
    }
}

} // namespace
} // namespace tarnwick
