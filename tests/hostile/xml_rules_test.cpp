// Collection files on the edges of the XML 1.0 rules and beyond, each read as those rules say: refused
// with "Invalid collection file!" and the true reason before any disc-ID file is written, or converted
// with the characters that the rules give. Every disc-ID file written is read back strictly.

#include "tests/support/conversion_fixture.h"
#include "tests/support/strict_xml.h"

#include <random>
#include <string>
#include <vector>

namespace tarnwick::test {
namespace {

using Texts = std::vector<std::string>;

// A disc with side A only, whose 16 characters a converted file shows in two halves, as
// 01234567|89ABCDEF. It holds no line break, so putting it in a title does not shift the line
// numbers that the cases expect.
const std::string kDisc = "<Discs><Disc><DiscIDSideA>0123456789ABCDEF</DiscIDSideA></Disc></Discs>";

std::string cdataTitle(const std::string& bytes)
{
    return "<Collection><DVD><Title><![CDATA[" + bytes + "]]></Title>" + kDisc + "</DVD></Collection>";
}

// The same for an identifier, in a title named T. The conversion goes by the number of characters
// in the identifier after XML has read it, so `bytes` decides whether the disc gets a file at all.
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
    // The byte-order mark of little-endian UTF-16. A caller that joins two results takes these two
    // bytes off the second with substr(2), since a second mark would otherwise stand as a
    // character in the middle of the text.
    std::string out = "\xFF\xFE";
    for (const char c : ascii) {
        // The low byte comes first: "<" (0x3C) becomes 3C 00.
        out += c;
        out += '\0';
    }
    return out;
}

std::string manyTitles(int count)
{
    std::string body;
    // No line breaks between the titles, unlike in manyTitlesWith, so any number of them stays on
    // the line where the caller puts them.
    for (int i = 1; i <= count; ++i)
        body += "<DVD><Title>T" + std::to_string(i) + "</Title>" + kDisc + "</DVD>";
    return body;
}

// A collection cut short after `titles`: its end tag is missing too.
std::string cutShort(const std::string& titles)
{
    // Only the final "</Collection>", 13 characters, goes; whatever `titles` leaves open stays
    // open up to the last byte. The missing end tag is what makes the expected reason "cut short".
    // With the end tag still in the file, as in neverClosed, the reason is "never closed" instead.
    const std::string whole = collectionOf(titles);
    return whole.substr(0, whole.size() - std::string("</Collection>").size());
}

// A real export's shape around a section that opens on line 2 and is never closed: 600 more lines
// follow it, and the document element's end tag.
std::string neverClosed(const std::string& opening)
{
    std::string xml = "<Collection>\n<DVD><Title>" + opening + "X</Title>" + kDisc + "</DVD>\n";
    for (int i = 0; i < 600; ++i)
        xml += "<DVD><Title>T" + std::to_string(i) + "</Title>" + kDisc + "</DVD>\n";
    return xml + "</Collection>\n";
}

// "]]>" in character data, placed so that the 256 KiB mark of the file falls between its characters.
std::string sequenceAcrossTheQuarterMebibyte(std::size_t offsetInSequence)
{
    const std::string start = "<Collection><DVD><Title>";
    // Counts the bytes before the first "]" so that `offsetInSequence` bytes of "]]>" lie before
    // the mark. The start has 24 bytes, so an offset of 1 gives 262144 - 24 - 1 = 262119 fillers:
    // the first bracket is byte 262143, the last of the first 256 KiB, and the second bracket
    // opens the next. A change to `start` is taken into account, but a declaration or byte-order
    // mark put before the result would move the sequence off the mark.
    const std::size_t filler = 256 * 1024 - start.size() - offsetInSequence;
    return start + std::string(filler, 'x') + "]]>" + "</Title>" + kDisc + "</DVD></Collection>";
}

// Nested entities that grow tenfold with each level: lol0 is "lol", lol1 is ten of those, and lol9
// in the title would expand to 1,000,000,000 times "lol", or 3,000,000,000 characters. The case
// expects a refusal because entities are declared, not because a size limit is reached.
std::string billionLaughs()
{
    std::string doctype = "<!DOCTYPE Collection [<!ENTITY lol0 \"lol\">";
    for (int level = 1; level <= 9; ++level) {
        doctype += "<!ENTITY lol" + std::to_string(level) + " \"";
        // Ten references to the level below, so each entity refers only to one that is declared
        // before it.
        for (int i = 0; i < 10; ++i)
            doctype += "&lol" + std::to_string(level - 1) + ";";
        doctype += "\">";
    }
    return "<?xml version=\"1.0\"?>" + doctype + "]><Collection>" + titleOf("&lol9;", discOf(kIdA)) +
           "</Collection>";
}

// The seed is fixed and the standard prescribes the sequence of std::mt19937, so every run and
// platform gets the same bytes, and a failure can be repeated. A shorter result is the beginning
// of a longer one.
std::string garbage(std::size_t size)
{
    std::mt19937 random(20260101);
    std::string bytes(size, '\0');
    // Keeps the low eight bits of each number, so any byte value can occur, NUL and those above
    // 0x7F included.
    for (auto& byte : bytes)
        byte = static_cast<char>(random() & 0xFFU);
    return bytes;
}

// Without a byte-order mark.
std::string utf16(const std::string& ascii, bool bigEndian)
{
    // The zero byte goes before the character for big-endian and after it for little-endian: "<"
    // becomes 00 3C or 3C 00. Every input byte becomes a character of its own, so the two UTF-8
    // bytes of the title in kCollection come out as two characters; the cases that do this are
    // refused for their encoding, whatever the title says.
    std::string out;
    for (const char c : ascii) {
        out += bigEndian ? '\0' : c;
        out += bigEndian ? c : '\0';
    }
    return out;
}

std::string utf32be(const std::string& ascii)
{
    std::string out;
    for (const char c : ascii) {
        // Three zero bytes, then the character: "<" becomes 00 00 00 3C. No mark is written, so
        // the case that wants one puts 00 00 FE FF in front itself.
        out.append(3, '\0');
        out += c;
    }
    return out;
}

std::string declaring(const std::string& encoding, const std::string& rest)
{
    return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>" + rest;
}

// A collection whose titles nest `levels` elements deep, the document element counting as one.
std::string nestedLevels(int levels)
{
    std::string open;
    std::string close;
    // Starts at 4 because Collection, DVD and Title are the first three levels. For 256 levels
    // that makes 253 nested elements, the deepest file that converts; for 257 it makes 254, and
    // the file is refused. The text "T" stands before them, so the title is still T. The
    // identifier in kDisc is five levels deep and does not set the depth in either case.
    for (int level = 4; level <= levels; ++level) {
        open += "<a>";
        close += "</a>";
    }
    return "<Collection><DVD><Title>T" + open + close + "</Title>" + kDisc + "</DVD></Collection>";
}

// A collection that the run must refuse, with the part of the reason that shows why.
struct RefusedCase
{
    // Becomes the last part of the test's name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char* name;
    std::string bytes;
    // Looked for anywhere in the detail line. Where it is only "line", the case asks that a line
    // be named and leaves the rest of the wording open.
    std::string reason;
};

// GoogleTest finds this overload by the type's namespace. Without it a failure would show the raw
// bytes of the structure instead of the case's name.
void PrintTo(const RefusedCase& c, std::ostream* out)
{
    *out << c.name;
}

// WithParamInterface adds GetParam() to a fixture that is a test class already; TestWithParam
// would bring in a second ::testing::Test base.
class RefusedCollection : public ConversionFixture, public ::testing::WithParamInterface<RefusedCase>
{};

// The complete first title must not be converted either: a file is read to its end before anything
// is written, so a broken file never leaves a half-done export behind.
TEST_P(RefusedCollection, IsRefusedWithItsReasonBeforeAnyFileIsWritten)
{
    writeCollectionFile(GetParam().bytes);
    EXPECT_EQ(run(), RunEnd::Refused);
    EXPECT_EQ(window.messages, Texts{messages::kInvalidCollection});
    // ASSERT and not EXPECT, because the lines below read details[0], which does not exist when
    // the list is empty.
    ASSERT_EQ(window.details.size(), 1U);
    // rfind with position 0 can match only at the very start, so this checks that the detail
    // begins with the quoted path of the collection file, followed by a colon and a blank.
    EXPECT_EQ(window.details[0].rfind(text::quoted(window.profilerXml) + ": ", 0), 0U) << window.details[0];
    EXPECT_NE(window.details[0].find(GetParam().reason), std::string::npos) << window.details[0];
    // The caption of the loading step still stands: the run ended before it moved on to a later
    // one.
    EXPECT_EQ(window.caption, messages::kLoading);
    EXPECT_EQ(exported(), "");
}

// One character over the limit of 10,000,000 that the cases below name. The parentheses matter:
// braces would select the constructor that takes a list of characters.
const std::string kTenMillion(10'000'001, 'c');
const std::string kCompleteTitle = titleOf("Complete", discOf(kIdA, kIdB));
// Has no declaration of its own, so that declaring() can put any encoding in front of it. C3 A9 is
// "é" in UTF-8 and two other characters in windows-1252.
const std::string kCollection = "<Collection>" + titleOf("Caf\xC3\xA9", discOf(kIdA)) + "</Collection>";

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedCollection,
    ::testing::Values(
        RefusedCase{"TruncatedInATitle", collectionOf(kCompleteTitle + "<DVD><Title>Half a ti"), "line"},
        RefusedCase{"TruncatedInAnIdentifier",
                    collectionOf(kCompleteTitle).substr(0, collectionOf(kCompleteTitle).find("90EAD")),
                    "line"},
        RefusedCase{"TruncatedInACdataSection", cutShort(kCompleteTitle + "<DVD><Title><![CDATA[Half"),
                    "line 3: the file ends inside a CDATA section: it has been cut short"},
        RefusedCase{"TruncatedInAComment", cutShort(kCompleteTitle + "<!-- half"),
                    "line 3: the file ends inside a comment: it has been cut short"},
        RefusedCase{
            "TruncatedInACdataSectionOpenedLinesBefore",
            cutShort(kCompleteTitle + "<DVD><Title><![CDATA[Half\nof a\ntitle"),
            "line 5: the file ends inside a CDATA section that starts on line 3: it has been cut short"},
        // A section that swallows the rest of the file, the end tag of the document element included.
        RefusedCase{"CdataSectionNeverClosed", neverClosed("<![CDATA["),
                    "line 2: a CDATA section that starts here is never closed"},
        RefusedCase{"CommentNeverClosed", neverClosed("<!--"),
                    "line 2: a comment that starts here is never closed"},
        RefusedCase{"ProcessingInstructionNeverClosed", neverClosed("<?pi "),
                    "line 2: a processing instruction that starts here is never closed"},
        RefusedCase{"CdataSectionNeverClosedInUtf16", utf16le(neverClosed("<![CDATA[")),
                    "line 2: a CDATA section that starts here is never closed"},
        RefusedCase{
            "CdataSectionNeverClosedAfterACommentThatHoldsAnOpening",
            "<Collection>\n<!-- <![CDATA[ -->\n<?pi <![CDATA[ ?><DVD a=\"]]>\"><Title><![CDATA[X</Title>"
            "</DVD>\n</Collection>\n",
            "line 3: a CDATA section that starts here is never closed"},
        RefusedCase{"Empty", "", "The file is empty"},
        RefusedCase{"OnlyADeclaration", "<?xml version=\"1.0\"?>",
                    "line 1: the document ends before its first element"},
        RefusedCase{"BinaryGarbage", garbage(64 * 1024), "The file holds no XML"},
        // Markup after a stray character is XML all the same: the reason names the character.
        RefusedCase{"StrayCharacterBeforeTheDocumentElement",
                    "x<Collection>" + kCompleteTitle + "</Collection>",
                    "line 1: the file holds \"x\" before its first element, where XML allows no text"},
        RefusedCase{"StrayWordAfterTheDeclaration",
                    "<?xml version=\"1.0\"?>\n\nexport <Collection>" + kCompleteTitle + "</Collection>",
                    "line 3: the file holds \"export\" before its first element, where XML allows no text"},
        RefusedCase{"StrayNonAsciiTextBeforeTheDocumentElement",
                    "\n\xC3\xA9t\xC3\xA9<Collection>" + kCompleteTitle + "</Collection>",
                    "line 2: the file holds text before its first element, where XML allows no text"},
        RefusedCase{"WrongDocumentElement", "<?xml version=\"1.0\"?>\n\n<Titles><DVD/></Titles>",
                    "line 3: the document element is \"Titles\", not Collection"},
        RefusedCase{"LowerCaseDocumentElement", "\n<collection><DVD/></collection>",
                    "line 2: the document element is \"collection\", not Collection"},
        // An export's elements are in no namespace, Collection and DVD alike.
        RefusedCase{
            "DocumentElementInADefaultNamespace",
            "<Collection xmlns=\"urn:x\">" + kCompleteTitle + "</Collection>",
            "line 1: the document element is \"Collection\" in the namespace \"urn:x\", not Collection"},
        RefusedCase{
            "PrefixedDocumentElement", "<x:Collection xmlns:x=\"urn:x\"/>",
            "line 1: the document element is \"x:Collection\" in the namespace \"urn:x\", not Collection"},
        RefusedCase{"DeclarationOverTheLimit",
                    "<?xml version=\"1.0\"" + std::string(1024 * 1024, ' ') + "encoding=\"windows-1252\"?>" +
                        "<Collection>" + titleOf("Caf\xE9", discOf(kIdA)) + "</Collection>",
                    "line 1: the XML declaration is longer than 1 MiB, which this program does not read"},
        RefusedCase{"GarbageAfterTheRoot", "<Collection>" + garbage(4096), "line"},
        RefusedCase{"LoneContinuationByte", collectionOf(titleOf("Caf\x80", discOf(kIdA))),
                    "line 3: the bytes there are not valid UTF-8 (0x80)"},
        RefusedCase{"OverlongSlash", collectionOf(titleOf("..\xC0\xAF..", discOf(kIdA))),
                    "line 3: the bytes there are not valid UTF-8 (0xC0 0xAF)"},
        RefusedCase{"EncodedSurrogate", collectionOf(titleOf("A\xED\xA0\x80", discOf(kIdA))),
                    "line 3: the bytes there are not valid UTF-8 (0xED 0xA0 0x80)"},
        RefusedCase{"LastEncodedSurrogate", collectionOf(titleOf("A\xED\xBF\xBF", discOf(kIdA))),
                    "line 3: the bytes there are not valid UTF-8 (0xED 0xBF 0xBF)"},
        RefusedCase{"LastEncodedSurrogateInCdata", cdataTitle("A\xED\xBF\xBF"),
                    "line 1: the bytes there are not valid UTF-8 (0xED 0xBF 0xBF)"},
        RefusedCase{"SequenceCutShort", collectionOf(titleOf("A\xE2\x82", discOf(kIdA))),
                    "line 3: the bytes there are not valid UTF-8 (0xE2 0x82)"},
        RefusedCase{"EndInsideAUtf8Sequence", "<Collection>\n" + kCompleteTitle + "<DVD><Title>A\xE2\x82",
                    "line 2: the file ends inside a UTF-8 sequence (0xE2 0x82): it has been cut short"},
        RefusedCase{"ControlCharacterReference", collectionOf(titleOf("A&#1;B", discOf(kIdA))), "line"},
        RefusedCase{"ExternalFileEntity",
                    "<!DOCTYPE Collection [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><Collection>" +
                        titleOf("&x;", discOf(kIdA)) + "</Collection>",
                    "line 1: the file declares entities, which a collection export never does"},
        RefusedCase{"EntityDeclaredOnALaterLine",
                    "<?xml version=\"1.0\"?>\n<!DOCTYPE Collection [\n<!ENTITY x \"Text\">]>\n<Collection/>",
                    "line 3: the file declares entities, which a collection export never does"},
        // Entities that no declaration in the file gives: refused with the same kind of reason, never
        // read as no text.
        RefusedCase{
            "UndeclaredParameterEntity",
            "<?xml version=\"1.0\"?>\n<!DOCTYPE Collection [%pe;]>\n<Collection>" + kCompleteTitle +
                "</Collection>",
            "line 2: the file refers to the entity \"%pe;\", which is none of XML's own (&amp; &lt; &gt; "
            "&quot; &apos;): a collection export never uses another"},
        RefusedCase{
            "EntityOfAnExternalDocumentType",
            "<?xml version=\"1.0\"?>\n<!DOCTYPE Collection SYSTEM \"collection.dtd\">\n<Collection>\n" +
                titleOf("A&e;B", discOf(kIdA)) + "</Collection>",
            "line 4: the file refers to the entity \"&e;\", which is none of XML's own"},
        RefusedCase{"EntityOfHtmlInATitle", collectionOf(titleOf("A&nbsp;B", discOf(kIdA))),
                    "line 3: the file refers to the entity \"&nbsp;\", which is none of XML's own"},
        RefusedCase{"UndeclaredEntityInAnAttribute",
                    "<Collection>\n<DVD Kind=\"&kind;\"><Title>T</Title></DVD></Collection>",
                    "line 2: the file refers to the entity \"&kind;\""},
        RefusedCase{"InternalEntity",
                    "<!DOCTYPE Collection [<!ENTITY x \"Text\">]><Collection>" +
                        titleOf("&x;", discOf(kIdA)) + "</Collection>",
                    "line 1: the file declares entities, which a collection export never does"},
        RefusedCase{"ParameterEntity",
                    "<!DOCTYPE Collection [<!ENTITY % p SYSTEM \"file:///etc/passwd\"> %p;]><Collection/>",
                    "declares entities"},
        RefusedCase{
            "UnparsedEntity",
            "<!DOCTYPE Collection [<!NOTATION n SYSTEM \"n\"><!ENTITY u SYSTEM \"file:///etc/passwd\" "
            "NDATA n>]><Collection/>",
            "declares entities"},
        RefusedCase{"BillionLaughs", billionLaughs(), "declares entities"},
        RefusedCase{"OverlongTwoBytesInCdata", cdataTitle("\xC1\x99"), "not valid UTF-8 (0xC1 0x99"},
        RefusedCase{"OverlongThreeBytesInCdata", cdataTitle("\xE0\x80\xAF"),
                    "not valid UTF-8 (0xE0 0x80 0xAF"},
        RefusedCase{"OverlongLessThanInCdata", cdataTitle("\xC0\xBC"), "not valid UTF-8 (0xC0 0xBC"},
        RefusedCase{"OverlongFourBytesInCdata", cdataTitle("\xF0\x80\x80\xAF"), "not valid UTF-8 (0xF0 0x80"},
        RefusedCase{"OverlongInAnIdentifierCdata", cdataIdentifier("0123456789ABCDE\xC1\x99"),
                    "not valid UTF-8"},
        // Only the bytes of the broken sequence are named, not the sound ones after it.
        RefusedCase{"OverlongBeforeBrackets", cdataTitle("\xC1\x99]]"),
                    "line 1: the bytes there are not valid UTF-8 (0xC1 0x99)"},
        RefusedCase{"ControlCharacterInCdata", cdataTitle("x\x01y"),
                    "line 1: the control character U+0001 is not allowed in XML"},
        RefusedCase{"FormFeedInCdata", cdataTitle("x\x0Cy"),
                    "line 1: the control character U+000C is not allowed in XML"},
        RefusedCase{"NonCharacterInText", cdataTitle("x\xEF\xBF\xBFy"),
                    "line 1: the character U+FFFF is not allowed in XML"},
        RefusedCase{"NulBetweenElements",
                    std::string("<Collection>\n") + kCompleteTitle + std::string("\0", 1) + kCompleteTitle +
                        "</Collection>",
                    "line 2: a NUL character (U+0000) is not allowed in XML"},
        RefusedCase{"NulAfterTheDocument", kCollection + std::string("\n\0junk<<<&&&", 12),
                    "line 2: a NUL character (U+0000) is not allowed in XML"},
        RefusedCase{"NulsAfterTheDocument", kCollection + "\n" + std::string(300, '\0'),
                    "line 2: a NUL character (U+0000) is not allowed in XML"},
        RefusedCase{"NulInUtf16",
                    utf16le("<Collection>\n") + std::string(2, '\0') + utf16le("</Collection>").substr(2),
                    "line 2: a NUL character (U+0000) is not allowed in XML"},
        // The first problem in the file is named, whether the parser or the reader finds it.
        RefusedCase{"TagMismatchOnALineBeforeAControlCharacter",
                    "<Collection>\n<DVD><Title>A</Titl>\n\x01</DVD></Collection>",
                    "line 2: Opening and ending tag mismatch: Title line 2 and Titl"},
        RefusedCase{"TagMismatchBeforeAControlCharacterOnItsLine",
                    "<Collection>\r<DVD><Title>A</Titl>\r\x01</DVD></Collection>",
                    "line 1: Opening and ending tag mismatch: Title line 1 and Titl"},
        RefusedCase{
            "ByteAboveAsciiInAnAsciiFile",
            declaring("US-ASCII", "\n<Collection>" + titleOf("Caf\xE9", discOf(kIdA)) + "</Collection>"),
            "line 2: the byte 0xE9 is no character of US-ASCII, the encoding that the XML declaration names"},
        RefusedCase{
            "Utf8ByteOrderMarkAndAnotherDeclaredEncoding",
            "\xEF\xBB\xBF" + declaring("windows-1252", kCollection),
            "the file starts with the byte-order mark of UTF-8, but its XML declaration names the encoding "
            "\"windows-1252\" (an editor has probably saved it again as UTF-8): change the declaration to "
            "encoding=\"UTF-8\""},
        RefusedCase{"Utf8ByteOrderMarkAndUtf16Declared", "\xEF\xBB\xBF" + declaring("UTF-16LE", kCollection),
                    "byte-order mark of UTF-8, but its XML declaration names the encoding \"UTF-16LE\""},
        RefusedCase{
            "Ucs2DeclaredInASingleByteFile", declaring("UCS-2", kCollection),
            "line 1: the XML declaration names the encoding \"UCS-2\", but the file's bytes are not UTF-16"},
        RefusedCase{
            "Utf32DeclaredInASingleByteFile", declaring("UTF-32", kCollection),
            "line 1: the XML declaration names the encoding \"UTF-32\", but the file's bytes are not UTF-32"},
        RefusedCase{"Ucs4DeclaredInASingleByteFile", declaring("ISO-10646-UCS-4", kCollection),
                    "names the encoding \"ISO-10646-UCS-4\", but the file's bytes are not UTF-32"},
        RefusedCase{"OutputOnlyEncodingDeclared", declaring("HTML", kCollection),
                    "line 1: the XML declaration names the encoding \"HTML\", which no file can be read in"},
        RefusedCase{"Utf32WithByteOrderMark", std::string("\x00\x00\xFE\xFF", 4) + utf32be(kCollection),
                    "line 1: the file is encoded in UTF-32, which this program does not read"},
        RefusedCase{"Utf32DeclaredInUtf32", utf32be(declaring("UTF-32", kCollection)),
                    "line 1: the file is encoded in UTF-32, which this program does not read"},
        RefusedCase{
            "Utf16LittleEndianDeclaredBigEndian", utf16(declaring("UTF-16BE", kCollection), false),
            "line 1: the file's bytes are UTF-16LE, but its XML declaration names the encoding \"UTF-16BE\""},
        RefusedCase{"Utf16WithByteOrderMarkDeclaredUtf8", utf16le(declaring("UTF-8", kCollection)),
                    "the file's bytes are UTF-16LE by its byte-order mark, but its XML declaration names the "
                    "encoding \"UTF-8\""},
        RefusedCase{
            "Utf16WithNeitherMarkNorDeclaration", utf16(kCollection, false),
            "line 1: the file seems to be in UTF-16 (little-endian) but has neither a byte-order mark nor "
            "an XML declaration that names its encoding"},
        // Every encoding names the line of a bad byte and the byte, also where the parser's decoder
        // would meet it a read or more ahead of the parse.
        RefusedCase{"UndefinedWindows1250ByteHalfWay", manyTitlesWith("windows-1250", "\x81"),
                    "line 2003: the bytes there are not valid windows-1250 (0x81)"},
        RefusedCase{"BadShiftJisByteHalfWay", manyTitlesWith("Shift_JIS", "\x81\x20"),
                    "line 2003: the bytes there are not valid Shift_JIS (0x81 0x20)"},
        RefusedCase{"UndefinedIso8859_6ByteHalfWay", manyTitlesWith("ISO-8859-6", "\xA1"),
                    "line 2003: the bytes there are not valid ISO-8859-6 (0xA1)"},
        RefusedCase{"UndefinedIso8859_7ByteHalfWay", manyTitlesWith("ISO-8859-7", "\xD2"),
                    "line 2003: the bytes there are not valid ISO-8859-7 (0xD2)"},
        RefusedCase{"BadEucJpBytesHalfWay", manyTitlesWith("EUC-JP", "\xA4\x30"),
                    "line 2003: the bytes there are not valid EUC-JP (0xA4 0x30)"},
        RefusedCase{"BadGb2312ByteHalfWay", manyTitlesWith("GB2312", "\x81\x40"),
                    "line 2003: the bytes there are not valid GB2312 (0x81)"},
        RefusedCase{"ControlCharacterInAShiftJisFileHalfWay", manyTitlesWith("Shift_JIS", "\x90\xE7\x01"),
                    "line 2003: the control character U+0001 is not allowed in XML"},
        RefusedCase{"ShiftJisCutShortInACharacter",
                    declaring("Shift_JIS", "\n<Collection>\n" + kCompleteTitle + "\n<DVD><Title>\x90"),
                    "line 4: the file ends inside a Shift_JIS sequence (0x90): it has been cut short"},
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
        RefusedCase{"NestedOneLevelTooDeep", nestedLevels(257),
                    "elements nested more than 256 levels deep at line 1"},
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

// A collection that the run must read to its end, with the results that the XML rules lead to. A
// finished run need not write anything: a file whose only disc has no usable identifier ends the
// same way.
struct ConvertedCase
{
    const char* name;
    std::string bytes;
    // The files written, as listFolder gives them, and the content of the first.
    std::string files;
    // Empty when no file is expected; the test then stops after the list of files.
    std::string firstFileName;
    // Compared byte for byte with a part of the file, so line ends and indentation count where a
    // case includes them.
    std::string nameAndId;
};

// Does for this type what the overload above does for RefusedCase.
void PrintTo(const ConvertedCase& c, std::ostream* out)
{
    *out << c.name;
}

// A fixture of its own, since a parameterized suite has one parameter type.
class XmlRulesConvert : public ConversionFixture, public ::testing::WithParamInterface<ConvertedCase>
{};

// Checks the list of files before the content, so that a missing or additional file shows up even
// where the first one is right. The details are printed if the run does not finish, because they
// hold the reason for a refusal.
TEST_P(XmlRulesConvert, TheTextsAsTheRulesGiveThem)
{
    writeCollectionFile(GetParam().bytes);
    EXPECT_EQ(run(), RunEnd::Finished) << ::testing::PrintToString(window.details);
    EXPECT_EQ(exported(), GetParam().files);
    EXPECT_EQ(problemsOfDiscIdFiles(exportFolder), "");
    if (GetParam().firstFileName.empty())
        return;
    // The name goes through text::toPath because one case has UTF-8 characters beyond ASCII in it,
    // and on Windows a path made directly from a narrow string would be read in the system's code
    // page.
    const auto content = readFile(exportFolder / text::toPath(GetParam().firstFileName));
    EXPECT_NE(content.find(GetParam().nameAndId), std::string::npos) << content;
}

// A function and not a plain list of values, because the file name expected in the first two cases
// depends on the platform.
std::vector<ConvertedCase> convertedCases()
{
    std::vector<ConvertedCase> cases;
    // Windows takes no line feed in a file name: there it becomes a blank in the name, not in the file.
    const char* lineFeedName = text::kFolderSeparator == '\\' ? "A B_1A.dvdid.xml" : "A\nB_1A.dvdid.xml";
    // XML turns CR LF into a single line feed before the text is used, inside CDATA too. The name
    // therefore holds "\n" alone, while the written file's own lines end in "\r\n"; the expected
    // text covers both.
    cases.push_back({"CarriageReturnLineFeedInCdataIsALineFeed", cdataTitle("A\r\nB"), lineFeedName,
                     lineFeedName, "<Name>A\nB</Name>\r\n  <ID>01234567|89ABCDEF</ID>"});
    // A carriage return without a line feed is read as a line feed as well, so the result has the
    // same name as above.
    cases.push_back({"LoneCarriageReturnInCdataIsALineFeed", cdataTitle("A\rB"), lineFeedName, lineFeedName,
                     "<Name>A\nB</Name>"});
    // Cases with the same result on every platform. Identifiers are counted after line ends are
    // normalized: "0123456\r\n89ABCDEF" is 17 bytes but 7 + 1 + 8 = 16 characters and converts,
    // while "012345\r\n89ABCDEF" is 16 bytes but 15 characters and gives no file. In the
    // windows-1252 case the byte C9 is the sixteenth character, "É", and is written as C3 89,
    // which shows that the encoding was found after 70,000 blanks. The neighbours of the
    // surrogates are U+D7FF and U+E000. The long comment converts although its text is one
    // character over the limit for a CDATA section.
    const ConvertedCase everywhere[] = {
        ConvertedCase{"IdentifierOfSixteenCharactersWithALineBreak", cdataIdentifier("0123456\r\n89ABCDEF"),
                      "T_1A.dvdid.xml", "T_1A.dvdid.xml", "<ID>0123456\n|89ABCDEF</ID>"},
        ConvertedCase{"IdentifierOfFifteenCharactersWithALineBreak", cdataIdentifier("012345\r\n89ABCDEF"),
                      "", "", ""},
        // The characters right below and above the surrogates are characters like any other.
        ConvertedCase{"NeighboursOfTheSurrogates", cdataTitle("\xED\x9F\xBF\xEE\x80\x80"),
                      "\xED\x9F\xBF\xEE\x80\x80_1A.dvdid.xml", "\xED\x9F\xBF\xEE\x80\x80_1A.dvdid.xml",
                      "<Name>\xED\x9F\xBF\xEE\x80\x80</Name>"},
        ConvertedCase{"NestedAsDeepAsAllowed", nestedLevels(256), "T_1A.dvdid.xml", "T_1A.dvdid.xml",
                      "<Name>T</Name>"},
        ConvertedCase{"DeclarationLongerThan64KiB",
                      "<?xml version=\"1.0\"" + std::string(70'000, ' ') + "encoding=\"windows-1252\"?>" +
                          "<Collection><DVD><Title>T</Title><Discs><Disc><DiscIDSideA>0123456789ABCDE\xC9"
                          "</DiscIDSideA></Disc></Discs></DVD></Collection>",
                      "T_1A.dvdid.xml", "T_1A.dvdid.xml", "<ID>01234567|89ABCDE\xC3\x89</ID>"},
        // Elements in a namespace are another vocabulary's: a DVD there is no title.
        ConvertedCase{"TitlesInANamespaceAreNoTitles",
                      "<Collection><DVD xmlns=\"urn:x\"><Title>Default</Title>" + kDisc +
                          "</DVD><x:DVD xmlns:x=\"urn:x\"><Title>Prefixed</Title>" + kDisc +
                          "</x:DVD><DVD><Title>T</Title>" + kDisc + "</DVD></Collection>",
                      "T_1A.dvdid.xml", "T_1A.dvdid.xml", "<Name>T</Name>"},
        ConvertedCase{"CommentOverTenMillionCharacters",
                      "<Collection><!--" + kTenMillion + "--><DVD><Title>T</Title>" + kDisc +
                          "</DVD></Collection>",
                      "T_1A.dvdid.xml", "T_1A.dvdid.xml", "<Name>T</Name>"}};
    cases.insert(cases.end(), std::begin(everywhere), std::end(everywhere));
    return cases;
}

// The function given last turns each case's name into the end of its test name, in place of the
// index that GoogleTest would use.
INSTANTIATE_TEST_SUITE_P(Cases, XmlRulesConvert, ::testing::ValuesIn(convertedCases()),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace tarnwick::test
