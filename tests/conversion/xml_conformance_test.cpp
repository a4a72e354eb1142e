// The W3C XML Conformance Test Suite against the reader and its fast first pass: no document that
// the suite calls not well-formed is taken by either (the reader: where the fault lies in the document
// itself, not in an external entity, which it never reads), and every document that the fast pass
// takes once its DOCTYPE is cut out, the parser takes with the same events. The document element of a case is
// whatever it is: the rules of a collection export do not decide here.

#include "conversion/fast_pass.h"
#include "fuzz/document_events.h"
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

struct ConformanceCase
{
    std::string id;
    std::string type; // valid, invalid, not-wf, error
    // Whether the case reads external entities (its fault may lie there, where the reader never looks).
    bool external;
    fs::path file;
};

// The value of NAME="..." in a tag of the catalogue.
std::string attribute(std::string_view tag, std::string_view name)
{
    for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
        const bool wordStart = at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\t' || tag[at - 1] == '\n' ||
                                          tag[at - 1] == '\r');
        std::size_t i = at + name.size();
        while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\n' || tag[i] == '\r'))
            ++i;
        if (!wordStart || i >= tag.size() || tag[i] != '=')
            continue;
        const auto open = tag.find('"', i);
        const auto close = open == std::string_view::npos ? open : tag.find('"', open + 1);
        if (close != std::string_view::npos)
            return std::string(tag.substr(open + 1, close - open - 1));
    }
    return {};
}

// Each piece of `text` from `open` up to the next `close`, both included.
std::vector<std::string_view> piecesOf(std::string_view text, std::string_view open, std::string_view close)
{
    std::vector<std::string_view> pieces;
    for (std::size_t at = text.find(open); at != std::string_view::npos; at = text.find(open, at + 1)) {
        const auto end = text.find(close, at);
        if (end == std::string_view::npos)
            break;
        pieces.push_back(text.substr(at, end + close.size() - at));
    }
    return pieces;
}

// The cases of XML 1.0 as its fifth edition has them; those of XML 1.1 and of Namespaces 1.1, and
// those that only earlier editions judge so, are left out.
std::vector<ConformanceCase> casesOf(const fs::path& root)
{
    const std::string catalog = test::readFile(root / "xmlconf.xml");
    std::vector<ConformanceCase> cases;
    for (const auto declaration : piecesOf(catalog, "<!ENTITY", ">")) {
        const auto open = declaration.find('"');
        const auto close = declaration.rfind('"');
        if (declaration.find("SYSTEM") == std::string_view::npos || open == close)
            continue;
        const fs::path part = root / std::string(declaration.substr(open + 1, close - open - 1));
        const std::string text = test::readFile(part);
        for (const auto tag : piecesOf(text, "<TEST ", ">")) {
            const auto version = attribute(tag, "VERSION");
            const auto recommendation = attribute(tag, "RECOMMENDATION");
            const auto edition = attribute(tag, "EDITION");
            if (version == "1.1" || recommendation == "XML1.1" || recommendation == "NS1.1")
                continue;
            if (!edition.empty() && edition.find('5') == std::string::npos)
                continue;
            const auto entities = attribute(tag, "ENTITIES");
            cases.push_back({attribute(tag, "ID"), attribute(tag, "TYPE"),
                             !entities.empty() && entities != "none",
                             part.parent_path() / attribute(tag, "URI")});
        }
    }
    return cases;
}

// The document with its DOCTYPE cut out, or as it is without one: the fast pass takes no DOCTYPE, so
// the suite's documents come to it without theirs. What the cut leaves need not be well-formed (an
// entity that the DOCTYPE declared is undeclared then): both readers read the same bytes.
std::string withoutDoctype(const std::string& bytes)
{
    const auto begin = bytes.find("<!DOCTYPE");
    if (begin == std::string::npos)
        return bytes;
    const auto close = bytes.find('>', begin);
    const auto subset = bytes.find('[', begin);
    std::size_t end = close;
    if (subset != std::string::npos && subset < close) {
        const auto subsetEnd = bytes.find("]>", subset);
        end = subsetEnd == std::string::npos ? std::string::npos : subsetEnd + 1;
    }
    if (end == std::string::npos)
        return bytes;
    return bytes.substr(0, begin) + bytes.substr(end + 1);
}

class XmlConformance : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* unpacked = std::getenv("TARNWICK_XMLTS_DIR");
        root_ = unpacked != nullptr ? fs::path(unpacked) / "xmlconf" : fs::path();
        if (root_.empty() || !fs::is_regular_file(root_ / "xmlconf.xml")) {
            if (const char* ci = std::getenv("CI"); ci != nullptr && *ci != '\0')
                FAIL() << "the XML conformance suite is missing (" << root_ << "), and CI is set";
            GTEST_SKIP() << "the XML conformance suite is not beside the checkout";
        }
        cases_ = casesOf(root_);
        ASSERT_FALSE(cases_.empty());
    }

    fs::path root_;
    std::vector<ConformanceCase> cases_;
};

TEST_F(XmlConformance, NoDocumentThatIsNotWellFormedIsTaken)
{
    for (const auto& testCase : cases_) {
        if (testCase.type != "not-wf")
            continue;
        const std::string bytes = test::readFile(testCase.file);
        fuzzing::RecordedEvents parsed;
        if (!testCase.external) {
            EXPECT_FALSE(fuzzing::readWithParser(bytes, parsed)) << testCase.id << ": " << testCase.file;
        }
        for (const std::size_t piece : {std::size_t{1}, bytes.size()}) {
            fuzzing::PieceSource source(bytes, piece);
            fuzzing::RecordedEvents fast;
            EXPECT_FALSE(readInFastPass(source, fast))
                << testCase.id << " in reads of " << piece << ": " << testCase.file;
        }
    }
}

TEST_F(XmlConformance, WhatTheFastPassTakesTheParserTakesWithTheSameEvents)
{
    std::vector<std::string> takenByTheFastPass;
    for (const auto& testCase : cases_) {
        const std::string bytes = withoutDoctype(test::readFile(testCase.file));
        fuzzing::RecordedEvents parsed;
        const bool parserTakes = fuzzing::readWithParser(bytes, parsed);
        for (const std::size_t piece : {std::size_t{1}, bytes.size()}) {
            fuzzing::PieceSource source(bytes, piece);
            fuzzing::RecordedEvents fast;
            if (!readInFastPass(source, fast))
                continue;
            EXPECT_TRUE(parserTakes) << testCase.id << ": " << testCase.file;
            EXPECT_EQ(fast.events, parsed.events) << testCase.id << " in reads of " << piece;
            if (piece == 1)
                takenByTheFastPass.push_back(testCase.id);
        }
    }
    // Plain documents of James Clark's cases, once their DOCTYPE is cut, are the fast pass's own form.
    for (const char* id : {"valid-sa-001", "valid-sa-010", "valid-sa-048"})
        EXPECT_NE(std::find(takenByTheFastPass.begin(), takenByTheFastPass.end(), id),
                  takenByTheFastPass.end())
            << id << " is not taken by the fast pass";
}

} // namespace
} // namespace tarnwick
