// Linux only: the generator is a Linux benchmark tool, and this test reads windows-1252 through
// libxml2's iconv, which the Windows build leaves out.
#include "bench/generator.h"
#include "conversion/collection_reader.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <memory>
#include <set>
#include <sstream>

namespace tarnwick::bench {
namespace {

// Runs the generator into memory. The summary is copied out only when a caller passes a place for
// it, so tests that compare bytes alone can leave it off.
std::string generate(std::size_t titles, ExportEncoding encoding, std::uint64_t seed,
                     GeneratedExport* summary = nullptr)
{
    std::ostringstream out;
    const auto generated = generateExport(out, {titles, encoding, seed});
    if (summary != nullptr)
        *summary = generated;
    return out.str();
}

bool isNamed(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE &&
           xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// xmlNodeGetContent hands over a copy that the caller must free, which the unique_ptr does after
// the text is copied into the returned string. Null content reads as the empty text.
std::string textOf(const xmlNode* node)
{
    std::unique_ptr<xmlChar, decltype(xmlFree)> content(xmlNodeGetContent(node), xmlFree);
    return content ? reinterpret_cast<const char*>(content.get()) : "";
}

// Only exactly 16 digits with upper-case letters count, so an empty side element adds nothing to
// discIds.
bool isDiscId(const std::string& text)
{
    return text.size() == 16 && text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

// What libxml2's own tree parser (with iconv for windows-1252) finds in an export, independent of the
// collection reader.
struct ExportShape
{
    bool wellFormed = false;
    bool commentBeforeRoot = false;
    std::size_t titles = 0;
    std::size_t discs = 0;
    std::size_t discIds = 0;
    // Starts at the largest value so that the first title's count replaces it. Without titles it
    // stays there.
    std::size_t fewestChildren = SIZE_MAX;
    std::set<std::string> titleTexts;
};

// Walks from Collection through DVD and Discs down to the sides. A document that does not parse
// gives the default shape, and one with another root gives only the two flags, so callers check
// wellFormed before they trust the counts.
ExportShape shapeOf(const std::string& bytes)
{
    ExportShape shape;
    // Blank text nodes are dropped because the disc loop below counts each child of Discs without
    // looking at its name; indentation kept as nodes would raise the number of discs.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
        xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOBLANKS),
        xmlFreeDoc);
    if (!document)
        return shape;
    shape.wellFormed = true;
    const auto* root = xmlDocGetRootElement(document.get());
    // The XML declaration is no node in libxml2's tree, so the document's first child is the
    // comment if one comes ahead of the root.
    shape.commentBeforeRoot = document->children != nullptr && document->children->type == XML_COMMENT_NODE;
    if (!isNamed(root, "Collection"))
        return shape;
    for (auto* dvd = root->children; dvd != nullptr; dvd = dvd->next) {
        if (!isNamed(dvd, "DVD"))
            continue;
        ++shape.titles;
        // Counts elements only, so text between them cannot lift a title over the minimum that the
        // test asks for.
        shape.fewestChildren = std::min<std::size_t>(shape.fewestChildren, xmlChildElementCount(dvd));
        for (auto* child = dvd->children; child != nullptr; child = child->next) {
            if (isNamed(child, "Title"))
                shape.titleTexts.insert(textOf(child));
            if (!isNamed(child, "Discs"))
                continue;
            for (auto* disc = child->children; disc != nullptr; disc = disc->next) {
                ++shape.discs;
                for (auto* side = disc->children; side != nullptr; side = side->next)
                    if ((isNamed(side, "DiscIDSideA") || isNamed(side, "DiscIDSideB")) &&
                        isDiscId(textOf(side)))
                        ++shape.discIds;
            }
        }
    }
    return shape;
}

class GeneratedExportShape : public ::testing::TestWithParam<ExportEncoding>
{};

// Compares three independent views of one export: the generator's own summary, the tree that
// libxml2 reads, and the raw bytes. A miscount in the summary shows up against the tree.
TEST_P(GeneratedExportShape, IsAWellFormedExportWithTheRequestedTitlesAndIdentifiers)
{
    constexpr std::size_t kTitles = 400;
    GeneratedExport summary;
    const auto bytes = generate(kTitles, GetParam(), 7, &summary);
    const auto shape = shapeOf(bytes);
    ASSERT_TRUE(shape.wellFormed);
    EXPECT_TRUE(shape.commentBeforeRoot);
    EXPECT_EQ(shape.titles, kTitles);
    EXPECT_EQ(summary.titles, kTitles);
    EXPECT_EQ(shape.discs, summary.discs);
    EXPECT_EQ(shape.discIds, summary.discIdSides);
    // The summary counts encoded bytes, not characters, so this must hold for both encodings.
    EXPECT_EQ(summary.bytes, bytes.size());
    // Distinct titles are what makes one file per identified side.
    EXPECT_EQ(shape.titleTexts.size(), kTitles);
    EXPECT_GE(shape.fewestChildren, 40u);
    // Real exports carry 10-15 KB per title; the generator aims a little under.
    EXPECT_GT(bytes.size() / kTitles, 8000u);
    // The division rounds down, so with 400 titles the two bounds accept exports from 3,200,400 to
    // 5,199,999 bytes.
    EXPECT_LT(bytes.size() / kTitles, 13000u);
    // Discs with and without identifiers and titles without discs all occur.
    EXPECT_GT(summary.discs, kTitles);
    // Two identifiers on each disc would make both sides equal, so strictly less means that at
    // least one side has none.
    EXPECT_LT(summary.discIdSides, 2 * summary.discs);
    // Searched in the raw bytes, because a parsed tree no longer shows whether an element was
    // written in the short empty form or whether markup inside a text was escaped.
    EXPECT_NE(bytes.find("<Discs/>"), std::string::npos);
    EXPECT_NE(bytes.find("<DiscIDSideB/>"), std::string::npos);
    EXPECT_NE(bytes.find("&lt;i&gt;"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Encodings, GeneratedExportShape,
                         ::testing::Values(ExportEncoding::Windows1252, ExportEncoding::Utf8),
                         [](const auto& testCase) {
                             return testCase.param == ExportEncoding::Utf8 ? "Utf8" : "Windows1252";
                         });

// Comparing whole exports catches any state that leaks from one run to the next, and the second
// check shows that the seed really reaches the output.
TEST(GeneratedExport, TheSameSeedGivesTheSameBytesAndAnotherSeedOthers)
{
    EXPECT_EQ(generate(50, ExportEncoding::Windows1252, 3), generate(50, ExportEncoding::Windows1252, 3));
    EXPECT_NE(generate(50, ExportEncoding::Windows1252, 3), generate(50, ExportEncoding::Windows1252, 4));
}

// First checks at byte level that the two exports are encoded differently, then parses both and
// compares the models, so that encoding is the only difference left between them.
TEST(GeneratedExport, BothEncodingsOfOneSeedHoldTheSameCollection)
{
    const auto windows1252 = generate(200, ExportEncoding::Windows1252, 11);
    const auto utf8 = generate(200, ExportEncoding::Utf8, 11);
    EXPECT_NE(windows1252.find("encoding=\"windows-1252\""), std::string::npos);
    EXPECT_NE(utf8.find("encoding=\"UTF-8\""), std::string::npos);

    // Typographic characters appear as the single bytes of the code page, not as UTF-8 sequences.
    for (const char byte : {'\x80', '\x92', '\x96', '\x97'})
        EXPECT_NE(windows1252.find(byte), std::string::npos)
            << static_cast<int>(static_cast<unsigned char>(byte));
    // The right single quote is the one byte 92 in windows-1252 but the three bytes E2 80 99 in
    // UTF-8, so finding the long form here would mean unconverted text under a windows-1252
    // declaration.
    EXPECT_EQ(windows1252.find("\xE2\x80\x99"), std::string::npos); // ’ in UTF-8
    EXPECT_NE(utf8.find("\xE2\x80\x99"), std::string::npos);

    const auto fromWindows1252 = parseCollection(windows1252);
    const auto fromUtf8 = parseCollection(utf8);
    // ASSERT rather than EXPECT, because the lines below dereference both results; the reader's
    // reason is printed on failure.
    ASSERT_TRUE(fromWindows1252.collection) << fromWindows1252.problem;
    ASSERT_TRUE(fromUtf8.collection) << fromUtf8.problem;
    EXPECT_EQ(fromWindows1252.collection->titles.size(), 200u);
    EXPECT_EQ(*fromWindows1252.collection, *fromUtf8.collection);
}

// With no titles the export must still be a complete document that parses, not an empty stream.
TEST(GeneratedExport, NoTitlesGiveAnEmptyCollection)
{
    GeneratedExport summary;
    const auto shape = shapeOf(generate(0, ExportEncoding::Windows1252, 1, &summary));
    EXPECT_TRUE(shape.wellFormed);
    EXPECT_EQ(shape.titles, 0u);
    EXPECT_EQ(summary.discIdSides, 0u);
}

} // namespace
} // namespace tarnwick::bench
