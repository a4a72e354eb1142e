#include "disc_id_file.h"
#include "local_file_system.h"
#include "temp_folder.h"
#include "text.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

namespace tarnwick {
namespace {

using test::listFolder;
using test::readFile;
using test::TempFolder;

struct FileNameCase
{
    const char* title;
    DiscNumber disc;
    const char* side;
    const char* fileName;
};

void PrintTo(const FileNameCase& c, std::ostream* out)
{
    *out << c.title << " " << c.disc << c.side;
}

class DiscIdFileName : public ::testing::TestWithParam<FileNameCase>
{};

TEST_P(DiscIdFileName, FollowsTheNamingRule)
{
    const auto& c = GetParam();
    EXPECT_EQ(discIdFileName(c.title, c.disc, c.side), c.fileName);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, DiscIdFileName,
    ::testing::Values(
        FileNameCase{"Harbour Lights: Part Two", 1, "A", "Harbour Lights - Part Two_1A.dvdid.xml"},
        FileNameCase{"Kino:", 1, "B", "Kino -_1B.dvdid.xml"},
        FileNameCase{"What?", 2, "B", "What_2B.dvdid.xml"},
        FileNameCase{"Up/Down", 1, "A", "UpDown_1A.dvdid.xml"},
        FileNameCase{"UpDown", 1, "A", "UpDown_1A.dvdid.xml"}, FileNameCase{"A*B", 3, "A", "AB_3A.dvdid.xml"},
        FileNameCase{"Sea 10", 10, "A", "Sea 10_10A.dvdid.xml"}, FileNameCase{"", 1, "A", "_1A.dvdid.xml"},
        FileNameCase{"Back\\Slash <Cut> \"Final\"", 1, "A", "BackSlash Cut 'Final'_1A.dvdid.xml"},
        FileNameCase{"Tom & Jerry | Tab\there", 2, "A",
                     text::kFolderSeparator == '\\' ? "Tom & Jerry  Tab here_2A.dvdid.xml"
                                                    : "Tom & Jerry | Tab\there_2A.dvdid.xml"},
        FileNameCase{"CON.txt", 1, "A",
                     text::kFolderSeparator == '\\' ? "_CON.txt_1A.dvdid.xml" : "CON.txt_1A.dvdid.xml"},
        FileNameCase{"CON", 1, "A", "CON_1A.dvdid.xml"}, FileNameCase{" .. ", 1, "B", " .. _1B.dvdid.xml"},
        FileNameCase{"Amélie – €", 32767, "A", "Amélie – €_32767A.dvdid.xml"},
        FileNameCase{"Neg", -5, "A", "Neg_-5A.dvdid.xml"}));

TEST(MakeSafeFileName, ReplacesEachCharacterInOrder)
{
    EXPECT_EQ(MakeSafeFileName(":?\\/*<>\""), " -'");
    EXPECT_EQ(MakeSafeFileName("a::b"), "a - -b");
    EXPECT_EQ(MakeSafeFileName(""), "");
    EXPECT_EQ(MakeSafeFileName("  keep  blanks.  "), "  keep  blanks.  ");
}

// Windows refuses "|" and control characters in a file name and opens a device for "NUL.x": without
// these rules such a title would end the run there.
TEST(WindowsFileNameRules, LeaveNoNameThatWindowsRefusesOrTakesForADevice)
{
    struct Case
    {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"Love | Hate_1A", "Love  Hate_1A"},
        {"||_1A", "_1A"},
        {"Line\nbreak\r\tand\x01\x1F_1A", "Line break  and  _1A"},
        {"\x7F and \xC2\x9B stay_1A", "\x7F and \xC2\x9B stay_1A"},
        // Devices, in any case, before the first dot; blanks before the dot do not count.
        {"CON.txt_1A", "_CON.txt_1A"},
        {"nul.x_1B", "_nul.x_1B"},
        {"Aux.a.b_1A", "_Aux.a.b_1A"},
        {"PRN ._1A", "_PRN ._1A"},
        {"COM1.x_1A", "_COM1.x_1A"},
        {"lpt9.x_1A", "_lpt9.x_1A"},
        {"COM0.x_1A", "_COM0.x_1A"},
        {"LPT\xC2\xB2.x_1A", "_LPT\xC2\xB2.x_1A"},
        {"CO|N.x_1A", "_CON.x_1A"},
        {"CON\t.x_1A", "_CON .x_1A"},
        // Not devices: more before the dot, or no dot at all after the title.
        {"CON_1A", "CON_1A"},
        {"CONSOLE.x_1A", "CONSOLE.x_1A"},
        {"COM10.x_1A", "COM10.x_1A"},
        {"COMA.x_1A", "COMA.x_1A"},
        {"LPT\xC2\xB4.x_1A", "LPT\xC2\xB4.x_1A"},
        {"A CON.x_1A", "A CON.x_1A"},
        {".CON_1A", ".CON_1A"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withWindowsFileNameRules(c.name), c.expected) << c.name;
}

TEST(DiscIdFormat, PutsABarBetweenTheHalves)
{
    EXPECT_EQ(formatDiscId("AB12cd34EF56gh78"), "AB12cd34|EF56gh78");
    // Characters, not bytes: sixteen accented letters.
    EXPECT_EQ(formatDiscId("ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏ"), "ÀÁÂÃÄÅÆÇ|ÈÉÊËÌÍÎÏ");
}

TEST(DiscIdDocument, HasTheExactBytes)
{
    EXPECT_EQ(discIdDocument("First Blood", "3482D756|24A7364D"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
              "<Disc>\r\n"
              "  <Name>First Blood</Name>\r\n"
              "  <ID>3482D756|24A7364D</ID>\r\n"
              "</Disc>\r\n");
}

TEST(DiscIdDocument, WritesAnEmptyTitleAsAnEmptyElement)
{
    EXPECT_EQ(discIdDocument("", "00000000|00000000"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Disc>\r\n  <Name/>\r\n"
              "  <ID>00000000|00000000</ID>\r\n</Disc>\r\n");
}

// What a standard XML reader makes of the Name and ID of a document.
std::pair<std::string, std::string> readBack(const std::string& document)
{
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(document.data(), static_cast<int>(document.size()), nullptr, nullptr, XML_PARSE_NONET),
        xmlFreeDoc);
    if (!doc)
        return {"<not well-formed>", ""};
    std::pair<std::string, std::string> texts;
    for (auto* node = xmlDocGetRootElement(doc.get())->children; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        xmlChar* content = xmlNodeGetContent(node);
        const std::string text = content ? reinterpret_cast<const char*>(content) : "";
        xmlFree(content);
        (std::string(reinterpret_cast<const char*>(node->name)) == "Name" ? texts.first : texts.second) =
            text;
    }
    return texts;
}

TEST(DiscIdDocument, EveryTitleReadsBackUnchanged)
{
    const char* titles[] = {
        "Tom & Jerry",
        "<script>alert(1)</script>",
        "a > b",
        "&amp; stays text",
        "Line\r\nbreak\rCR",
        "Tab\tand \"quotes\" and 'apostrophes'",
        "]]> not a section end",
        "  blanks  ",
        "Amélie – € ’",
    };
    for (const char* title : titles) {
        const auto document = discIdDocument(title, "12345678|ABCDEFGH");
        EXPECT_EQ(readBack(document), std::make_pair(std::string(title), std::string("12345678|ABCDEFGH")))
            << document;
    }
    EXPECT_EQ(readBack(discIdDocument("x", "<&>\r5678|ABCDEFGH")).second, "<&>\r5678|ABCDEFGH");
}

class WriteDiscIdFileTest : public ::testing::Test
{
protected:
    TempFolder folder;
    std::string exportFolderPath = folder.withSeparator();
    LocalFileSystem fileSystem;
    std::unique_ptr<ExportFolder> exportFolder = fileSystem.OpenExportFolder(exportFolderPath);
};

TEST_F(WriteDiscIdFileTest, WritesOnlyIdentifiersOfSixteenCharacters)
{
    struct Case
    {
        const char* id;
        bool written;
    };
    const Case cases[] = {
        {"", false},
        {"0123456789ABCDE", false},
        {"0123456789ABCDEF", true},
        {"0123456789ABCDEF0", false},
        {" 0123456789ABCDE", true}, // nothing is trimmed
        {"ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏ", true}, // 16 characters in 32 bytes
        {"ÀÁÂÃÄÅÆÇ", false},        // 8 characters in 16 bytes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WriteDiscIdFile(*exportFolder, "T", c.id, 1, "A").has_value(), c.written) << c.id;
        EXPECT_EQ(std::filesystem::exists(folder.path() / "T_1A.dvdid.xml"), c.written) << c.id;
        std::filesystem::remove(folder.path() / "T_1A.dvdid.xml");
    }
}

TEST_F(WriteDiscIdFileTest, KeepsTheTitleInTheFileAndCleansItInTheName)
{
    WriteDiscIdFile(*exportFolder, "Say \"Cheese\": <Take 2>", "AB12cd34EF56gh78", 2, "B");
    EXPECT_EQ(listFolder(folder.path()), "Say 'Cheese' - Take 2_2B.dvdid.xml");
    EXPECT_EQ(readFile(folder.path() / "Say 'Cheese' - Take 2_2B.dvdid.xml"),
              discIdDocument("Say \"Cheese\": <Take 2>", "AB12cd34|EF56gh78"));
}

TEST_F(WriteDiscIdFileTest, LaterWriteReplacesTheEarlierOne)
{
    WriteDiscIdFile(*exportFolder, "Up/Down", "1111111111111111", 1, "A");
    WriteDiscIdFile(*exportFolder, "UpDown", "2222222222222222", 1, "A");
    EXPECT_EQ(listFolder(folder.path()), "UpDown_1A.dvdid.xml");
    EXPECT_EQ(readFile(folder.path() / "UpDown_1A.dvdid.xml"), discIdDocument("UpDown", "22222222|22222222"));
}

TEST_F(WriteDiscIdFileTest, UsesTheFolderTextAsItStands)
{
    // No separator is added between the folder text and the name.
    exportFolder = fileSystem.OpenExportFolder(exportFolderPath + "prefix-");
    WriteDiscIdFile(*exportFolder, "T", "0123456789ABCDEF", 1, "A");
    EXPECT_EQ(listFolder(folder.path()), "prefix-T_1A.dvdid.xml");
}

} // namespace
} // namespace tarnwick
