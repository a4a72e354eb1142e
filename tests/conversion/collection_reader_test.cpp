/*
 * Pins down how an XML collection export becomes titles, discs and disc identifiers, and with
 * which words a bad file is refused. The tests build XML in strings or temporary files, hand it to
 * parseCollection or readCollectionFile, and compare the collection or the problem text.
 * Parameterised suites run over tables of cases, one of them generated so that critical bytes land
 * on the first read edges. Where a second opinion helps, the answer is held against the system's
 * own character table or against parseCollectionWithParser. Language and C locale belong to the
 * whole process, so tests that change them put them back.
 */
#include "conversion/checked_input.h"
#include "conversion/collection_reader.h"
#include "conversion/translation.h"
#include "tests/support/collection_text.h"
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include "conversion/windows_text.h"

#include <windows.h>
#else
#include "tests/support/locale.h"

#include <clocale>
#include <iconv.h>
#endif

namespace tarnwick {
namespace {

using namespace std::literals;
using test::collectionOf;
using test::discOf;
using test::kIdA;
using test::samplePath;
using test::TempFolder;
using test::titleOf;
using test::writeFile;

// For XML that must convert. A refusal is recorded as a test failure with the reason and the
// input, but the test goes on with an empty Collection. Callers therefore use titles.at(0), which
// throws on that empty result where an index would read out of bounds.
Collection parsed(const std::string& xml)
{
    auto result = parseCollection(xml);
    EXPECT_TRUE(result.collection) << result.problem << "\n" << xml;
    return result.collection ? std::move(*result.collection) : Collection{};
}

// One input with the model it must give. The body is just the inside of the document element; the
// test wraps it with collectionOf.
struct ModelCase
{
    const char* what;
    std::string body;
    test::ExpectedCollection expected;
};

void PrintTo(const ModelCase& c, std::ostream* out)
{
    *out << c.what;
}

// The fixture has no state of its own; it exists so that the cases below can be passed in as
// parameters.
class CollectionModel : public ::testing::TestWithParam<ModelCase>
{};

// Compares the whole collection at once, so a title, disc or side too many fails just as one too
// few does.
TEST_P(CollectionModel, TakesExactlyTheTitlesDiscsAndIdentifiers)
{
    EXPECT_EQ(parsed(collectionOf(GetParam().body)), GetParam().expected) << GetParam().what;
}

// The braces nest as collection, titles, then text and discs, and each disc is a pair of side A
// and side B. An absent side and an empty one both come out as "". A disc element without sides
// still counts: in the case with A and B the comment, text and CDATA give nothing, A gives {"",
// ""} and B gives {"", "b"}. Where an element is repeated the first one wins even when it is
// empty, so an empty DiscIDSideB followed by "late" stays "".
INSTANTIATE_TEST_SUITE_P(
    Cases, CollectionModel,
    ::testing::Values(
        ModelCase{"no titles", "", {}},
        ModelCase{
            "a title as exports write it",
            "<DVD><MediaTypes><DVD>True</DVD></MediaTypes><Title>First Blood</Title>"
            "<Discs><Disc><DiscIDSideA>3482D75624A7364D</DiscIDSideA><DiscIDSideB/></Disc>"
            "<Disc><DiscIDSideA>90EAD374D2D93874</DiscIDSideA><DiscIDSideB>884B6CA0CB68383E</DiscIDSideB>"
            "</Disc></Discs></DVD>",
            {{{"First Blood", {{"3482D75624A7364D", ""}, {"90EAD374D2D93874", "884B6CA0CB68383E"}}}}}},
        ModelCase{"missing Title and Discs", "<DVD/><DVD><Title>T</Title></DVD>", {{{"", {}}, {"T", {}}}}},
        ModelCase{
            "only elements are discs, whatever their name",
            "<DVD><Title>T</Title><Discs>text<!--c--><?pi x?><A/><![CDATA[x]]><B><DiscIDSideB>b</DiscIDSideB>"
            "</B></Discs></DVD>",
            {{{"T", {{"", ""}, {"", "b"}}}}}},
        ModelCase{"first Title, Discs and sides count",
                  "<DVD><Locks><Title>False</Title></Locks><Title>One</Title><Title>Two</Title>"
                  "<Discs><D><DiscIDSideA>a1</DiscIDSideA><DiscIDSideA>a2</DiscIDSideA></D></Discs>"
                  "<Discs><D><DiscIDSideA>later</DiscIDSideA></D></Discs></DVD>",
                  {{{"One", {{"a1", ""}}}}}},
        ModelCase{"a second Title is passed over",
                  "<DVD><Title>One</Title><Discs/><Title>Two</Title></DVD>",
                  {{{"One", {}}}}},
        ModelCase{"a second Discs is passed over",
                  "<DVD><Discs><D><DiscIDSideA>first</DiscIDSideA></D></Discs><Title>T</Title>"
                  "<Discs><D><DiscIDSideA>second</DiscIDSideA></D><D/></Discs></DVD>",
                  {{{"T", {{"first", ""}}}}}},
        ModelCase{"a second DiscIDSideA is passed over",
                  "<DVD><Discs><D><DiscIDSideA>a1</DiscIDSideA><DiscIDSideB>b1</DiscIDSideB>"
                  "<DiscIDSideA>a2</DiscIDSideA></D></Discs></DVD>",
                  {{{"", {{"a1", "b1"}}}}}},
        ModelCase{
            "a second DiscIDSideB is passed over",
            "<DVD><Discs><D><DiscIDSideB>b1</DiscIDSideB><DiscIDSideB>b2</DiscIDSideB>"
            "<DiscIDSideA>a1</DiscIDSideA></D><D><DiscIDSideB/><DiscIDSideB>late</DiscIDSideB></D></Discs>"
            "</DVD>",
            {{{"", {{"a1", "b1"}, {"", ""}}}}}},
        ModelCase{
            "text content: entities, references, CDATA, nested elements, trimmed ends",
            "<DVD><Title> \r\n\t Tom &amp; Jerry &#8211; <b>the <i>&lt;Movie&gt;</i></b><![CDATA[ & <more>]]>"
            "\t\r\n </Title><Discs><D><DiscIDSideA>\n  0123456789ABCDEF\n  </DiscIDSideA></D></Discs></DVD>",
            {{{"Tom & Jerry \xE2\x80\x93 the <Movie> & <more>", {{"0123456789ABCDEF", ""}}}}}},
        ModelCase{"comments and processing instructions inside texts",
                  "<DVD><Title>A<!-- hidden -->B<?pi ignored?>C</Title></DVD>",
                  {{{"ABC", {}}}}},
        ModelCase{"non-breaking space is no XML whitespace",
                  "<DVD><Title>\xC2\xA0X\xC2\xA0</Title></DVD>",
                  {{{"\xC2\xA0X\xC2\xA0", {}}}}},
        ModelCase{"DVD elements elsewhere are no titles",
                  "<Other><DVD><Title>Nested</Title></DVD></Other><DVD><Title>Real</Title>"
                  "<Extra><Discs><D><DiscIDSideA>0123456789ABCDEF</DiscIDSideA></D></Discs></Extra></DVD>",
                  {{{"Real", {}}}}},
        ModelCase{"sides deeper inside a disc are not the disc's",
                  "<DVD><Title>T</Title><Discs><D><X><DiscIDSideA>deep</DiscIDSideA></X></D></Discs></DVD>",
                  {{{"T", {{"", ""}}}}}},
        ModelCase{"names match exactly",
                  "<dvd><Title>lower</Title></dvd><DVD><title>x</title></DVD>",
                  {{{"", {}}}}},
        ModelCase{
            "elements in a namespace are not the export's",
            "<DVD xmlns=\"urn:x\"><Title>N</Title></DVD><n:DVD xmlns:n=\"urn:x\"/><DVD><Title "
            "xmlns=\"urn:x\">M</Title><Discs><D><DiscIDSideA xmlns=\"urn:x\">a</DiscIDSideA></D></Discs>"
            "</DVD>",
            {{{"", {{"", ""}}}}}}));

TEST(CollectionReader, DecodesEveryEncodingOfOneCollectionAlike)
{
    // Title "Café Müller – ’84 €" and a 16-character identifier, in four encodings.
    const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Collection><DVD><Title>Caf\xC3\xA9 "
                             "M\xC3\xBCller \xC2\xA9</Title><Discs><D><DiscIDSideA>\xC3\x80\xC3\x81\xC3\x82"
                             "3456789ABCDEF</DiscIDSideA></D></Discs></DVD></Collection>";
    // The literal has to break after \x82: a hex escape takes in every hex digit that follows, so
    // the 3456789ABCDEF of the identifier would otherwise become part of the escape.
    const test::ExpectedCollection expected{{{"Caf\xC3\xA9 M\xC3\xBC"
                                              "ller \xC2\xA9",
                                              {{"\xC3\x80\xC3\x81\xC3\x82"
                                                "3456789ABCDEF",
                                                ""}}}}};
    // One body serves several encoding names, because its accented characters have the same byte
    // in ISO-8859-1 and windows-1252. Those bytes are also the Unicode numbers of the characters,
    // which is what lets the UTF-16 version be made from the same text.
    const auto latin = [](const char* encoding) {
        return std::string("<?xml version=\"1.0\" encoding=\"") + encoding +
               "\"?><Collection><DVD><Title>Caf\xE9 M\xFCller \xA9</Title><Discs><D><DiscIDSideA>\xC0\xC1\xC2"
               "3456789ABCDEF</DiscIDSideA></D></Discs></DVD></Collection>";
    };
    // UTF-16 little endian with byte-order mark: every character here is below U+0100.
    std::string utf16 = "\xFF\xFE";
    const std::string plain = latin("UTF-16");
    // Little endian puts the low byte first and the high byte is zero below U+0100, so \xE9
    // becomes the two bytes E9 00.
    for (const char c : plain) {
        utf16 += c;
        utf16 += '\0';
    }
    const std::map<std::string, std::string> versions = {{"UTF-8", utf8},
                                                         {"ISO-8859-1", latin("ISO-8859-1")},
                                                         {"windows-1252", latin("windows-1252")},
                                                         {"UTF-16", utf16}};
    // The versions differ in bytes and declaration but share one expected value, so a failure
    // names the encoding that went astray.
    for (const auto& [name, bytes] : versions)
        EXPECT_EQ(parsed(bytes), expected) << name;
}

// Fixed answers for chosen bytes, under several spellings of the encoding name: a change of case
// or the short name cp1252 must lead to the same table.
TEST(CollectionReader, DecodesTheTypographicCharactersOfWindows1252)
{
    // One byte of the file and the UTF-8 that the title must hold for it.
    struct Case
    {
        const char* byte;
        const char* utf8;
    };
    const Case cases[] = {
        {"\x80", "\xE2\x82\xAC"}, {"\x85", "\xE2\x80\xA6"}, {"\x8C", "\xC5\x92"},
        {"\x92", "\xE2\x80\x99"}, {"\x93", "\xE2\x80\x9C"}, {"\x94", "\xE2\x80\x9D"},
        {"\x96", "\xE2\x80\x93"}, {"\x97", "\xE2\x80\x94"}, {"\x99", "\xE2\x84\xA2"},
        {"\x9F", "\xC5\xB8"},     {"\x81", "\xC2\x81"},     {"\xFF", "\xC3\xBF"},
    };
    for (const char* encoding : {"windows-1252", "WINDOWS-1252", "cp1252"}) {
        for (const auto& c : cases) {
            // The brackets keep the character away from the ends of the title, where blanks are
            // trimmed, and make a lost character show up as "[]".
            const auto xml = std::string("<?xml version=\"1.0\" encoding=\"") + encoding +
                             "\"?><Collection><DVD><Title>[" + c.byte + "]</Title></DVD></Collection>";
            EXPECT_EQ(parsed(xml).titles.at(0).text, std::string("[") + c.utf8 + "]")
                << encoding << " " << c.utf8;
        }
    }
}

// The system's own table of windows-1252 for one byte, as UTF-8; empty where it has no character.
#ifdef _WIN32
std::string windows1252ByTheSystem(unsigned char byte)
{
    // MultiByteToWideChar gets the length 1 explicitly, so the input needs no terminating zero and
    // none is converted.
    const char in[1] = {static_cast<char>(byte)};
    wchar_t out[2] = {};
    const int count = ::MultiByteToWideChar(1252, MB_ERR_INVALID_CHARS, in, 1, out, 2);
    // A count of 0 means that the conversion failed, here because MB_ERR_INVALID_CHARS refuses a
    // byte without a character. That is turned into the empty string which the caller understands
    // as undefined.
    return count <= 0 ? std::string()
                      : windows::fromWide(std::wstring_view(out, static_cast<std::size_t>(count)));
}
#else
std::string windows1252ByTheSystem(unsigned char byte)
{
    // iconv_open takes the target encoding first and the source second; swapped, the test would
    // compare against the wrong direction.
    const iconv_t converter = ::iconv_open("UTF-8", "WINDOWS-1252");
    // Failure is the value -1 and not a null pointer. The text returned is deliberately not empty:
    // an empty string would be taken for an undefined byte and replaced by a C1 control, whereas
    // this one matches no title and so fails the test.
    if (converter == reinterpret_cast<iconv_t>(-1))
        return "no converter";
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    // iconv moves the pointers and lowers the counts that it is given, so it works on copies and
    // the start of each buffer stays known.
    char* inPos = in;
    char* outPos = out;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    const auto converted = ::iconv(converter, &inPos, &inLeft, &outPos, &outLeft);
    ::iconv_close(converter);
    // What is left of the output tells how much was written. For 0x80 the three bytes E2 82 AC go
    // out, outLeft drops from 8 to 5, and the string takes 8 - 5 = 3 bytes.
    return converted == static_cast<std::size_t>(-1) ? std::string() : std::string(out, sizeof out - outLeft);
}
#endif

// Every byte from 0x80 to 0x9F, the range where windows-1252 differs from Latin-1, against a table that
// is not the decoder's own. The five bytes that windows-1252 leaves undefined become the C1 control of
// the same number, as web browsers read them, so no export with one of them is lost.
TEST(CollectionReader, DecodesEveryByteOfTheWindows1252RangeAsTheSystemTableDoes)
{
    // The counter is an unsigned and not a char, so that the message prints it as a hex number and
    // the comparison with 0x9F cannot be upset by a signed char.
    for (unsigned byte = 0x80; byte <= 0x9F; ++byte) {
        auto expected = windows1252ByTheSystem(static_cast<unsigned char>(byte));
        // U+0080 to U+009F are written in UTF-8 as C2 followed by a byte equal to the number
        // itself, so an undefined 0x81 is expected as C2 81.
        if (expected.empty())
            expected = {static_cast<char>(0xC2), static_cast<char>(byte)};
        const auto xml =
            std::string("<?xml version=\"1.0\" encoding=\"windows-1252\"?><Collection><DVD><Title>[") +
            static_cast<char>(byte) + "]</Title></DVD></Collection>";
        EXPECT_EQ(parsed(xml).titles.at(0).text, "[" + expected + "]") << "byte " << std::hex << byte;
    }
}

// The parser reads its input a few thousand bytes at a time and checks some sequences without asking
// for more. Each case puts a sequence at every offset around the first read edges, in each encoding
// family: where the edge falls must not change the answer.
struct ReadEdgeCase
{
    // Becomes part of the test's name, so it must be unique in the suite and hold just letters,
    // digits and underscores, or GoogleTest rejects it.
    std::string name;
    std::string bytes;
    // A part of the reason for a refused file; empty for a file that converts to one title of this
    // text with the identifier 0123456789ABCDEF.
    std::string reason;
    // Matches the title in kOneTitle, so cases built around that text need not set it. It is
    // looked at just for files that convert.
    std::string title = "T";
};

void PrintTo(const ReadEdgeCase& c, std::ostream* out)
{
    *out << c.name;
}

// A complete title with the text and identifier that the ReadEdges test expects by default;
// changing either here means changing the expectation there.
const std::string kOneTitle = "<DVD><Title>T</Title><Discs><D><DiscIDSideA>0123456789ABCDEF</DiscIDSideA></D>"
                              "</Discs></DVD>";

// Every encoding that the reader takes, on both builds: one character that is not ASCII, and a byte
// sequence that the encoding does not have, with the reason that names it.
struct EncodingCase
{
    // Goes into the XML declaration as it stands and, with its hyphens replaced, into the test
    // name.
    const char* declared;
    // A view with its own length, because UTF-16 sequences contain zero bytes at which a plain C
    // string would end. The same holds for the bad sequence.
    std::string_view character;
    const char* utf8;
    std::string_view bad; // empty where every byte is a character
    // The reason without its line number, which is put in front once the padding is known.
    const char* reason;
    bool utf16 = false; // little-endian with a byte-order mark; the rest single bytes over ASCII
};

// The UTF-16 character is a surrogate pair, D83D DE00 with the low byte first, so a read edge can
// fall between its halves. US-ASCII has nothing beyond ASCII and uses a plain A. A reason does not
// have to quote the whole bad sequence: for Big5 just the first of 0x81 0x40 is named, for GBK
// both bytes of 0xA1 0x40.
const EncodingCase kEncodings[] = {
    {"UTF-8", "\xE2\x82\xAC", "\xE2\x82\xAC", "\xC0\xAF", "the bytes there are not valid UTF-8 (0xC0 0xAF)"},
    {"UTF-16", "\x3D\xD8\x00\xDE"sv, "\xF0\x9F\x98\x80", "\x00\xDC"sv,
     "the file holds bytes that are not valid UTF-16 (0x00 0xDC: the second half of a pair without the "
     "first)",
     true},
    {"US-ASCII", "A", "A", "\x80",
     "the byte 0x80 is no character of US-ASCII, the encoding that the XML declaration names"},
    {"ISO-8859-1", "\xE9", "\xC3\xA9", "", ""},
    {"ISO-8859-2", "\xB3", "\xC5\x82", "", ""},
    {"ISO-8859-3", "\xB6", "\xC4\xA5", "\xA5", "the bytes there are not valid ISO-8859-3 (0xA5)"},
    {"ISO-8859-4", "\xE0", "\xC4\x81", "", ""},
    {"ISO-8859-5", "\xB6", "\xD0\x96", "", ""},
    {"ISO-8859-6", "\xD9", "\xD8\xB9", "\xA1", "the bytes there are not valid ISO-8859-6 (0xA1)"},
    {"ISO-8859-7", "\xE1", "\xCE\xB1", "\xAE", "the bytes there are not valid ISO-8859-7 (0xAE)"},
    {"ISO-8859-8", "\xE0", "\xD7\x90", "\xBF", "the bytes there are not valid ISO-8859-8 (0xBF)"},
    {"ISO-8859-9", "\xFE", "\xC5\x9F", "", ""},
    {"ISO-8859-10", "\xE0", "\xC4\x81", "", ""},
    {"ISO-8859-11", "\xA1", "\xE0\xB8\x81", "\xDB", "the bytes there are not valid ISO-8859-11 (0xDB)"},
    {"ISO-8859-13", "\xE0", "\xC4\x85", "", ""},
    {"ISO-8859-14", "\xF0", "\xC5\xB5", "", ""},
    {"ISO-8859-15", "\xA4", "\xE2\x82\xAC", "", ""},
    {"ISO-8859-16", "\xBA", "\xC8\x99", "", ""},
    {"windows-874", "\xA1", "\xE0\xB8\x81", "\xDB", "the bytes there are not valid windows-874 (0xDB)"},
    {"windows-1250", "\xB3", "\xC5\x82", "\x81", "the bytes there are not valid windows-1250 (0x81)"},
    {"windows-1251", "\xC6", "\xD0\x96", "\x98", "the bytes there are not valid windows-1251 (0x98)"},
    {"windows-1252", "\x80", "\xE2\x82\xAC", "", ""},
    {"windows-1253", "\xE1", "\xCE\xB1", "\xD2", "the bytes there are not valid windows-1253 (0xD2)"},
    {"windows-1254", "\xFE", "\xC5\x9F", "\x8E", "the bytes there are not valid windows-1254 (0x8E)"},
    {"windows-1255", "\xE0", "\xD7\x90", "\xD9", "the bytes there are not valid windows-1255 (0xD9)"},
    {"windows-1256", "\xDA", "\xD8\xB9", "", ""},
    {"windows-1257", "\xE0", "\xC4\x85", "\xA5", "the bytes there are not valid windows-1257 (0xA5)"},
    {"windows-1258", "\xE3", "\xC4\x83", "\x8A", "the bytes there are not valid windows-1258 (0x8A)"},
    {"KOI8-R", "\xF6", "\xD0\x96", "", ""},
    {"KOI8-U", "\xA7", "\xD1\x97", "", ""},
    {"Shift_JIS", "\x90\xE7", "\xE5\x8D\x83", "\x85\x40",
     "the bytes there are not valid Shift_JIS (0x85 0x40)"},
    {"CP932", "\x87\x40", "\xE2\x91\xA0", "\x85\x40", "the bytes there are not valid CP932 (0x85 0x40)"},
    {"EUC-JP", "\xA4\xC8", "\xE3\x81\xA8", "\xA4\x30", "the bytes there are not valid EUC-JP (0xA4 0x30)"},
    {"GB2312", "\xD4\xC6", "\xE4\xBA\x91", "\x81\x40", "the bytes there are not valid GB2312 (0x81)"},
    {"GBK", "\x81\x40", "\xE4\xB8\x82", "\xA1\x40", "the bytes there are not valid GBK (0xA1 0x40)"},
    {"Big5", "\xA4\x40", "\xE4\xB8\x80", "\x81\x40", "the bytes there are not valid Big5 (0x81)"},
    {"EUC-KR", "\xB0\xA1", "\xEA\xB0\x80", "\xA1\x41", "the bytes there are not valid EUC-KR (0xA1 0x41)"},
    {"CP949", "\x81\x41", "\xEA\xB0\x82", "\xC9\xA1", "the bytes there are not valid CP949 (0xC9)"},
};

// For each encoding and each of the first two read edges: its character across the edge, its bad
// bytes across it and a NUL at it, each on a line that the lines of the title before it push far on.
void addEveryEncodingAtTheMarks(std::vector<ReadEdgeCase>& cases)
{
    for (const auto& encoding : kEncodings) {
        // Bytes taken by one ASCII character. The multi-byte encodings other than UTF-16 count as
        // 1 too, since their ASCII part is single bytes.
        const std::size_t width = encoding.utf16 ? 2 : 1;
        // Turns the ASCII markup into the bytes of the file's encoding. The test sequences are not
        // passed through it, as the table already holds them encoded.
        const auto wide = [&](const std::string& ascii) {
            if (!encoding.utf16)
                return ascii;
            std::string out;
            for (const char c : ascii) {
                out += c;
                out += '\0';
            }
            return out;
        };
        std::string name = encoding.declared;
        // Hyphens are not allowed in GoogleTest names, so "ISO-8859-1" becomes "ISO_8859_1".
        std::replace(name.begin(), name.end(), '-', '_');
        const std::string start = (encoding.utf16 ? "\xFF\xFE" : "") +
                                  wide(std::string("<?xml version=\"1.0\" encoding=\"") + encoding.declared +
                                       "\"?>\n<Collection>\n\n<DVD><Title>");
        // The leading y puts an ordinary character after the sequence, so the sequence is never
        // the last thing in the title. The expected title ends in the same y.
        const std::string end =
            wide("y</Title><Discs><D><DiscIDSideA>0123456789ABCDEF</DiscIDSideA></D></Discs>"
                 "</DVD>\n</Collection>\n");
        for (const std::size_t mark : {4000U, 8000U}) {
            // Builds one case in which the sequence starts exactly at byte `at`. An empty reason
            // means that the file must convert, with the padding, the character and the y as its
            // title.
            const auto add = [&](const std::string& what, std::size_t at, const std::string& sequence,
                                 const std::string& reason, const std::string& utf8) {
                // Text with a line break now and then, up to `at` bytes into the file.
                std::string pad;
                int lines = 4;
                // Stops when one more character would pass `at`. In UTF-16 the start and `at` are
                // both even, so the padding ends exactly there and not one byte short.
                while (start.size() + (pad.size() + 1) * width <= at) {
                    // Every fiftieth character is a line break. The first one is an x, so trimming
                    // the title takes nothing from the padding.
                    pad += pad.size() % 50 == 49 ? '\n' : 'x';
                    lines += pad.back() == '\n' ? 1 : 0;
                }
                // Keeps the sequence off the very start of a line. The count goes back with the
                // break, so it still equals the line that the sequence is on. The padding cannot
                // be empty here, since the start is far shorter than either mark.
                if (pad.back() == '\n') {
                    pad.back() = 'x';
                    --lines;
                }
                const std::string full =
                    reason.empty() ? "" : "line " + std::to_string(lines) + ": " + reason;
                cases.push_back({name + "_" + what + std::to_string(mark), start + wide(pad) + sequence + end,
                                 full, pad + utf8 + "y"});
            };
            // Starting one width before the mark leaves the first unit on one side and the rest on
            // the other. A three-byte UTF-8 character at 3999 is cut after its first byte, and the
            // UTF-16 pair at 3998 between its halves. A single-byte character becomes the last one
            // before the edge.
            add("CharacterAcross", mark - width, std::string(encoding.character), "", encoding.utf8);
            if (!encoding.bad.empty())
                add("BadBytesAcross", mark - width, std::string(encoding.bad), encoding.reason, "");
            // In UTF-16 the character U+0000 is two zero bytes. The strings are built by count
            // because a literal "\0" would convert to an empty string.
            add("NulAt", mark, encoding.utf16 ? std::string(2, '\0') : std::string(1, '\0'),
                "a NUL character (U+0000) is not allowed in XML", "");
        }
    }
}

// Makes the cases in code, since the padding depends on the length of each declaration and on the
// offset wanted. It gathers two groups in one list: sequences at offsets around both edges, then
// each encoding at the edges themselves.
std::vector<ReadEdgeCase> readEdgeCases()
{
    struct Encoding
    {
        const char* name;
        const char* declared;
        std::size_t bytesPerCharacter;
    };
    const Encoding encodings[] = {
        {"Utf8", "UTF-8", 1}, {"Windows1252", "windows-1252", 1}, {"Utf16", "UTF-16", 2}};
    // Takes the whole file as ASCII and encodes it last, so the cases can be written once and
    // positions counted in characters.
    const auto encoded = [](const Encoding& encoding, const std::string& ascii) {
        if (encoding.bytesPerCharacter == 1)
            return ascii;
        std::string out = "\xFF\xFE";
        for (const char c : ascii) {
            out += c;
            out += '\0';
        }
        return out;
    };
    // `before` padded with `pad` so that `sequence` starts at character `at`.
    const auto placed = [](std::string before, char pad, std::size_t at, const std::string& sequence) {
        // `at` must not be smaller than the length of `before`: the subtraction is unsigned and
        // would wrap to a huge count. The first edge minus 6, even halved for UTF-16, is far
        // beyond the longest text used here.
        before.append(at - before.size(), pad);
        return before + sequence;
    };
    std::vector<ReadEdgeCase> cases;
    for (const auto& encoding : encodings) {
        const std::string declaration =
            std::string("<?xml version=\"1.0\" encoding=\"") + encoding.declared + "\"?>";
        for (const std::size_t edge : {4000U, 8000U}) {
            // Thirteen offsets around an edge for the single-byte encodings, seven for UTF-16,
            // where a step of 2 keeps to whole characters. For a three-byte sequence the edge of
            // 4000 falls after its second byte at offset 3998 and after its first at 3999.
            for (std::size_t offset = edge - 6; offset <= edge + 6; offset += encoding.bytesPerCharacter) {
                // In characters: a byte-order mark counts as one.
                const std::size_t at = offset / encoding.bytesPerCharacter - (encoding.bytesPerCharacter - 1);
                // The offset in the name keeps the cases apart, since the same kind of case is
                // added for each position.
                const auto add = [&](const char* what, const std::string& ascii, const char* reason) {
                    cases.push_back({std::string(encoding.name) + "_" + what + "_At" + std::to_string(offset),
                                     encoded(encoding, ascii), reason});
                };
                // XML forbids a bare "]]>" in text. A parser that looks ahead for it within its
                // buffer could miss it when the three characters arrive in two reads.
                add("CdataEndInText",
                    placed(declaration + "<Collection><DVD><Title>", 'x', at,
                           "]]>x</Title></DVD></Collection>"),
                    "']]>' not allowed in content");
                // Line breaks are allowed after the document element, so the padding itself is no
                // fault. The length 11 is given because the text begins with a zero byte. The junk
                // behind it would be a fault too, so the expected reason shows that the NUL is
                // found first.
                add("NulAfterTheDocument",
                    placed(declaration + "<Collection>" + kOneTitle + "</Collection>\n", '\n', at,
                           std::string("\0junk<<<&&&", 11)),
                    "a NUL character (U+0000) is not allowed in XML");
                const std::string encodingPart = std::string("encoding=\"") + encoding.declared + "\"";
                const std::string document = "<Collection>" + kOneTitle + "</Collection>";
                // Blanks are legal between the parts of an XML declaration, so this and the cases
                // after it push one part at a time to the edge. Each file is sound and must
                // convert; failing to find the encoding name there would be a wrong refusal or a
                // wrong decoding.
                add("VersionInTheDeclaration",
                    placed("<?xml", ' ', at, "version=\"1.0\" " + encodingPart + "?>" + document), "");
                add("EncodingInTheDeclaration",
                    placed("<?xml version=\"1.0\"", ' ', at, encodingPart + "?>" + document), "");
                add("StandaloneInTheDeclaration",
                    placed("<?xml version=\"1.0\" " + encodingPart, ' ', at,
                           "standalone=\"yes\"?>" + document),
                    "");
                add("EndOfTheDeclaration",
                    placed("<?xml version=\"1.0\" " + encodingPart, ' ', at, "?>" + document), "");
            }
        }
    }
    addEveryEncodingAtTheMarks(cases);
    return cases;
}

class ReadEdges : public ::testing::TestWithParam<ReadEdgeCase>
{};

// An empty reason chooses the branch for files that must convert. Otherwise the file must be
// refused, and the reason is searched for as a part of the problem, since some cases leave out the
// line number or the parser's lead-in.
TEST_P(ReadEdges, DoNotChangeTheAnswer)
{
    const auto result = parseCollection(GetParam().bytes);
    if (GetParam().reason.empty()) {
        ASSERT_TRUE(result.collection) << result.problem;
        EXPECT_EQ(*result.collection,
                  (test::ExpectedCollection{{{GetParam().title, {{"0123456789ABCDEF", ""}}}}}));
        return;
    }
    EXPECT_FALSE(result.collection);
    EXPECT_NE(result.problem.find(GetParam().reason), std::string::npos) << result.problem;
}

// The generated names make a single position easy to run or find, such as
// Utf8_CdataEndInText_At3999.
INSTANTIATE_TEST_SUITE_P(AroundTheFirstTwo, ReadEdges, ::testing::ValuesIn(readEdgeCases()),
                         [](const auto& testCase) { return testCase.param.name; });

// The reader's checked input, read in pieces of every small size: the pieces join to the file, none
// ends inside "]]>" when it could hold it, and a fault stops the bytes right before it.
TEST(CheckedInput, GivesEveryByteInPiecesThatNeverSplitACdataEnd)
{
    // A source in memory that fills each request as far as it can and returns 0 at the end. It
    // keeps its own copy of the bytes.
    class Bytes final : public ByteSource
    {
    public:
        explicit Bytes(std::string bytes) : bytes_(std::move(bytes)) {}
        int read(char* buffer, int size) override
        {
            // The position never passes the end, so the difference cannot wrap, and at the end it
            // gives a count of 0.
            const auto count = std::min(bytes_.size() - at_, static_cast<std::size_t>(size));
            bytes_.copy(buffer, count, at_);
            at_ += count;
            return static_cast<int>(count);
        }

    private:
        std::string bytes_;
        std::size_t at_ = 0;
    };
    // Runs of brackets of several lengths, complete and incomplete ends and brackets before a tag,
    // so that the many piece sizes cut the text at different points of "]]>".
    const std::string sound = "<Collection><DVD><Title>a]]]>b]]>]]]]>c]]>]>]]</Title></DVD></Collection>";
    // The bad character follows a run of brackets, which an input that guards "]]>" has reason to
    // hold back. They must still be handed out before the fault is reported.
    const std::string faulty = "<Collection>]]]" + std::string(1, '\x01') + ">";
    for (int size = 1; size <= 40; ++size) {
        for (const auto& file : {sound, faulty}) {
            SCOPED_TRACE("pieces of " + std::to_string(size) + " in " + file);
            // Reading uses up both the source and the input, so each size and file gets a fresh
            // pair.
            Bytes source(file);
            CheckedInput input(source);
            // Comes before the first read and gives an empty string when there is nothing to
            // object to.
            ASSERT_EQ(input.start(), "");
            std::string joined;
            std::vector<char> piece(static_cast<std::size_t>(size));
            int count = 0;
            // The count outlives the loop because its last value is checked below: 0 is the end of
            // the file and -1 a fault.
            while ((count = input.read(piece.data(), size)) > 0) {
                ASSERT_LE(count, size);
                joined.append(piece.data(), static_cast<std::size_t>(count));
                const auto rest = std::string_view(file).substr(joined.size());
                // Both places where "]]>" can be cut: after its first or after its second bracket.
                // In "a]]]>b" a piece that ends after "a]]" is a cut, but one that ends after "a]"
                // is not, because the whole "]]>" is still to come.
                const bool splitsCdataEnd = (joined.ends_with("]") && rest.starts_with("]>")) ||
                                            (joined.ends_with("]]") && rest.starts_with(">"));
                // A piece of one or two bytes cannot hold "]]>", so there a cut is unavoidable and
                // allowed.
                EXPECT_FALSE(splitsCdataEnd && size >= 3) << joined;
            }
            if (file == sound) {
                EXPECT_EQ(count, 0);
                EXPECT_EQ(joined, file);
                EXPECT_FALSE(input.fault());
            } else {
                EXPECT_EQ(count, -1);
                EXPECT_EQ(joined, "<Collection>]]]");
                // Asserted and not just expected, because the next check reads through the fault.
                ASSERT_TRUE(input.fault());
                EXPECT_EQ(input.fault()->reason,
                          "line 1: the control character U+0001 is not allowed in XML");
            }
        }
    }
}

// Covers broken XML and also XML that is well formed but not accepted, such as another document
// element or entities declared in the document type.
TEST(CollectionReader, RefusesWhatIsNoWellFormedCollection)
{
    // Each level multiplies the one before: &c; would grow to 8 x 10 x 10 = 800 characters. More
    // levels would make a short file expand without bound in practice.
    const std::string entityBomb =
        "<?xml version=\"1.0\"?><!DOCTYPE Collection [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
        "<Collection><DVD><Title>&c;</Title></DVD></Collection>";
    // The binary case gives its length, 5 bytes and the 12 of the tag, because it starts with a
    // zero byte. &nbsp; is undefined here since XML itself predefines just amp, lt, gt, apos and
    // quot.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"blanks", "  \n"},
        {"truncated", collectionOf("<DVD><Title>Half a tit")},
        {"truncated after the root", "<Collection><DVD/>"},
        {"lower-case root", "<collection><DVD><Title>T</Title></DVD></collection>"},
        {"other root", "<Titles><DVD/></Titles>"},
        {"prefixed root", "<x:Collection xmlns:x=\"urn:x\"/>"},
        {"mismatched tags", collectionOf("<DVD><Title>T</DVD></Title>")},
        {"second root", "<Collection/><Collection/>"},
        {"undefined entity", collectionOf("<DVD><Title>&nbsp;</Title></DVD>")},
        {"undeclared prefix", collectionOf("<DVD><a:Title>T</a:Title></DVD>")},
        {"invalid UTF-8", collectionOf("<DVD><Title>\xC3\x28</Title></DVD>")},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"klingon\"?><Collection/>"},
        {"binary garbage", std::string("\x00\x01\xFF\xFE\x80<Collection>", 17)},
        {"declared entities", entityBomb},
        {"external entity", "<!DOCTYPE Collection [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><Collection>"
                            "<DVD><Title>&x;</Title></DVD></Collection>"},
    };
    for (const auto& [what, bytes] : cases) {
        const auto result = parseCollection(bytes);
        EXPECT_FALSE(result.collection) << what;
        // A refusal without words would leave the user with nothing to act on, so the reason must
        // be there as well.
        EXPECT_FALSE(result.problem.empty()) << what;
    }
}

// The C runtime on Windows refuses to open a folder with its own reason.
#ifdef _WIN32
constexpr const char* kFolderProblem = "cannot open the file: Permission denied";
#else
// On POSIX systems a folder can often be opened for reading and fails only at the first read; the
// test expects the same "cannot open" wording even so.
constexpr const char* kFolderProblem = "cannot open the file: Is a directory";
#endif

// Three stages of failure: no such file, a path that is a folder, and a file that opens but does
// not parse. The last must name a line, as the problem then lies in the content.
TEST(CollectionReader, ReportsWhyAFileCannotBeRead)
{
    TempFolder folder;
    EXPECT_EQ(readCollectionFile(folder.pathOf("missing.xml")).problem,
              "cannot open the file: No such file or directory");
    EXPECT_EQ(readCollectionFile(folder.withSeparator()).problem, kFolderProblem);
    writeFile(folder.path() / "bad.xml", "<Collection><DVD>");
    EXPECT_NE(readCollectionFile(folder.pathOf("bad.xml")).problem.find("line 1"), std::string::npos);
}

// Puts the language back to English after a test that picks another.
class LanguageGuard
{
public:
    // A destructor also runs when a failed assertion leaves the test early, so the next test does
    // not inherit German or French.
    ~LanguageGuard() { i18n::useLanguage("en"); }
};

// Compares complete sentences and not parts of them, so word order, punctuation and the form of
// numbers in each language are covered too.
TEST(CollectionReader, WordsItsRefusalsInTheUsersLanguage)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        std::string english;
        std::string german;
        std::string french;
    };
    const Case cases[] = {
        {"a bad byte on its line", "<Collection>\n<DVD><Title>\xC3\x28</Title></DVD>\n</Collection>",
         "line 2: the bytes there are not valid UTF-8 (0xC3)",
         "Zeile 2: Die Bytes an dieser Stelle sind kein gültiges UTF-8 (0xC3)",
         "ligne 2\u00A0: les octets à cet endroit ne sont pas du UTF-8 valide (0xC3)"},
        {"cut short", "<Collection>\n<!-- a comment",
         "line 2: the file ends inside a comment: it has been cut short",
         "Zeile 2: Die Datei endet mitten in einem Kommentar: Die Datei wurde abgeschnitten",
         "ligne 2\u00A0: le fichier se termine au milieu d\u2019un commentaire\u00A0: il a été tronqué"},
        {"cut short after the line it starts on", "<Collection>\n<!-- a\n\ncomment",
         "line 4: the file ends inside a comment that starts on line 2: it has been cut short",
         "Zeile 4: Die Datei endet mitten in einem Kommentar, der in Zeile 2 beginnt: Die Datei wurde "
         "abgeschnitten",
         "ligne 4\u00A0: le fichier se termine au milieu d\u2019un commentaire qui commence à la ligne "
         "2\u00A0: il a "
         "été tronqué"},
        {"a wrong document element", "<Titles/>",
         "line 1: the document element is \"Titles\", not Collection",
         "Zeile 1: Das Dokumentelement ist \"Titles\", nicht Collection",
         "ligne 1\u00A0: l\u2019élément racine est \"Titles\", et non Collection"},
        {"a wrong document element in a namespace", "<x:Collection xmlns:x=\"urn:x\"/>",
         "line 1: the document element is \"x:Collection\" in the namespace \"urn:x\", not Collection",
         "Zeile 1: Das Dokumentelement ist \"x:Collection\" im Namensraum \"urn:x\", nicht Collection",
         "ligne 1\u00A0: l\u2019élément racine est \"x:Collection\" dans l\u2019espace de noms \"urn:x\", et "
         "non "
         "Collection"},
        {"an unknown encoding label", "<?xml version=\"1.0\" encoding=\"klingon\"?><Collection/>",
         "line 1: the XML declaration names the encoding \"klingon\", which this program does not know: "
         "correct "
         "the declaration, or save the file as UTF-8",
         "Zeile 1: Die XML-Deklaration nennt die Kodierung \"klingon\", die dieses Programm nicht kennt: "
         "Korrigieren Sie die Deklaration, oder speichern Sie die Datei als UTF-8",
         "ligne 1\u00A0: la déclaration XML nomme l\u2019encodage \"klingon\", que ce programme ne connaît "
         "pas\u00A0: "
         "corrigez la déclaration, ou enregistrez le fichier en UTF-8"},
        {"a name past the parser's limit", "<Collection>\n<" + std::string(50001, 'n') + "/></Collection>",
         "a name longer than 50,000 characters at line 2", "ein Name mit mehr als 50.000 Zeichen in Zeile 2",
         "un nom de plus de 50\u202F000 caractères à la ligne 2"},
        {"the parser's own words, as it gives them", "<Collection><DVD></Collection>",
         "line 1: Opening and ending tag mismatch: DVD line 1 and Collection",
         "Zeile 1: Opening and ending tag mismatch: DVD line 1 and Collection",
         "ligne 1\u00A0: Opening and ending tag mismatch: DVD line 1 and Collection"},
    };
    const LanguageGuard guard;
    for (const auto& c : cases) {
        // The same bytes are parsed again for each language. English must be current at the top of
        // the loop, which is why its end switches back and does not leave that to the guard.
        EXPECT_EQ(parseCollection(c.bytes).problem, c.english) << c.what;
        i18n::useLanguage("de");
        EXPECT_EQ(parseCollection(c.bytes).problem, c.german) << c.what;
        i18n::useLanguage("fr");
        EXPECT_EQ(parseCollection(c.bytes).problem, c.french) << c.what;
        i18n::useLanguage("en");
    }
    // The system's reason stays as the system gives it.
    TempFolder folder;
    i18n::useLanguage("de");
    EXPECT_EQ(readCollectionFile(folder.pathOf("missing.xml")).problem,
              "die Datei lässt sich nicht öffnen: No such file or directory");
}

// The parser reports some faults of a document type that are no faults of well-formedness (a token twice in
// one enumeration) with its own context in place of the reader's.
TEST(CollectionReader, ReadsADocumentTypeThatRepeatsATokenOfAnEnumeration)
{
    const auto taken =
        parseCollection("<!DOCTYPE Collection [\n<!ATTLIST Collection bar (one|one) #IMPLIED>\n]>\n"
                        "<Collection><DVD><Title>T</Title></DVD></Collection>\n");
    ASSERT_TRUE(taken.collection) << taken.problem;
    EXPECT_EQ(taken.collection->titles.size(), 1U);
    const auto refused = parseCollection("<!DOCTYPE foo [\n<!ELEMENT foo ANY>\n<!ATTLIST foo bar (one|one) "
                                         "#IMPLIED>\n]>\n<foo/>\n");
    EXPECT_FALSE(refused.collection);
    EXPECT_EQ(refused.problem, "line 5: the document element is \"foo\", not Collection");
}

// The overviews alone come to 5000 x 200 = 1,000,000 bytes, so many titles lie across the border
// between two reads.
TEST(CollectionReader, ReadsAFileLargerThanOneChunk)
{
    TempFolder folder;
    std::string body;
    // Title and identifier both carry the index, and the base keeps the identifier at 16 digits.
    // Title 4321 must hold 1000000000004321; a title lost or doubled before it would shift the
    // two.
    for (int i = 0; i < 5000; ++i)
        body += "<DVD><Title>Title " + std::to_string(i) + "</Title><Overview>" + std::string(200, 'x') +
                "</Overview><Discs><Disc><DiscIDSideA>" + std::to_string(1000000000000000 + i) +
                "</DiscIDSideA></Disc></Discs></DVD>\n";
    writeFile(folder.path() / "big.xml", collectionOf(body));
    const auto result = readCollectionFile(folder.pathOf("big.xml"));
    ASSERT_TRUE(result.collection) << result.problem;
    ASSERT_EQ(result.collection->titles.size(), 5000U);
    EXPECT_EQ(result.collection->titles[4321].text, "Title 4321");
    ASSERT_EQ(result.collection->titles[4321].discs.size(), 1U);
    EXPECT_EQ(result.collection->titles[4321].discs[0].sideA, "1000000000004321");
}

// A file whose last byte but the blanks is no ">" ends no document; it goes to the parser at once,
// which gives the same answer as ever: a file cut short, text after the end, and, as the sound forms
// beside them, blanks, a comment and a processing instruction after the end.
TEST(CollectionReader, TheEndOfAFileDecidesNothingButTheWayItIsRead)
{
    TempFolder folder;
    const auto whole = collectionOf(titleOf("T", discOf(kIdA)));
    const auto cut = whole.substr(0, whole.size() - 1);
    // The file cut after the first title does end in ">", so its last byte does not give it away;
    // the 6 is the length of "</DVD>". The runs of 5000 blanks put the last byte that counts
    // beyond the reach of the look at the end.
    const std::pair<const char*, std::string> cases[] = {
        {"cut short inside the last end tag", cut},
        {"cut short after the first title", whole.substr(0, whole.find("</DVD>") + 6)},
        {"text after the end", whole + "x"},
        {"text and blanks after the end", whole + "x \r\n\t"},
        {"only blanks", " \r\n\t"},
        {"empty", ""},
        {"blanks after the end", whole + " \r\n\t"},
        {"a comment after the end", whole + "<!-- end -->\n"},
        {"a processing instruction after the end", whole + "<?end?>"},
        {"more blanks after the end than the look at the end takes", whole + std::string(5000, ' ')},
        {"cut short, then more blanks than the look takes", cut + std::string(5000, '\n')},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        writeFile(folder.path() / "c.xml", bytes);
        const auto read = readCollectionFile(folder.pathOf("c.xml"));
        const auto byParser = parseCollectionWithParser(bytes);
        // The problem is compared along with the collection: a file refused by every way but in
        // different words would still be a difference that the user sees.
        EXPECT_EQ(read.problem, byParser.problem);
        EXPECT_EQ(read.collection, byParser.collection);
        const auto inMemory = parseCollection(bytes);
        EXPECT_EQ(inMemory.problem, byParser.problem);
        EXPECT_EQ(inMemory.collection, byParser.collection);
    }
}

#ifndef _WIN32
// The bytes that this process has read so far.
long bytesReadSoFar()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long value = 0;
    while (io >> key >> value) {
        if (key == "rchar:")
            return value;
    }
    ADD_FAILURE() << "no rchar in /proc/self/io";
    return 0;
}

// A file cut short is read once, by the parser: the fast pass would read it whole only to doubt at its
// end and hand it over.
TEST(CollectionReader, AFileCutShortIsReadOnce)
{
    TempFolder folder;
    std::string body;
    // The blanks bring the file to more than a million bytes, so small reads elsewhere in the
    // process hardly weigh in the measurement.
    for (int i = 0; i < 5000; ++i)
        body += titleOf("Title " + std::to_string(i), discOf(kIdA)) + std::string(200, ' ');
    const auto whole = collectionOf(body);
    writeFile(folder.path() / "cut.xml", whole.substr(0, whole.size() - 3));
    const long before = bytesReadSoFar();
    const auto read = readCollectionFile(folder.pathOf("cut.xml"));
    const long readBytes = bytesReadSoFar() - before;
    EXPECT_FALSE(read.collection);
    EXPECT_NE(read.problem.find("line"), std::string::npos) << read.problem;
    // One pass reads about the size of the file and two passes twice that. The limit of one and a
    // quarter tells them apart and leaves room for the look at the end and for reading the counter
    // itself.
    EXPECT_LT(readBytes, static_cast<long>(whole.size() + whole.size() / 4));
}
#endif

// Where the samples are not installed the test is skipped and not failed. The numbers of titles
// are asserted before titles are taken by index.
TEST(CollectionReader, ReadsTheRealExports)
{
    const auto four = samplePath("collection-4-titles.xml");
    const auto many = samplePath("collection-32-titles.xml");
    if (four.empty() || many.empty())
        GTEST_SKIP() << "sample exports not found";

    const auto small = readCollectionFile(four.string());
    ASSERT_TRUE(small.collection) << small.problem;
    ASSERT_EQ(small.collection->titles.size(), 4U);
    EXPECT_EQ(small.collection->titles[1].text, "The Lord of The Rings: Fellowship of The Ring");
    EXPECT_TRUE(small.collection->titles[1].discs.empty());
    EXPECT_EQ(small.collection->titles[2].discs.size(), 4U);
    EXPECT_EQ(small.collection->titles[2].discs[3].sideA, "1D7BDFDE50A80756");
    EXPECT_EQ(small.collection->titles[2].discs[3].sideB, "");

    const auto large = readCollectionFile(many.string());
    ASSERT_TRUE(large.collection) << large.problem;
    EXPECT_EQ(large.collection->titles.size(), 32U);
}

#ifndef _WIN32
// Under a Turkish or Azeri locale, as the window runs (Qt takes the user's locale), toupper('i') is
// 'i': the encoding names that hold an "i" must still be known, or the reader skips its own checks.
class DotlessILocale : public ::testing::TestWithParam<const char*>
{
protected:
    // The locale has to be prepared before setlocale can find it. A failed assertion here makes
    // GoogleTest skip the test body, though TearDown still runs. The last line makes sure that the
    // locale really has the property under test; without it the tests could pass and prove
    // nothing.
    void SetUp() override
    {
        const auto problem = test::prepareLocale(GetParam(), folder_.path());
        ASSERT_EQ(problem, "");
        ASSERT_NE(std::setlocale(LC_ALL, GetParam()), nullptr);
        ASSERT_NE(std::toupper('i'), 'I') << "the locale does not show the fault";
    }
    // The C locale is shared by the whole process and would change the results of later tests.
    void TearDown() override { std::setlocale(LC_ALL, "C"); }

private:
    TempFolder folder_;
};

// Each encoding name contains an "i" in some spelling, so a comparison that goes through toupper
// would miss it. Whether the name was known is seen from the outside: the reader's own refusal
// must appear.
TEST_P(DotlessILocale, KeepsTheReadersChecksForEveryEncodingName)
{
    const std::string document = "<Collection>" + kOneTitle + "</Collection>";
    const auto declared = [&](const char* encoding, const std::string& rest) {
        return std::string("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>" + rest;
    };
    for (const char* encoding :
         {"windows-1252", "Windows-1252", "iso-8859-1", "iso8859-15", "latin1", "us-ascii", "ascii"}) {
        // The length 6 covers the line break, the zero byte and "junk"; without it the text would
        // end before the zero byte.
        const auto result = parseCollection(declared(encoding, document + std::string("\n\0junk", 6)));
        EXPECT_FALSE(result.collection) << encoding;
        EXPECT_NE(result.problem.find("a NUL character (U+0000) is not allowed in XML"), std::string::npos)
            << encoding << ": " << result.problem;
    }
    // The byte 0xE9 lies above 0x7F and is no ASCII character, so it must be refused and named,
    // not read as a letter of some other encoding.
    for (const char* encoding : {"us-ascii", "ascii"}) {
        const auto result =
            parseCollection(declared(encoding, "<Collection><DVD><Title>Caf\xE9</Title></DVD></Collection>"));
        EXPECT_FALSE(result.collection) << encoding;
        EXPECT_NE(result.problem.find("0xE9"), std::string::npos) << encoding << ": " << result.problem;
    }
    // UTF-16 by its byte-order mark, under a name of UTF-16 with an "i" in it.
    std::string utf16 = "\xFF\xFE";
    // Here the file must convert: the name in the declaration has to be accepted as agreeing with
    // the encoding that the mark has already settled.
    for (const char c : declared("iso-10646-ucs-2", document)) {
        utf16 += c;
        utf16 += '\0';
    }
    const auto result = parseCollection(utf16);
    ASSERT_TRUE(result.collection) << result.problem;
    EXPECT_EQ(*result.collection, (test::ExpectedCollection{{{"T", {{"0123456789ABCDEF", ""}}}}}));
}

INSTANTIATE_TEST_SUITE_P(Locales, DotlessILocale, ::testing::ValuesIn(test::kDotlessILocales),
                         [](const auto& testCase) {
                             // Cuts off the part from the dot on, since a dot is not allowed in a
                             // test name. A name without a dot stays whole, because find then
                             // gives npos.
                             std::string name = testCase.param;
                             return name.substr(0, name.find('.'));
                         });
#endif

} // namespace
} // namespace tarnwick
