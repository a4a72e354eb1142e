/*
 * Renders the program's messages in English, German and French and compares each one with a
 * complete literal text. Most cases pass a callable to expectInEveryLanguage, which sets a
 * language, calls it and compares, three times over. The language is a shared setting, so
 * LanguageGuard returns it to English before the next test. The cases for finishedDetail and
 * stoppedDetail feed them hand-built values, one fixture test drives a whole run, and the last
 * test provokes real path and file-system failures. That last test reads its first messages as
 * English without choosing a language, so it depends on the guards of the tests before it.
 */
#include "conversion/conversion_run.h"
#include "conversion/folder_path.h"
#include "conversion/local_file_system.h"
#include "conversion/messages.h"
#include "conversion/native_file.h"
#include "conversion/service_error.h"
#include "conversion/text.h"
#include "conversion/translation.h"
#include "conversion/user_path.h"
#include "tests/support/conversion_fixture.h"
#include "tests/support/file_system_checks.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

// The texts of a run, of "Finished!" and of the file system, read in each shipped language: each
// sentence is one text of the catalogue, so its words agree with its counts in German and French as
// they do in English (French takes the singular for 0, German the plural).
namespace tarnwick {
namespace {

using test::failureOf;
using test::TempFolder;

// Puts the language back to English after a case that picks another.
class LanguageGuard
{
public:
    // A destructor does this so that English also returns when an ASSERT leaves the test early or
    // an exception passes through. It sets English outright rather than the language found before,
    // so a guard in an inner scope also ends in English, not in the outer scope's language.
    ~LanguageGuard() { i18n::useLanguage("en"); }
};

// One text in English, German and French.
struct Languages
{
    // The order of the three fields is part of the contract: the cases fill this struct by
    // position, English first, then German, then French.
    std::string en;
    std::string de;
    std::string fr;
};

// The callable must build its text anew on each call, because the language is looked up while it
// runs; a string made beforehand would stay in one language and fail the other two comparisons. It
// is called three times, so whatever it does must be repeatable with the same result. EXPECT
// rather than ASSERT lets one bad translation be reported without hiding the others, and the label
// tells which case and language failed.
template <typename Text>
void expectInEveryLanguage(const Languages& expected, Text text, const std::string& what)
{
    // Stands before the first switch, so that English comes back even if the callable throws in
    // the middle of the loop.
    LanguageGuard guard;
    // The pairs hold pointers to the expected texts, which spares copying long strings. The struct
    // outlives the loop, so the pointers stay valid.
    for (const auto& [language, wanted] :
         {std::pair{"en", &expected.en}, std::pair{"de", &expected.de}, std::pair{"fr", &expected.fr}}) {
        // Must come before the callable runs, as the text takes the language set at that moment.
        i18n::useLanguage(language);
        EXPECT_EQ(text(), *wanted) << what << " in " << language;
    }
}

// Makes a summary in which names are taken, the folders first and then the other users' entries.
// For example takenBy(5, 2) gives N0 to N4 to folders and N5 and N6 to other users. With fewer
// than eleven names the digit keeps them in the same order by number and by spelling, which the
// expected lists rely on.
RunSummary takenBy(std::size_t folders, std::size_t otherUsers)
{
    // Everything not set here keeps its default; the case "nothing" shows that an untouched
    // summary reads as zero throughout.
    RunSummary summary;
    for (std::size_t i = 0; i < folders + otherUsers; ++i) {
        // Built by appending: MinGW's GCC warns of an overlap that "N" + a temporary cannot have.
        std::string name = "N";
        name += std::to_string(i);
        name += "_1A.dvdid.xml";
        // The index decides the kind: in takenBy(1, 0) only i = 0 runs, 0 < 1, so N0 belongs to a
        // folder; in takenBy(0, 6) no index is below 0, so all six go to other users.
        summary.takenNames.emplace(std::move(name), i < folders ? TakenBy::Folder : TakenBy::OtherUsersEntry);
    }
    // One side for each name, since the names all differ. The sentence opens with this count,
    // while its list comes from the names, so the two must agree: 7 sides are 5 names listed and
    // "2 more names".
    summary.takenSides = folders + otherUsers;
    return summary;
}

// Each case pins the whole detail, including which sentences are absent: a count of 0 yields no
// sentence, except in the first line, which stands even for 0 files. The remaining sentences keep
// a fixed order, from shared names through taken names, repeats and unusable identifiers to titles
// or sides without a file. "The collection lists no title" is expected with 0 titles and 0 files,
// but not in the "one more" cases, which leave titles at 0 and yet count new files.
TEST(TranslatedMessages, FinishedSaysWhatTheRunDidInWholeSentencesOfEachLanguage)
{
    struct Case
    {
        // Goes into the failure message only; it has no part in the text under test.
        const char* what;
        RunSummary summary;
        Languages detail;
    };
    // Every count that has a sentence of its own is 1 here, which brings out the singular wording
    // throughout. The numbers need not fit a possible run, as the summary goes straight to the
    // function that words it.
    auto oneOfEach = takenBy(1, 0);
    oneOfEach.created = 1;
    // Counts files, while the titles sharing a name are counted apart through
    // noteTitleSharingAName. The sentence needs both: one title and one file give "its file is",
    // one title and two files give "its files are".
    oneOfEach.numbered = 1;
    oneOfEach.firstNumberedName = "A_1A (2).dvdid.xml";
    oneOfEach.noteTitleSharingAName("A");
    oneOfEach.repeated = 1;
    // The three "first" fields after this one describe a single side. With a count of 1 the
    // sentence names it directly; with 2 it says "the first is" and names only that one.
    oneOfEach.passedOver = 1;
    oneOfEach.firstPassedOverTitle = "C";
    oneOfEach.firstPassedOverDisc = 1;
    oneOfEach.firstPassedOverSide = "B";
    // Above 0, so that the line about a collection without titles cannot appear beside the
    // sentence on titles without discs.
    oneOfEach.titles = 3;
    oneOfEach.titlesWithoutDiscs = 1;

    // Seven taken names are two beyond the five that the sentence spells out. Both of the other
    // users' names, N5 and N6, fall into "2 more names", so their wording has a case of its own
    // further down.
    auto twoOfEach = takenBy(5, 2);
    twoOfEach.created = 2;
    // Only the first numbered file is named and the rest are counted: 5 - 1 gives "and 4 more".
    twoOfEach.numbered = 5;
    twoOfEach.firstNumberedName = "X_1A (2).dvdid.xml";
    // Three titles are quoted and the rest counted: X, Y and Z, then 5 - 3 gives "and 2 more". The
    // order of the calls is the order in the text.
    for (const auto* title : {"X", "Y", "Z", "W", "V"})
        twoOfEach.noteTitleSharingAName(title);
    twoOfEach.repeated = 2;
    twoOfEach.passedOver = 2;
    twoOfEach.firstPassedOverTitle = "Typo";
    twoOfEach.firstPassedOverDisc = 2;
    twoOfEach.firstPassedOverSide = "A";
    twoOfEach.titles = 12;
    twoOfEach.titlesWithoutDiscs = 2;
    // With this and titlesWithoutDiscs both above 0, the two facts join in one sentence. The
    // summary above has only the titles, and the last case only the side, so each half is also
    // read alone.
    twoOfEach.sidesWithoutIdentifier = 2;

    // One title with two numbered files, and four titles of which three are named: "one more" agrees
    // with what is counted, a file or a title.
    RunSummary oneMore{.created = 6, .numbered = 2, .firstNumberedName = "T_1A (2).dvdid.xml"};
    // A single title with two numbered files: 2 - 1 leaves one file, so "one more" refers to a
    // file, which is feminine in German ("eine weitere") and masculine in French ("un autre").
    oneMore.noteTitleSharingAName("T");
    // Here the remainders differ on purpose of the check: 4 titles less the 3 quoted leave "one
    // more", while 4 files less the 1 named leave "3 more". Mixing up the two counts would change
    // the text.
    RunSummary oneMoreTitle{.created = 8, .numbered = 4, .firstNumberedName = "P_1A (2).dvdid.xml"};
    for (const auto* title : {"P", "Q", "R", "S"})
        oneMoreTitle.noteTitleSharingAName(title);

    const Case cases[] = {
        {"nothing",
         {},
         {"0 disc-ID files are in \"/x/\": 0 new, 0 updated, 0 already up to date.\n"
          "The collection lists no title.",
          "0 Disc-ID-Dateien liegen in \"/x/\": 0 neu, 0 aktualisiert, 0 bereits aktuell.\n"
          "Die Sammlung enthält keinen Titel.",
          "0 fichier d’ID de disque se trouve dans \"/x/\"\u00a0: 0 nouveau(x), 0 mis à jour, 0 déjà à "
          "jour.\n"
          "La collection ne contient aucun titre."}},
        {"one of each",
         oneOfEach,
         {"1 disc-ID file is in \"/x/\": 1 new, 0 updated, 0 already up to date.\n"
          "1 title shares its name with another title (\"A\"): its file is \"A_1A (2).dvdid.xml\".\n"
          "1 disc side has a numbered name because its own name is taken by what Tarnwick may not replace: "
          "\"N0_1A.dvdid.xml\" by a folder.\n"
          "1 disc side is listed again with the same title and disc identifier: it needs no file of its "
          "own.\n"
          "1 disc identifier does not have 16 characters, so it has no file: \"C\", disc 1, side B.\n"
          "1 title lists no disc: it has no disc-ID file.",
          "1 Disc-ID-Datei liegt in \"/x/\": 1 neu, 0 aktualisiert, 0 bereits aktuell.\n"
          "1 Titel hat denselben Namen wie ein anderer Titel (\"A\"): Seine Datei heißt \"A_1A "
          "(2).dvdid.xml\".\n"
          "1 Discseite hat einen nummerierten Namen, weil ihr eigener Name von etwas belegt ist, das "
          "Tarnwick "
          "nicht ersetzen darf: \"N0_1A.dvdid.xml\" von einem Ordner.\n"
          "1 Discseite ist mit demselben Titel und derselben Disc-Kennung noch einmal aufgeführt: Sie "
          "braucht "
          "keine eigene Datei.\n"
          "1 Disc-Kennung hat nicht 16 Zeichen und daher keine Datei: \"C\", Disc 1, Seite B.\n"
          "1 Titel führt keine Disc auf: Für ihn gibt es keine Disc-ID-Datei.",
          "1 fichier d’ID de disque se trouve dans \"/x/\"\u00a0: 1 nouveau(x), 0 mis à jour, 0 déjà à "
          "jour.\n"
          "1 titre porte le même nom qu’un autre titre (\"A\")\u00a0: son fichier est \"A_1A "
          "(2).dvdid.xml\".\n"
          "1 face a un nom numéroté, car son propre nom est pris par ce que Tarnwick ne peut pas "
          "remplacer\u00a0: \"N0_1A.dvdid.xml\" par un dossier.\n"
          "1 face est de nouveau listée avec le même titre et le même identifiant de disque\u00a0: elle n’a "
          "pas besoin de son propre fichier.\n"
          "1 identifiant de disque n’a pas 16 caractères, il n’a donc pas de fichier\u00a0: \"C\", disque 1, "
          "face B.\n"
          "1 titre ne comporte aucun disque\u00a0: il n’a pas de fichier d’ID de disque."}},
        {"two of each, and more than a line names",
         twoOfEach,
         {"2 disc-ID files are in \"/x/\": 2 new, 0 updated, 0 already up to date.\n"
          "5 titles share their name with another title (\"X\", \"Y\", \"Z\" and 2 more): their files are "
          "\"X_1A (2).dvdid.xml\" and 4 more.\n"
          "7 disc sides have numbered names because their own names are taken by what Tarnwick may not "
          "replace: \"N0_1A.dvdid.xml\" by a folder, \"N1_1A.dvdid.xml\" by a folder, \"N2_1A.dvdid.xml\" by "
          "a "
          "folder, \"N3_1A.dvdid.xml\" by a folder, \"N4_1A.dvdid.xml\" by a folder and 2 more names.\n"
          "2 disc sides are listed again with the same title and disc identifier: they need no file of their "
          "own.\n"
          "2 disc identifiers do not have 16 characters, so they have no file: the first is \"Typo\", disc "
          "2, "
          "side A.\n"
          "2 titles list no disc and 2 disc sides have no disc identifier: they have no disc-ID file.",
          "2 Disc-ID-Dateien liegen in \"/x/\": 2 neu, 0 aktualisiert, 0 bereits aktuell.\n"
          "5 Titel haben denselben Namen wie ein anderer Titel (\"X\", \"Y\", \"Z\" und 2 weitere): Ihre "
          "Dateien heißen \"X_1A (2).dvdid.xml\" und 4 weitere.\n"
          "7 Discseiten haben nummerierte Namen, weil ihre eigenen Namen von etwas belegt sind, das Tarnwick "
          "nicht ersetzen darf: \"N0_1A.dvdid.xml\" von einem Ordner, \"N1_1A.dvdid.xml\" von einem Ordner, "
          "\"N2_1A.dvdid.xml\" von einem Ordner, \"N3_1A.dvdid.xml\" von einem Ordner, \"N4_1A.dvdid.xml\" "
          "von "
          "einem Ordner und 2 weitere Namen.\n"
          "2 Discseiten sind mit demselben Titel und derselben Disc-Kennung noch einmal aufgeführt: Sie "
          "brauchen keine eigene Datei.\n"
          "2 Disc-Kennungen haben nicht 16 Zeichen und daher keine Datei: Die erste ist \"Typo\", Disc 2, "
          "Seite A.\n"
          "2 Titel führen keine Disc auf und 2 Discseiten haben keine Disc-Kennung: Für sie gibt es keine "
          "Disc-ID-Datei.",
          "2 fichiers d’ID de disque se trouvent dans \"/x/\"\u00a0: 2 nouveau(x), 0 mis à jour, 0 déjà à "
          "jour.\n"
          "5 titres portent le même nom qu’un autre titre (\"X\", \"Y\", \"Z\" et 2 autres)\u00a0: leurs "
          "fichiers sont \"X_1A (2).dvdid.xml\" et 4 autres.\n"
          "7 faces ont des noms numérotés, car leurs propres noms sont pris par ce que Tarnwick ne peut pas "
          "remplacer\u00a0: \"N0_1A.dvdid.xml\" par un dossier, \"N1_1A.dvdid.xml\" par un dossier, "
          "\"N2_1A.dvdid.xml\" par un dossier, \"N3_1A.dvdid.xml\" par un dossier, \"N4_1A.dvdid.xml\" par "
          "un "
          "dossier et 2 autres noms.\n"
          "2 faces sont de nouveau listées avec le même titre et le même identifiant de disque\u00a0: elles "
          "n’ont pas besoin de leur propre fichier.\n"
          "2 identifiants de disque n’ont pas 16 caractères, ils n’ont donc pas de fichier\u00a0: le premier "
          "est \"Typo\", disque 2, face A.\n"
          "2 titres ne comportent aucun disque et 2 faces n’ont pas d’identifiant de disque\u00a0: ils n’ont "
          "pas de fichier d’ID de disque."}},
        {"a name taken by another user's file, and one more name",
         takenBy(0, 6),
         {"0 disc-ID files are in \"/x/\": 0 new, 0 updated, 0 already up to date.\n"
          "6 disc sides have numbered names because their own names are taken by what Tarnwick may not "
          "replace: \"N0_1A.dvdid.xml\" by another user's file, \"N1_1A.dvdid.xml\" by another user's file, "
          "\"N2_1A.dvdid.xml\" by another user's file, \"N3_1A.dvdid.xml\" by another user's file, "
          "\"N4_1A.dvdid.xml\" by another user's file and one more name.\n"
          "The collection lists no title.",
          "0 Disc-ID-Dateien liegen in \"/x/\": 0 neu, 0 aktualisiert, 0 bereits aktuell.\n"
          "6 Discseiten haben nummerierte Namen, weil ihre eigenen Namen von etwas belegt sind, das Tarnwick "
          "nicht ersetzen darf: \"N0_1A.dvdid.xml\" von der Datei eines anderen Benutzers, "
          "\"N1_1A.dvdid.xml\" "
          "von der Datei eines anderen Benutzers, \"N2_1A.dvdid.xml\" von der Datei eines anderen Benutzers, "
          "\"N3_1A.dvdid.xml\" von der Datei eines anderen Benutzers, \"N4_1A.dvdid.xml\" von der Datei "
          "eines "
          "anderen Benutzers und ein weiterer Name.\n"
          "Die Sammlung enthält keinen Titel.",
          "0 fichier d’ID de disque se trouve dans \"/x/\"\u00a0: 0 nouveau(x), 0 mis à jour, 0 déjà à "
          "jour.\n"
          "6 faces ont des noms numérotés, car leurs propres noms sont pris par ce que Tarnwick ne peut pas "
          "remplacer\u00a0: \"N0_1A.dvdid.xml\" par le fichier d’un autre utilisateur, \"N1_1A.dvdid.xml\" "
          "par "
          "le fichier d’un autre utilisateur, \"N2_1A.dvdid.xml\" par le fichier d’un autre utilisateur, "
          "\"N3_1A.dvdid.xml\" par le fichier d’un autre utilisateur, \"N4_1A.dvdid.xml\" par le fichier "
          "d’un "
          "autre utilisateur et un autre nom.\n"
          "La collection ne contient aucun titre."}},
        {"one more file",
         oneMore,
         {"6 disc-ID files are in \"/x/\": 6 new, 0 updated, 0 already up to date.\n"
          "1 title shares its name with another title (\"T\"): its files are \"T_1A (2).dvdid.xml\" and one "
          "more.",
          "6 Disc-ID-Dateien liegen in \"/x/\": 6 neu, 0 aktualisiert, 0 bereits aktuell.\n"
          "1 Titel hat denselben Namen wie ein anderer Titel (\"T\"): Seine Dateien heißen "
          "\"T_1A (2).dvdid.xml\" und eine weitere.",
          "6 fichiers d’ID de disque se trouvent dans \"/x/\"\u00a0: 6 nouveau(x), 0 mis à jour, 0 déjà à "
          "jour.\n"
          "1 titre porte le même nom qu’un autre titre (\"T\")\u00a0: ses fichiers sont "
          "\"T_1A (2).dvdid.xml\" et un autre."}},
        {"one more title",
         oneMoreTitle,
         {"8 disc-ID files are in \"/x/\": 8 new, 0 updated, 0 already up to date.\n"
          "4 titles share their name with another title (\"P\", \"Q\", \"R\" and one more): their files are "
          "\"P_1A (2).dvdid.xml\" and 3 more.",
          "8 Disc-ID-Dateien liegen in \"/x/\": 8 neu, 0 aktualisiert, 0 bereits aktuell.\n"
          "4 Titel haben denselben Namen wie ein anderer Titel (\"P\", \"Q\", \"R\" und ein weiterer): Ihre "
          "Dateien heißen \"P_1A (2).dvdid.xml\" und 3 weitere.",
          "8 fichiers d’ID de disque se trouvent dans \"/x/\"\u00a0: 8 nouveau(x), 0 mis à jour, 0 déjà à "
          "jour.\n"
          "4 titres portent le même nom qu’un autre titre (\"P\", \"Q\", \"R\" et un autre)\u00a0: leurs "
          "fichiers sont \"P_1A (2).dvdid.xml\" et 3 autres."}},
        {"no identifier, in a run without a file",
         {.titles = 1, .sidesWithoutIdentifier = 1},
         {"0 disc-ID files are in \"/x/\": 0 new, 0 updated, 0 already up to date.\n"
          "1 disc side has no disc identifier: it has no disc-ID file.",
          "0 Disc-ID-Dateien liegen in \"/x/\": 0 neu, 0 aktualisiert, 0 bereits aktuell.\n"
          "1 Discseite hat keine Disc-Kennung: Für sie gibt es keine Disc-ID-Datei.",
          "0 fichier d’ID de disque se trouve dans \"/x/\"\u00a0: 0 nouveau(x), 0 mis à jour, 0 déjà à "
          "jour.\n"
          "1 face n’a pas d’identifiant de disque\u00a0: elle n’a pas de fichier d’ID de disque."}},
    };
    // The detail is built inside the lambda, so that it is worded again for each language.
    // Capturing by reference is fine because the helper finishes its calls before it returns.
    for (const auto& c : cases)
        expectInEveryLanguage(
            c.detail, [&] { return finishedDetail("/x/", c.summary); }, c.what);
}

// The two stopped runs differ in which number is 1, to show which of them governs the noun. German
// has "0 von 1 Titel" but "1 von 3 Titeln", so the form follows the total. French keeps its counts
// in brackets, where the words need not change.
TEST(TranslatedMessages, WhereARunStoppedAndItsProgressReadInEachLanguage)
{
    expectInEveryLanguage(
        {"The run stopped at the title \"B\", 0 of 1 titles converted: the disc-ID files written before are "
         "complete, the later titles were not converted.",
         "Der Lauf endete beim Titel \"B\", 0 von 1 Titel konvertiert: Die zuvor geschriebenen "
         "Disc-ID-Dateien "
         "sind vollständig, die späteren Titel wurden nicht konvertiert.",
         "L’exécution s’est arrêtée au titre \"B\" (titres convertis\u00a0: 0 sur 1)\u00a0: les fichiers "
         "d’ID "
         "de disque écrits avant sont complets, les titres suivants n’ont pas été convertis."},
        [] { return stoppedDetail({.title = "B", .converted = 0, .total = 1}); }, "one title");
    // One title converted out of three: a form chosen by the converted count would give the German
    // singular "Titel" here and fail.
    expectInEveryLanguage(
        {"The run stopped at the title \"B\", 1 of 3 titles converted: the disc-ID files written before are "
         "complete, the later titles were not converted.",
         "Der Lauf endete beim Titel \"B\", 1 von 3 Titeln konvertiert: Die zuvor geschriebenen "
         "Disc-ID-Dateien sind vollständig, die späteren Titel wurden nicht konvertiert.",
         "L’exécution s’est arrêtée au titre \"B\" (titres convertis\u00a0: 1 sur 3)\u00a0: les fichiers "
         "d’ID "
         "de disque écrits avant sont complets, les titres suivants n’ont pas été convertis."},
        [] { return stoppedDetail({.title = "B", .converted = 1, .total = 3}); }, "three titles");
    // The widest caption that a window lays out for: the counts are never grouped.
    expectInEveryLanguage(
        {"Progress: 9999999/9999999", "Fortschritt: 9999999/9999999", "Progression\u00a0: 9999999/9999999"},
        [] { return progressText(9999999, 9999999); }, "progress");
}

// A run in German: its captions, its refusals and its end are German, the folder's path as it is.
class TranslatedRun : public test::ConversionFixture
{};

// Two runs share one fixture: the first finishes in German, the second is refused in French.
// Unlike the cases above, the texts pass through the whole run and are read from what the window
// received, so this also shows that the run words them in the language set at that time.
TEST_F(TranslatedRun, CaptionsRefusalsAndTheEndOfARunAreInTheLanguageInUse)
{
    LanguageGuard guard;
    // Set before the run starts, since the captions are worded while it goes on, beginning with
    // the one for loading.
    i18n::useLanguage("de");
    writeCollection(test::titleOf("T", test::discOf(test::kIdA)) + test::titleOf("U", ""));
    EXPECT_EQ(run(), RunEnd::Finished);
    // One caption for loading, then one for each title of the collection. U has no disc and still
    // counts, so the progress ends at 2/2 although only one file is written.
    EXPECT_EQ(window.captions, (std::vector<std::string>{"Profiler-XML wird geladen...", "Fortschritt: 1/2",
                                                         "Fortschritt: 2/2"}));
    EXPECT_EQ(window.messages, std::vector<std::string>{"Fertig!"});
    // T's disc is given one identifier, which makes the 1 new file, and its detail also counts 1
    // side without one. U supplies the title without a disc. Both facts stand in one sentence.
    EXPECT_EQ(window.details,
              std::vector<std::string>{"1 Disc-ID-Datei liegt in " + text::quoted(exportPath("")) +
                                       ": 1 neu, 0 aktualisiert, 0 bereits aktuell.\n"
                                       "1 Titel führt keine Disc auf und 1 Discseite hat keine Disc-Kennung: "
                                       "Für sie gibt es keine Disc-ID-Datei."});

    i18n::useLanguage("fr");
    // The last comparison wants exactly one detail, so the German run's detail must be gone from
    // the window by then.
    startAfresh();
    // An existing folder is put where the XML file belongs, which makes the run refuse before any
    // conversion. It is turned into text because the window's field and the expected message both
    // hold text.
    const auto folder = text::fromPath(exportFolder);
    window.profilerXml = folder;
    EXPECT_EQ(run(), RunEnd::Refused);
    EXPECT_EQ(window.details,
              std::vector<std::string>{text::quoted(folder) + "\u00a0: un dossier, pas un fichier"});
}

// The system's part of a message cannot be written down here, as it varies with platform and
// locale. The test therefore fails once in English, cuts off the program's own words, and expects
// the remaining reason unchanged in all three languages. The later cases have no such part and are
// compared as fixed texts.
TEST(TranslatedMessages, FileSystemRefusalsReadInEachLanguageWithTheSystemsOwnReason)
{
    TempFolder folder;
    test::writeFile(folder.path() / "plain", "a file");
    // Ends with the separator because the file name is appended directly, both by the expected
    // text below and in the path that the message quotes.
    const auto missing = folder.pathOf("missing") + text::kFolderSeparator;
    // Repeats the real failure on each call. The folder is never created, so the first call and
    // the three later ones meet the same situation. Opening and saving both lie inside failureOf,
    // so the message is caught whichever of them throws.
    const auto write = [&] {
        return failureOf(
            [&] { localFileSystem().OpenExportFolder(missing)->SaveFile("T_1A.dvdid.xml", "x"); });
    };
    // A plain file already stands at this path and stays there, so every call fails in the same
    // way.
    const auto create = [&] {
        return failureOf([&] { localFileSystem().CreateFolder(folder.pathOf("plain")); });
    };
    // The system's reason is the system's, in whatever language it gives it.
    const auto written = text::quoted(missing + "T_1A.dvdid.xml");
    // Cuts by length, so the language must still be English: the prefix of another language is
    // longer or shorter, and the cut would fall inside the sentence or past its end, where substr
    // throws. The words of the prefix are not checked here but by the English comparison below.
    const auto writeReason = write().substr(std::string("Could not write " + written + ": ").size());
    const auto created = text::quoted(folder.pathOf("plain"));
    const auto createReason =
        create().substr(std::string("Could not create folder " + created + ": ").size());
    // With an empty reason the comparisons below could pass although the message told the user
    // nothing of the cause, so the test stops here instead.
    ASSERT_FALSE(writeReason.empty());
    ASSERT_FALSE(createReason.empty());

    // The path stands in the middle in English and French but first in German, so a translation
    // has to place the path itself and cannot merely replace the words before it.
    expectInEveryLanguage({"Could not write " + written + ": " + writeReason,
                           written + " konnte nicht geschrieben werden: " + writeReason,
                           "Impossible d’écrire " + written + "\u00a0: " + writeReason},
                          write, "a save into a missing folder");
    expectInEveryLanguage({"Could not create folder " + created + ": " + createReason,
                           "Der Ordner " + created + " konnte nicht angelegt werden: " + createReason,
                           "Impossible de créer le dossier " + created + "\u00a0: " + createReason},
                          create, "a folder where a file is");
    expectInEveryLanguage(
        {"Could not create the export folder: the path is empty",
         "Der Exportordner konnte nicht angelegt werden: Der Pfad ist leer",
         "Impossible de créer le dossier d’exportation\u00a0: le chemin est vide"},
        [] { return failureOf([] { CreateFolderPath(localFileSystem(), ""); }); }, "an empty path");
    // This function hands its problem back in the result instead of throwing, so failureOf is not
    // used. The text typed is a line break alone.
    expectInEveryLanguage(
        {"it holds no path, only line breaks or tabs",
         "der Text enthält keinen Pfad, nur Zeilenumbrüche oder Tabulatoren",
         "le texte ne contient aucun chemin, seulement des sauts de ligne ou des tabulations"},
        [] { return resolveTypedPath("\r\n", {}, {}, false).problem; }, "line breaks alone");
#ifdef _WIN32
    // The message names the variable of the platform. The test passes the empty home folder as an
    // argument and does not touch the environment.
    constexpr const char* kHome = "USERPROFILE";
#else
    constexpr const char* kHome = "HOME";
    // Between the two slashes and the next one a file URL names its host, here "films", leaving /x
    // as the path. The message quotes the URL as typed and the host by itself.
    expectInEveryLanguage(
        {"The path \"file://films/x\" is no path on this computer: the URL names another computer "
         "(\"films\"), and no path on this one leads to its files",
         "Der Pfad \"file://films/x\" ist kein Pfad auf diesem Computer: die URL nennt einen anderen "
         "Computer "
         "(\"films\"), und kein Pfad auf diesem führt zu seinen Dateien",
         "Le chemin \"file://films/x\" n’est pas un chemin de cet ordinateur\u00a0: l’URL désigne un autre "
         "ordinateur (\"films\"), et aucun chemin sur celui-ci ne mène à ses fichiers"},
        [] { return failureOf([] { resolveUserPath("file://films/x", "/home/ann"); }); }, "another computer");
    // Nothing ever opens this pipe for writing. A plain blocking open for reading would wait for a
    // writer without end, so the check has to recognise the pipe without waiting.
    const auto pipe = folder.pathOf("pipe");
    // Asserted, because without the pipe the open would report a missing file and the three
    // comparisons would fail for a misleading reason.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    expectInEveryLanguage(
        {"a named pipe, not a regular file", "eine benannte Pipe, keine reguläre Datei",
         "un tube nommé, pas un fichier ordinaire"},
        [&] { return openRegularFileForReading(pipe).problem; }, "a named pipe");
#endif
    // The first piece is wrapped in std::string because two C strings, a literal and kHome, cannot
    // be added. The quotation marks around the lone tilde are part of each translation, German and
    // French having their own, while the path keeps straight quotes in all three.
    expectInEveryLanguage(
        {std::string(
             "The path \"~/x\" starts with \"~\", which stands for the home folder, but no home folder "
             "is set (") +
             kHome + " is empty or not set)",
         std::string("Der Pfad \"~/x\" beginnt mit „~“, das für den Benutzerordner steht, aber es ist kein "
                     "Benutzerordner festgelegt (") +
             kHome + " ist leer oder nicht gesetzt)",
         std::string("Le chemin \"~/x\" commence par «\u00a0~\u00a0», qui désigne le dossier personnel, mais "
                     "aucun dossier personnel n’est défini (") +
             kHome + " est vide ou non défini)"},
        [] { return failureOf([] { resolveUserPath("~/x", ""); }); }, "no home folder");
}

} // namespace
} // namespace tarnwick
