#include "conversion/disc_id_file.h"
#include "conversion/local_file_system.h"
#include "conversion/text.h"
#include "tests/support/collection_text.h"
#include "tests/support/recording_file_system.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

namespace tarnwick {
namespace {

using test::listFolder;
using test::readFile;
using test::TempFolder;
using test::times;
using test::writeFile;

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

// A name that would be longer than 255 bytes (what Linux takes, and Windows folders on Linux disks)
// loses the end of its title, never its disc, side, number or ending, nor part of a character.
TEST(DiscIdFileName, ATitleTooLongForTheFileSystemIsCutToFit)
{
    const std::string a = "a";
    const std::string eAcute = "\xC3\xA9";          // 2 bytes
    const std::string sun = "\xE6\x97\xA5";         // 3 bytes
    const std::string clapper = "\xF0\x9F\x8E\xAC"; // 4 bytes, a surrogate pair in UTF-16
    const std::string mark = "e\xCC\x81";           // e and a combining acute accent: 3 bytes
    struct Case
    {
        std::string title;
        std::string kept; // the part of the title in the name
        unsigned number = 1;
        DiscNumber disc = 1;
    };
    // "_1A.dvdid.xml" takes 13 of the 255 bytes, " (2)" 4 more.
    const Case cases[] = {
        {times(242, a), times(242, a)},
        {times(243, a), times(242, a)},
        {times(242, a), times(238, a), 2},
        {times(1000, a), times(237, a), 10},
        {times(1000, a), times(238, a), 1, 32767},
        {times(121, eAcute), times(121, eAcute)},
        {times(122, eAcute), times(121, eAcute)},
        {a + times(121, eAcute), a + times(120, eAcute)},
        {times(80, sun), times(80, sun)},
        {times(81, sun), times(80, sun)},
        {times(82, sun), times(79, sun), 2},
        {times(60, clapper), times(60, clapper)},
        {times(61, clapper), times(60, clapper)},
        {a + a + a + times(60, clapper), a + a + a + times(59, clapper)},
        {times(241, a) + mark, times(241, a)},
        {times(239, a) + mark, times(239, a) + mark},
        {times(240, a) + mark + "z", times(240, a)},
    };
    for (const auto& c : cases) {
        const auto name = discIdFileNameOf(discIdBaseName(c.title, c.disc, "A"), c.number);
        const std::string tail = "_" + std::to_string(c.disc) + "A" +
                                 (c.number > 1 ? " (" + std::to_string(c.number) + ")" : "") + ".dvdid.xml";
        EXPECT_EQ(name, c.kept + tail) << c.title << " " << c.title.size() << " bytes";
        EXPECT_LE(name.size(), kLongestFileName) << name;
    }
    EXPECT_EQ(discIdFileName(times(300, sun), 1, "A"), times(80, sun) + "_1A.dvdid.xml");
}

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
    RunFiles files{*exportFolder};
};

TEST_F(WriteDiscIdFileTest, WritesOnlyIdentifiersOfSixteenCharacters)
{
    struct Case
    {
        const char* id;
        SideOutcome outcome;
    };
    const Case cases[] = {
        {"", SideOutcome::NoIdentifier},
        {"0123456789ABCDE", SideOutcome::PassedOver},
        {"0123456789ABCDEF", SideOutcome::Created},
        {"0123456789ABCDEF0", SideOutcome::PassedOver},
        {" 0123456789ABCDE", SideOutcome::Created}, // nothing is trimmed
        {"ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏ", SideOutcome::Created}, // 16 characters in 32 bytes
        {"ÀÁÂÃÄÅÆÇ", SideOutcome::PassedOver},      // 8 characters in 16 bytes
    };
    for (const auto& c : cases) {
        RunFiles fresh(*exportFolder);
        const auto side = WriteDiscIdFile(fresh, "T", c.id, 1, "A");
        const bool written = c.outcome == SideOutcome::Created;
        EXPECT_EQ(side.outcome, c.outcome) << c.id;
        EXPECT_EQ(side.fileName, written ? "T_1A.dvdid.xml" : "") << c.id;
        EXPECT_EQ(std::filesystem::exists(folder.path() / "T_1A.dvdid.xml"), written) << c.id;
        std::filesystem::remove(folder.path() / "T_1A.dvdid.xml");
    }
}

TEST_F(WriteDiscIdFileTest, KeepsTheTitleInTheFileAndCleansItInTheName)
{
    WriteDiscIdFile(files, "Say \"Cheese\": <Take 2>", "AB12cd34EF56gh78", 2, "B");
    EXPECT_EQ(listFolder(folder.path()), "Say 'Cheese' - Take 2_2B.dvdid.xml");
    EXPECT_EQ(readFile(folder.path() / "Say 'Cheese' - Take 2_2B.dvdid.xml"),
              discIdDocument("Say \"Cheese\": <Take 2>", "AB12cd34|EF56gh78"));
}

// One side written in a run, and what became of it.
struct Write
{
    const char* title;
    const char* id;
    SideOutcome outcome;
    const char* fileName;
    bool numbered = false;
    const char* side = "A";
    DiscNumber disc = 1;
};

void PrintTo(const Write& write, std::ostream* out)
{
    *out << write.title << " " << write.id;
}

// Within one run no file of the run is replaced: a name that leads to one gets a number, unless the file
// holds the same bytes already.
TEST_F(WriteDiscIdFileTest, ANameThatLeadsToAFileOfThisRunGetsTheLowestFreeNumber)
{
    constexpr auto created = SideOutcome::Created;
    constexpr auto repeated = SideOutcome::Repeated;
    struct Case
    {
        const char* what;
        std::vector<Write> writes;
        std::string folderAfter;
    };
    const Case cases[] = {
        {"one title listed twice with one identifier",
         {{"Twice", "1111111111111111", created, "Twice_1A.dvdid.xml"},
          {"Twice", "1111111111111111", repeated, "Twice_1A.dvdid.xml"}},
         "Twice_1A.dvdid.xml"},
        {"two titles that clean to one name",
         {{"Up/Down", "1111111111111111", created, "UpDown_1A.dvdid.xml"},
          {"UpDown", "2222222222222222", created, "UpDown_1A (2).dvdid.xml", true}},
         "UpDown_1A (2).dvdid.xml\nUpDown_1A.dvdid.xml"},
        {"a remake, listed again, and a third film of the name",
         {{"Sabrina", "1111111111111111", created, "Sabrina_1A.dvdid.xml"},
          {"Sabrina", "2222222222222222", created, "Sabrina_1A (2).dvdid.xml", true},
          {"Sabrina", "1111111111111111", repeated, "Sabrina_1A.dvdid.xml"},
          {"Sabrina", "2222222222222222", repeated, "Sabrina_1A (2).dvdid.xml", true},
          {"Sabrina", "3333333333333333", created, "Sabrina_1A (3).dvdid.xml", true}},
         "Sabrina_1A (2).dvdid.xml\nSabrina_1A (3).dvdid.xml\nSabrina_1A.dvdid.xml"},
        {"a title whose own name looks numbered",
         {{"X_1A (2)", "1111111111111111", created, "X_1A (2)_1A.dvdid.xml"},
          {"X", "2222222222222222", created, "X_1A.dvdid.xml"},
          {"X", "3333333333333333", created, "X_1A (2).dvdid.xml", true}},
         "X_1A (2).dvdid.xml\nX_1A (2)_1A.dvdid.xml\nX_1A.dvdid.xml"},
        {"the same title and identifier on another disc is another file",
         {{"Box", "1111111111111111", created, "Box_1A.dvdid.xml"},
          {"Box", "1111111111111111", created, "Box_1B.dvdid.xml", false, "B"}},
         "Box_1A.dvdid.xml\nBox_1B.dvdid.xml"},
        // The files of disc 2 are the run's own as much as those of disc 1: a second title of the name
        // numbers its disc 2 too, and a side repeated byte for byte finds its file there.
        {"a same-named pair with two discs",
         {{"Pair", "1111111111111111", created, "Pair_1A.dvdid.xml"},
          {"Pair", "2222222222222222", created, "Pair_2A.dvdid.xml", false, "A", 2},
          {"Pair", "3333333333333333", created, "Pair_2B.dvdid.xml", false, "B", 2},
          {"Pair", "4444444444444444", created, "Pair_1A (2).dvdid.xml", true},
          {"Pair", "5555555555555555", created, "Pair_2A (2).dvdid.xml", true, "A", 2},
          {"Pair", "6666666666666666", created, "Pair_2B (2).dvdid.xml", true, "B", 2},
          {"Pair", "2222222222222222", repeated, "Pair_2A.dvdid.xml", false, "A", 2},
          {"Pair", "5555555555555555", repeated, "Pair_2A (2).dvdid.xml", true, "A", 2}},
         "Pair_1A (2).dvdid.xml\nPair_1A.dvdid.xml\nPair_2A (2).dvdid.xml\nPair_2A.dvdid.xml\n"
         "Pair_2B (2).dvdid.xml\nPair_2B.dvdid.xml"},
    };
    for (const auto& c : cases) {
        TempFolder caseFolder;
        auto exportTo = fileSystem.OpenExportFolder(caseFolder.withSeparator());
        RunFiles run(*exportTo);
        for (const auto& write : c.writes) {
            const auto side = WriteDiscIdFile(run, write.title, write.id, write.disc, write.side);
            EXPECT_EQ(side.outcome, write.outcome) << c.what << ": " << ::testing::PrintToString(write);
            EXPECT_EQ(side.fileName, write.fileName) << c.what << ": " << ::testing::PrintToString(write);
            EXPECT_EQ(side.numbered, write.numbered) << c.what << ": " << ::testing::PrintToString(write);
        }
        EXPECT_EQ(listFolder(caseFolder.path()), c.folderAfter) << c.what;
        // Each file holds the first side that went under its name.
        for (const auto& write : c.writes) {
            if (write.outcome != created)
                continue;
            EXPECT_EQ(readFile(caseFolder.path() / write.fileName),
                      discIdDocument(write.title, formatDiscId(write.id)))
                << c.what << ": " << write.fileName;
        }
    }
}

// Files left by an earlier run are no files of this run: they are replaced (or left alone when they
// hold the bytes already), so a rerun gives the same names as the first run.
TEST_F(WriteDiscIdFileTest, FilesOfAnEarlierRunAreReplacedAndARerunGivesTheSameNames)
{
    writeFile(folder.path() / "Sabrina_1A.dvdid.xml", "by hand");
    writeFile(folder.path() / "Sabrina_1A (2).dvdid.xml", "by hand");
    const std::vector<std::pair<const char*, const char*>> sides = {
        {"Sabrina", "1111111111111111"}, {"Sabrina", "2222222222222222"}, {"Sabrina", "3333333333333333"}};
    const auto runOnce = [&] {
        auto exportTo = fileSystem.OpenExportFolder(exportFolderPath);
        RunFiles run(*exportTo);
        std::vector<std::pair<SideOutcome, std::string>> outcomes;
        for (const auto& [title, id] : sides) {
            const auto side = WriteDiscIdFile(run, title, id, 1, "A");
            outcomes.emplace_back(side.outcome, side.fileName);
        }
        return outcomes;
    };
    using Outcomes = std::vector<std::pair<SideOutcome, std::string>>;
    EXPECT_EQ(runOnce(), (Outcomes{{SideOutcome::Replaced, "Sabrina_1A.dvdid.xml"},
                                   {SideOutcome::Replaced, "Sabrina_1A (2).dvdid.xml"},
                                   {SideOutcome::Created, "Sabrina_1A (3).dvdid.xml"}}));
    const auto rerun = [](SideOutcome outcome) {
        return Outcomes{{outcome, "Sabrina_1A.dvdid.xml"},
                        {outcome, "Sabrina_1A (2).dvdid.xml"},
                        {outcome, "Sabrina_1A (3).dvdid.xml"}};
    };
    const auto again = runOnce();
    EXPECT_EQ(again, rerun(SideOutcome::Unchanged));
    EXPECT_EQ(listFolder(folder.path()),
              "Sabrina_1A (2).dvdid.xml\nSabrina_1A (3).dvdid.xml\nSabrina_1A.dvdid.xml");
    EXPECT_EQ(readFile(folder.path() / "Sabrina_1A (2).dvdid.xml"),
              discIdDocument("Sabrina", "22222222|22222222"));
}

// The file system decides which names lead to one file: where it ignores letter case, "ALIEN" finds
// the file of "Alien"; where it does not, both keep their plain names.
TEST(RunFilesTest, TheFileSystemDecidesWhichNamesLeadToOneFile)
{
    for (const bool ignoresCase : {true, false}) {
        test::RecordingFileSystem recording;
        recording.ignoresCase = ignoresCase;
        auto exportTo = recording.OpenExportFolder("/x/");
        RunFiles run(*exportTo);
        std::vector<std::string> names;
        for (const auto* title : {"Alien", "ALIEN", "alien", "ALIEN"}) {
            const auto id = std::string(title) == "alien" ? "3333333333333333" : "2222222222222222";
            names.push_back(
                WriteDiscIdFile(run, title, std::string(title) == "Alien" ? "1111111111111111" : id, 1, "A")
                    .fileName);
        }
        if (ignoresCase) {
            EXPECT_EQ(names, (std::vector<std::string>{"Alien_1A.dvdid.xml", "ALIEN_1A (2).dvdid.xml",
                                                       "alien_1A (3).dvdid.xml", "ALIEN_1A (2).dvdid.xml"}));
        } else {
            EXPECT_EQ(names, (std::vector<std::string>{"Alien_1A.dvdid.xml", "ALIEN_1A.dvdid.xml",
                                                       "alien_1A.dvdid.xml", "ALIEN_1A.dvdid.xml"}));
        }
        EXPECT_EQ(recording.callsStartingWith("save ").size(), 3U) << ignoresCase;
    }
}

// A file of this run that someone else replaced (a nested run, the user) is no longer the run's own,
// even when the system gives its identity to another file, as systems reuse the numbers of deleted
// files: the other file is replaced as any older file is, and a side with the bytes is written again.
TEST(RunFilesTest, AFileThatWasReplacedUnderTheRunIsNoLongerItsOwn)
{
    test::RecordingFileSystem recording;
    auto exportTo = recording.OpenExportFolder("/x/");
    RunFiles run(*exportTo);
    ASSERT_EQ(WriteDiscIdFile(run, "One", "1111111111111111", 1, "A").outcome, SideOutcome::Created);
    ASSERT_EQ(WriteDiscIdFile(run, "Two", "2222222222222222", 1, "A").outcome, SideOutcome::Created);
    ASSERT_EQ(WriteDiscIdFile(run, "Two", "3333333333333333", 1, "A").fileName, "Two_1A (2).dvdid.xml");
    // By hand: One's file and the numbered Two are replaced, and a new Three gets One's old identity.
    const auto oneWas = recording.identities.at("/x/One_1A.dvdid.xml");
    const auto numberedWas = recording.identities.at("/x/Two_1A (2).dvdid.xml");
    for (const auto* name : {"/x/One_1A.dvdid.xml", "/x/Two_1A (2).dvdid.xml"}) {
        recording.saved[name] = "by hand";
        recording.identities[name] = recording.newIdentity();
    }
    recording.saved["/x/Three_1A.dvdid.xml"] = "by hand";
    recording.identities["/x/Three_1A.dvdid.xml"] = oneWas;
    recording.saved["/x/Four_1A.dvdid.xml"] = "by hand";
    recording.identities["/x/Four_1A.dvdid.xml"] = numberedWas;

    using Outcome = std::pair<SideOutcome, std::string>;
    const auto write = [&](const char* title, const char* id) {
        const auto side = WriteDiscIdFile(run, title, id, 1, "A");
        return Outcome{side.outcome, side.fileName};
    };
    EXPECT_EQ(write("Three", "4444444444444444"), Outcome(SideOutcome::Replaced, "Three_1A.dvdid.xml"));
    EXPECT_EQ(write("Four", "5555555555555555"), Outcome(SideOutcome::Replaced, "Four_1A.dvdid.xml"));
    EXPECT_EQ(write("One", "1111111111111111"), Outcome(SideOutcome::Replaced, "One_1A.dvdid.xml"));
    // The number 2 was used in this run already: the side takes the next one, and the file by hand stays.
    EXPECT_EQ(write("Two", "3333333333333333"), Outcome(SideOutcome::Created, "Two_1A (3).dvdid.xml"));
    EXPECT_EQ(recording.saved.at("/x/Two_1A (2).dvdid.xml"), "by hand");
}

// An export folder whose save learns by itself whether a name is taken asks about no name that is
// free: a new file costs the save alone. Either way the run writes the same files.
TEST(RunFilesTest, AFolderThatLearnsWhetherANameIsTakenIsAskedOnlyAboutTakenNames)
{
    for (const bool learns : {false, true}) {
        test::RecordingFileSystem recording;
        recording.learnsWhetherTaken = learns;
        auto exportTo = recording.OpenExportFolder("/x/");
        RunFiles run(*exportTo);
        std::vector<std::string> names;
        for (const auto& [title, id] :
             std::vector<std::pair<const char*, const char*>>{{"One", "1111111111111111"},
                                                              {"Two", "2222222222222222"},
                                                              {"Sabrina", "1111111111111111"},
                                                              {"Sabrina", "2222222222222222"},
                                                              {"Sabrina", "2222222222222222"}})
            names.push_back(WriteDiscIdFile(run, title, id, 1, "A").fileName);
        EXPECT_EQ(names,
                  (std::vector<std::string>{"One_1A.dvdid.xml", "Two_1A.dvdid.xml", "Sabrina_1A.dvdid.xml",
                                            "Sabrina_1A (2).dvdid.xml", "Sabrina_1A (2).dvdid.xml"}))
            << learns;
        EXPECT_EQ(recording.callsStartingWith("save ").size(), 4U) << learns;
        // Learning: only the remembered numbered name of the repeated side is asked about.
        EXPECT_EQ(recording.callsStartingWith("identity ").size(), learns ? 1U : 7U) << learns;
    }
}

// A title listed many times with other identifiers each time: the numbers that the run knows as its own
// are not asked about again, so every side costs a few questions, not one per number used before.
TEST(RunFilesTest, ATitleListedManyTimesAsksAboutEachNumberOnce)
{
    test::RecordingFileSystem recording;
    auto exportTo = recording.OpenExportFolder("/x/");
    RunFiles run(*exportTo);
    constexpr int kTimes = 300;
    for (int time = 0; time < kTimes; ++time) {
        auto id = std::to_string(1000000 + time);
        id.insert(0, 16 - id.size(), '0');
        const auto side = WriteDiscIdFile(run, "Untitled", id, 1, "A");
        ASSERT_EQ(side.fileName, discIdFileNameOf({"Untitled", "_1A"}, static_cast<unsigned>(time + 1)));
    }
    EXPECT_EQ(recording.saved.size(), static_cast<std::size_t>(kTimes));
    EXPECT_LE(recording.callsStartingWith("identity ").size(), static_cast<std::size_t>(2 * kTimes));
}

// Two long titles that differ only past the cut become one name: the later one is numbered, and each
// file holds its whole title.
TEST(RunFilesTest, TitlesThatACutMakesOneNameAreNumberedApart)
{
    test::RecordingFileSystem recording;
    auto exportTo = recording.OpenExportFolder("/x/");
    RunFiles run(*exportTo);
    const auto first = times(300, "x") + "1";
    const auto second = times(300, "x") + "2";
    EXPECT_EQ(WriteDiscIdFile(run, first, "1111111111111111", 1, "A").fileName,
              times(242, "x") + "_1A.dvdid.xml");
    const auto numbered = WriteDiscIdFile(run, second, "2222222222222222", 1, "A");
    EXPECT_EQ(numbered.fileName, times(238, "x") + "_1A (2).dvdid.xml");
    EXPECT_TRUE(numbered.numbered);
    EXPECT_EQ(WriteDiscIdFile(run, second, "2222222222222222", 1, "A").outcome, SideOutcome::Repeated);
    EXPECT_EQ(recording.saved.at("/x/" + times(242, "x") + "_1A.dvdid.xml"),
              discIdDocument(first, "11111111|11111111"));
    EXPECT_EQ(recording.saved.at("/x/" + numbered.fileName), discIdDocument(second, "22222222|22222222"));
}

TEST_F(WriteDiscIdFileTest, UsesTheFolderTextAsItStands)
{
    // No separator is added between the folder text and the name.
    exportFolder = fileSystem.OpenExportFolder(exportFolderPath + "prefix-");
    RunFiles prefixed(*exportFolder);
    WriteDiscIdFile(prefixed, "T", "0123456789ABCDEF", 1, "A");
    EXPECT_EQ(listFolder(folder.path()), "prefix-T_1A.dvdid.xml");
}

} // namespace
} // namespace tarnwick
