// The fast first pass of the reader: what it takes it reads exactly as the XML parser does, in reads
// of any size; at anything else it stops, and the reader's answer is the parser's, model or refusal.

#include "bench/generator.h"
#include "conversion/collection_reader.h"
#include "conversion/fast_pass.h"
#include "conversion/text.h"
#include "fuzz/document_events.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace tarnwick {
namespace {

// Small documents, most of them built by the helpers below, go through readInFastPass in reads of
// several sizes, with the events it reports recorded. One parameterised suite expects the pass to
// finish and compares its events with those of readWithParser; the other expects it to return
// false. Both then hand the same bytes to expectSameAnswerAsTheParser, which compares the complete
// readers, so a case checks the pass and the final result together. The tests at the end cover
// what short cases cannot: another document element, exports larger than one read, a refusal after
// a long accepted part, and the sample files.
struct Document
{
    // Points at a string literal in every case, so nothing here owns or frees it.
    const char* name;
    // Some cases hold NUL bytes, which would cut a plain C string short.
    std::string bytes;
};

// GoogleTest prints a parameter through this operator, so a failing case shows its short name and
// not its bytes, which may be invalid UTF-8 or contain NUL.
std::ostream& operator<<(std::ostream& out, const Document& document)
{
    return out << document.name;
}

// The line break after the declaration is added even when the declaration is empty, so
// collection(body, "") starts with a newline and not with the root tag. That is why the
// no_declaration case builds its string by hand.
std::string collection(const std::string& body, const std::string& declaration = R"(<?xml version="1.0"?>)")
{
    return declaration + "\n<Collection>" + body + "</Collection>\n";
}

// The text goes in unescaped, so a case can place markup, references or broken bytes inside the
// title element.
std::string title(const std::string& text, const std::string& sideA = "3482D75624A7364D")
{
    return "<DVD><Title>" + text + "</Title><Discs><Disc><DiscIDSideA>" + sideA +
           "</DiscIDSideA></Disc></Discs></DVD>";
}

// The two strings grow in step, so the result is balanced: nested(2) gives <a><a></a></a>, and 0
// gives an empty string.
std::string nested(int depth)
{
    std::string open;
    std::string close;
    for (int i = 0; i < depth; ++i) {
        open += "<a>";
        close += "</a>";
    }
    return open + close;
}

// Reads of every size that matters: one byte at a time, a few, and all at once.
constexpr std::size_t kPieces[] = {1, 2, 3, 7, 1 << 20};

// The problem text is compared as well as the collection, so a refusal with a different reason
// fails just as a different model does.
void expectSameAnswerAsTheParser(const std::string& bytes)
{
    const auto withFastPass = parseCollection(bytes);
    const auto parserAlone = parseCollectionWithParser(bytes);
    EXPECT_EQ(withFastPass.collection, parserAlone.collection);
    EXPECT_EQ(withFastPass.problem, parserAlone.problem);
}

class TakenByTheFastPass : public ::testing::TestWithParam<Document>
{};

TEST_P(TakenByTheFastPass, GivesTheParsersEventsInReadsOfAnySize)
{
    const auto& bytes = GetParam().bytes;
    fuzzing::RecordedEvents parsed;
    // The parser's events are the reference for the loop below, so a case that the parser refuses
    // ends here instead of being compared with a partial recording.
    ASSERT_TRUE(fuzzing::readWithParser(bytes, parsed)) << "the parser refuses the case itself";
    // Each size starts again at the first byte with an empty recording. Reads of one byte split
    // every pair and sequence there is, such as \r\n, ]]> or a multi-byte character, while the
    // largest size takes each of these short cases whole.
    for (const auto piece : kPieces) {
        fuzzing::PieceSource source(bytes, piece);
        fuzzing::RecordedEvents fast;
        ASSERT_TRUE(readInFastPass(source, fast)) << "in reads of " << piece;
        EXPECT_EQ(fast.events, parsed.events) << "in reads of " << piece;
    }
    expectSameAnswerAsTheParser(bytes);
}

// No name generator is given, so tests are numbered by position and a case inserted in the middle
// renumbers those after it. The cases sit close to the edge of what is accepted. By XML's line-end
// rule, "a\r\nb\rc\n\r\r\nd\r" reads as "a\nb\nc\n\n\nd\n", while a carriage return written as
// &#13; stays one. In <![CDATA[<&>]]]> the first of the three closing brackets is content, giving
// <&>].
INSTANTIATE_TEST_SUITE_P(
    PlainForms, TakenByTheFastPass,
    ::testing::Values(
        Document{"plain", collection(title("Harbour Lights"))},
        Document{"no_declaration", "<Collection>" + title("A") + "</Collection>"},
        Document{"utf8_byte_order_mark",
                 "\xEF\xBB\xBF" + collection(title("A"), R"(<?xml version="1.0" encoding="UTF-8"?>)")},
        Document{"single_quotes_standalone",
                 collection(title("A"), "<?xml version='1.0' encoding='utf-8' standalone='yes' ?>")},
        Document{"windows1252_every_upper_byte",
                 collection(title("\x80\x81\x8D\x8F\x90\x9D\x9F\xA0\xE9\xFF"),
                            R"(<?xml version="1.0" encoding="windows-1252"?>)")},
        Document{"cp1252", collection(title("Caf\xE9"), R"(<?xml version="1.0" encoding="CP1252"?>)")},
        Document{"utf8_of_every_length",
                 collection(title("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAC\xEF\xBF\xBD"))},
        Document{"line_ends", collection(title("a\r\nb\rc\n\r\r\nd\r"))},
        Document{"line_ends_in_cdata", collection(title("<![CDATA[a\r\nb\rc]]>"))},
        Document{"references",
                 collection(title("&amp;&lt;&gt;&quot;&apos;&#65;&#x42;&#xd;&#13;&#x10FFFF;&#xE9;"))},
        Document{"cdata_and_comments",
                 collection("<!--a-b-->" + title("x<![CDATA[<&>]]]>y<!---->z<!-- - ->-->"))},
        Document{"brackets_in_text", collection(title("a]b]]c] ]>d"))},
        Document{"attributes", collection("<DVD id=\"1\" b='x\"y' c=\"a&amp;b&#60;>\" d = 'q'>" +
                                          std::string("<Title  >T</Title\n>") + "<Discs/></DVD>")},
        Document{"empty_elements",
                 collection("<DVD><Title/><Discs><Disc/><Disc><DiscIDSideA/></Disc></Discs></DVD>")},
        Document{"nested_text", collection(title("a<b>b<c>c</c></b> d"))},
        Document{"prolog_and_epilog",
                 "<?xml version=\"1.0\"?>\r\n<!-- export -->\t\n<Collection/>\n<!--end-->\n\n"},
        Document{"control_and_c1_characters_that_xml_allows", collection(title("\x7F\xC2\x80\xC2\x9F\t"))}));

class LeftToTheParser : public ::testing::TestWithParam<Document>
{};

TEST_P(LeftToTheParser, StopsTheFastPassAndGivesTheParsersAnswer)
{
    const auto& bytes = GetParam().bytes;
    for (const auto piece : kPieces) {
        fuzzing::PieceSource source(bytes, piece);
        fuzzing::RecordedEvents fast;
        // Only the return value counts here: events reported before the stop are not examined. A
        // failed expectation lets the remaining sizes run, so the output shows which of them went
        // wrong.
        EXPECT_FALSE(readInFastPass(source, fast)) << "in reads of " << piece;
    }
    expectSameAnswerAsTheParser(bytes);
}

// Some cases are well-formed XML, such as the doctype and the processing instruction, and others
// are not, such as the unclosed root. The test therefore expects only the stop and leaves model or
// refusal to the comparison. Literals with embedded NULs need their explicit length: without the
// 10, the utf16 case would end after its first three bytes.
INSTANTIATE_TEST_SUITE_P(
    OutsideItsForm, LeftToTheParser,
    ::testing::Values(
        Document{"doctype", "<!DOCTYPE Collection>" + collection(title("A"), "")},
        Document{"processing_instruction", collection("<?pi x?>" + title("A"))},
        Document{"namespace_declaration", collection("<DVD xmlns=\"urn:x\"><Title>A</Title></DVD>")},
        Document{"xml_attribute", collection("<DVD xml:lang=\"en\"><Title>A</Title></DVD>")},
        Document{"prefixed_name", collection("<a:DVD><Title>A</Title></a:DVD>")},
        Document{"name_starting_with_xml", collection("<XmlData/>" + title("A"))},
        Document{"non_ascii_name", collection("<T\xC3\xADtulo/>" + title("A"))},
        Document{"other_encoding", collection(title("A"), R"(<?xml version="1.0" encoding="ISO-8859-1"?>)")},
        Document{"version_1_1", collection(title("A"), R"(<?xml version="1.1"?>)")},
        Document{"byte_order_mark_against_declaration",
                 "\xEF\xBB\xBF" + collection(title("A"), R"(<?xml version="1.0" encoding="windows-1252"?>)")},
        Document{"utf16", std::string("\xFF\xFE<\0C\0/\0>\0", 10)},
        Document{"undeclared_entity", collection(title("A&nbsp;B"))},
        Document{"cdata_end_in_text", collection(title("a]]>b"))},
        Document{"double_hyphen_in_comment", collection("<!-- a -- b -->" + title("A"))},
        Document{"comment_ending_in_hyphen", collection("<!-- a --->" + title("A"))},
        Document{"duplicate_attribute", collection("<DVD a=\"1\" a=\"2\"/>" + title("A"))},
        Document{"attributes_without_blank", collection("<DVD a=\"1\"b=\"2\"/>" + title("A"))},
        Document{"less_than_in_attribute", collection("<DVD a=\"<\"/>" + title("A"))},
        Document{"mismatched_end_tag", collection("<DVD><Title>A</Titel></DVD>")},
        Document{"unclosed", "<Collection>" + title("A")},
        Document{"second_root", collection(title("A")) + "<Collection/>"},
        Document{"text_after_root", collection(title("A")) + "x"},
        Document{"nul", collection(title(std::string("A\0B", 3)))},
        Document{"control_character", collection(title("A\x01"))},
        Document{"invalid_utf8", collection(title("A\xC3("))},
        Document{"overlong_utf8", collection(title("A\xC0\xAF"))},
        Document{"surrogate_in_utf8", collection(title("A\xED\xA0\x80"))},
        Document{"noncharacter_fffe", collection(title("A\xEF\xBF\xBE"))},
        Document{"utf8_cut_by_the_end", collection(title("A")) + "\xE2\x82"},
        Document{"reference_to_nul", collection(title("&#0;"))},
        Document{"reference_to_surrogate", collection(title("&#xD800;"))},
        Document{"reference_past_unicode", collection(title("&#x110000;"))},
        Document{"reference_with_many_digits", collection(title("&#x0000000041;"))},
        Document{"deep_nesting", collection(nested(300))},
        Document{"long_name", collection("<" + std::string(1001, 'a') + "/>" + title("A"))},
        Document{"declaration_not_at_the_start", " " + collection(title("A"))},
        Document{"declaration_without_version", collection(title("A"), R"(<?xml encoding="UTF-8"?>)")},
        Document{"empty", ""}));

// The rules of a collection are the reader's: the fast pass reads any document element, and a file
// whose document element is no Collection gets the parser's reason.
TEST(FastPass, LeavesTheDocumentElementToTheReader)
{
    const std::string bytes = "<Sammlung>" + title("A") + "</Sammlung>";
    fuzzing::PieceSource source(bytes, bytes.size());
    fuzzing::RecordedEvents fast;
    // Success here, together with the missing collection below, shows that the refusal comes from
    // the reader's own rules and not from the fast pass.
    EXPECT_TRUE(readInFastPass(source, fast));
    const auto read = parseCollection(bytes);
    EXPECT_FALSE(read.collection);
    EXPECT_EQ(read.problem, parseCollectionWithParser(bytes).problem);
}

// Long exports cross every edge between the fast pass's reads and its buffer's moves.
TEST(FastPass, ReadsAGeneratedExportOfManyReadsAsTheParserDoes)
{
    for (const auto encoding : {bench::ExportEncoding::Windows1252, bench::ExportEncoding::Utf8}) {
        std::ostringstream out;
        bench::generateExport(out, {120, encoding, 7});
        const std::string bytes = out.str();
        // Above 1,048,576 bytes even the larger piece size needs at least two reads; a smaller
        // export would let that round pass without crossing an edge.
        ASSERT_GT(bytes.size(), 1u << 20);
        fuzzing::RecordedEvents parsed;
        ASSERT_TRUE(fuzzing::readWithParser(bytes, parsed));
        // Reads of 4093 bytes end 3 bytes earlier each time relative to multiples of 4096, so
        // their edges fall at changing offsets.
        for (const std::size_t piece : {std::size_t{4093}, std::size_t{1} << 20}) {
            fuzzing::PieceSource source(bytes, piece);
            fuzzing::RecordedEvents fast;
            ASSERT_TRUE(readInFastPass(source, fast));
            EXPECT_EQ(fast.events, parsed.events);
        }
        expectSameAnswerAsTheParser(bytes);
    }
}

// A file that the fast pass doubts only near its end is read again from its start.
TEST(FastPass, AFileRefusedNearItsEndGetsTheParsersReason)
{
    test::TempFolder folder;
    std::ostringstream out;
    bench::generateExport(out, {60, bench::ExportEncoding::Windows1252, 3});
    // A double hyphen inside a comment is not well-formed. Placed after the finished export, it is
    // met only once everything before it has been read.
    const std::string bytes = out.str() + "<!-- -- -->";
    const auto path = folder.path() / "export.xml";
    test::writeFile(path, bytes);
    const auto read = readCollectionFile(text::fromPath(path));
    EXPECT_FALSE(read.collection);
    EXPECT_EQ(read.problem, parseCollectionWithParser(bytes).problem);
    // Two empty or vague reasons would also be equal, so this checks that the message mentions a
    // line.
    EXPECT_NE(read.problem.find("line"), std::string::npos) << read.problem;
}

TEST(FastPass, TakesTheSampleExportsAsTheParserReadsThem)
{
    for (const char* name : {"collection-4-titles.xml", "collection-32-titles.xml"}) {
        const auto path = test::samplePath(name);
        // The skip returns from the whole test, so one missing sample also leaves out any that
        // follow it.
        if (path.empty())
            GTEST_SKIP() << "the sample exports are not beside the checkout";
        const std::string bytes = test::readFile(path);
        fuzzing::PieceSource source(bytes, 4096);
        fuzzing::RecordedEvents fast;
        // An expectation and not an assertion, so the answers are still compared when the pass
        // stops at a sample.
        EXPECT_TRUE(readInFastPass(source, fast)) << name << " falls back to the parser";
        expectSameAnswerAsTheParser(bytes);
    }
}

} // namespace
} // namespace tarnwick
