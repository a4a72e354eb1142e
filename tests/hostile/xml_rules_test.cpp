// Collection files on the edges of the XML 1.0 rules, each read as those rules say: refused with
// "Invalid collection file!" and the parser's reason before any disc-ID file is written, or converted
// with the characters that the rules give. Every disc-ID file written is read back strictly.

#include "conversion_fixture.h"
#include "strict_xml.h"

#include <string>
#include <vector>

namespace tarnwick::test {
namespace {

using Texts = std::vector<std::string>;

const std::string kDisc = "<Discs><Disc><DiscIDSideA>0123456789ABCDEF</DiscIDSideA></Disc></Discs>";

std::string cdataTitle(const std::string& bytes)
{
    return "<Collection><DVD><Title><![CDATA[" + bytes + "]]></Title>" + kDisc + "</DVD></Collection>";
}

std::string cdataIdentifier(const std::string& bytes)
{
    return "<Collection><DVD><Title>T</Title><Discs><Disc><DiscIDSideA><![CDATA[" + bytes +
           "]]></DiscIDSideA></Disc></Discs></DVD></Collection>";
}

// 4,000 titles in a declared encoding, with `bad` in the title of number 2,001: the first half of the
// file is sound, so a reader that stops there quietly would still find 2,000 titles.
std::string manyTitlesWith(const std::string& encoding, const std::string& bad)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n<Collection>\n";
    for (int i = 1; i <= 4000; ++i)
        xml += "<DVD><Title>T" + std::to_string(i) + (i == 2001 ? bad : "") + "</Title>" + kDisc + "</DVD>\n";
    return xml + "</Collection>\n";
}

// UTF-16LE with a byte-order mark, of ASCII text.
std::string utf16le(const std::string& ascii)
{
    std::string out = "\xFF\xFE";
    for (const char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

std::string manyTitles(int count)
{
    std::string body;
    for (int i = 1; i <= count; ++i)
        body += "<DVD><Title>T" + std::to_string(i) + "</Title>" + kDisc + "</DVD>";
    return body;
}

// Both builds read the code page and refuse the undefined bytes with the same reason.
std::string encodingRefusal(const std::string& encoding)
{
    return "bytes that are not valid " + encoding;
}

// "]]>" in character data, placed so that the 256 KiB mark of the file falls between its characters.
std::string sequenceAcrossTheQuarterMebibyte(std::size_t offsetInSequence)
{
    const std::string start = "<Collection><DVD><Title>";
    const std::size_t filler = 256 * 1024 - start.size() - offsetInSequence;
    return start + std::string(filler, 'x') + "]]>" + "</Title>" + kDisc + "</DVD></Collection>";
}

struct RefusedCase
{
    const char* name;
    std::string bytes;
    // A part of the reason that the message's detail must hold.
    std::string reason;
};

void PrintTo(const RefusedCase& c, std::ostream* out)
{
    *out << c.name;
}

class XmlRulesRefuse : public ConversionFixture, public ::testing::WithParamInterface<RefusedCase>
{};

TEST_P(XmlRulesRefuse, TheFileWithItsReasonAndWritesNothing)
{
    writeCollectionFile(GetParam().bytes);
    EXPECT_EQ(run(), RunEnd::Refused);
    EXPECT_EQ(window.messages, Texts{messages::kInvalidCollection});
    ASSERT_EQ(window.details.size(), 1U);
    EXPECT_NE(window.details[0].find(GetParam().reason), std::string::npos) << window.details[0];
    EXPECT_EQ(exported(), "");
}

const std::string kTenMillion(10'000'001, 'c');

INSTANTIATE_TEST_SUITE_P(
    Cases, XmlRulesRefuse,
    ::testing::Values(
        RefusedCase{"OverlongTwoBytesInCdata", cdataTitle("\xC1\x99"), "not valid UTF-8 (0xC1 0x99"},
        RefusedCase{"OverlongThreeBytesInCdata", cdataTitle("\xE0\x80\xAF"),
                    "not valid UTF-8 (0xE0 0x80 0xAF"},
        RefusedCase{"OverlongLessThanInCdata", cdataTitle("\xC0\xBC"), "not valid UTF-8 (0xC0 0xBC"},
        RefusedCase{"OverlongFourBytesInCdata", cdataTitle("\xF0\x80\x80\xAF"), "not valid UTF-8 (0xF0 0x80"},
        RefusedCase{"OverlongInAnIdentifierCdata", cdataIdentifier("0123456789ABCDE\xC1\x99"),
                    "not valid UTF-8"},
        RefusedCase{"UndefinedWindows1250ByteHalfWay", manyTitlesWith("windows-1250", "\x81"),
                    encodingRefusal("windows-1250")},
        RefusedCase{"BadShiftJisByteHalfWay", manyTitlesWith("Shift_JIS", "\x81\x20"),
                    encodingRefusal("Shift_JIS")},
        RefusedCase{"LoneUtf16HighSurrogateHalfWay",
                    utf16le("<Collection>" + manyTitles(2000)) + std::string("\x00\xD8", 2) +
                        utf16le(manyTitles(2000) + "</Collection>").substr(2),
                    "bytes that are not valid UTF-16"},
        RefusedCase{"OddByteAfterTheEndOfUtf16",
                    utf16le("<Collection>" + manyTitles(3) + "</Collection>") + "A",
                    "ends with bytes that are not valid UTF-16"},
        RefusedCase{"CdataEndAcrossTheQuarterMebibyteAfterTheFirstBracket",
                    sequenceAcrossTheQuarterMebibyte(1), "']]>' not allowed in content"},
        RefusedCase{"CdataEndAcrossTheQuarterMebibyteAfterTheSecondBracket",
                    sequenceAcrossTheQuarterMebibyte(2), "']]>' not allowed in content"},
        RefusedCase{"CdataSectionOverTheLimit", cdataTitle(kTenMillion),
                    "a CDATA section longer than 10,000,000 characters at line 1"},
        RefusedCase{"ProcessingInstructionOverTheLimit",
                    "<Collection><?pi " + kTenMillion + "?></Collection>",
                    "a processing instruction longer than 10,000,000 characters at line 1"},
        RefusedCase{"AttributeValueOverTheLimit", "<Collection a=\"" + kTenMillion + "\"></Collection>",
                    "an attribute value longer than 10,000,000 characters at line 1"},
        RefusedCase{"NameOverTheLimit", "<Collection>\n<" + std::string(50'001, 'n') + "/></Collection>",
                    "a name longer than 50,000 characters at line 2"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct ConvertedCase
{
    const char* name;
    std::string bytes;
    // The files written, as listFolder gives them, and the content of the first.
    std::string files;
    std::string firstFileName;
    std::string nameAndId;
};

void PrintTo(const ConvertedCase& c, std::ostream* out)
{
    *out << c.name;
}

class XmlRulesConvert : public ConversionFixture, public ::testing::WithParamInterface<ConvertedCase>
{};

TEST_P(XmlRulesConvert, TheTextsAsTheRulesGiveThem)
{
    writeCollectionFile(GetParam().bytes);
    EXPECT_EQ(run(), RunEnd::Finished) << ::testing::PrintToString(window.details);
    EXPECT_EQ(exported(), GetParam().files);
    EXPECT_EQ(problemsOfDiscIdFiles(exportFolder), "");
    if (GetParam().firstFileName.empty())
        return;
    const auto content = readFile(exportFolder / GetParam().firstFileName);
    EXPECT_NE(content.find(GetParam().nameAndId), std::string::npos) << content;
}

std::vector<ConvertedCase> convertedCases()
{
    std::vector<ConvertedCase> cases;
    // Windows takes no line feed in a file name: there it becomes a blank in the name, not in the file.
    const char* lineFeedName = text::kFolderSeparator == '\\' ? "A B_1A.dvdid.xml" : "A\nB_1A.dvdid.xml";
    cases.push_back({"CarriageReturnLineFeedInCdataIsALineFeed", cdataTitle("A\r\nB"), lineFeedName,
                     lineFeedName, "<Name>A\nB</Name>\r\n  <ID>01234567|89ABCDEF</ID>"});
    cases.push_back({"LoneCarriageReturnInCdataIsALineFeed", cdataTitle("A\rB"), lineFeedName, lineFeedName,
                     "<Name>A\nB</Name>"});
    const ConvertedCase everywhere[] = {
        ConvertedCase{"IdentifierOfSixteenCharactersWithALineBreak", cdataIdentifier("0123456\r\n89ABCDEF"),
                      "T_1A.dvdid.xml", "T_1A.dvdid.xml", "<ID>0123456\n|89ABCDEF</ID>"},
        ConvertedCase{"IdentifierOfFifteenCharactersWithALineBreak", cdataIdentifier("012345\r\n89ABCDEF"),
                      "", "", ""},
        ConvertedCase{"CommentOverTenMillionCharacters",
                      "<Collection><!--" + kTenMillion + "--><DVD><Title>T</Title>" + kDisc +
                          "</DVD></Collection>",
                      "T_1A.dvdid.xml", "T_1A.dvdid.xml", "<Name>T</Name>"}};
    cases.insert(cases.end(), std::begin(everywhere), std::end(everywhere));
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, XmlRulesConvert, ::testing::ValuesIn(convertedCases()),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace tarnwick::test
