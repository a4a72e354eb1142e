/*
 * Tests the parsing of gettext-style catalogues, the plural rules, the filling of placeholders and
 * the choice of the display language. The earlier tests hand small catalogues written in place to
 * a helper that parses them and reports a failed parse, then look texts up in the result. The
 * language tests change state that the whole process shares, namely the current language and the
 * locale variables, so guard objects reset it when a scope ends. The parameterised tests at the
 * end run once per shipped language and hold its catalogue against the template, which is read
 * from disk at run time.
 */
#include "conversion/translation.h"
#include "conversion/ui_language.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace tarnwick::i18n {
namespace {

// Puts the language back to English after a test that picks another.
class LanguageGuard
{
public:
    // Runs on an early return from a failed ASSERT too. It sets English instead of the language
    // that was current before, so a test that uses the guard has to start from English.
    ~LanguageGuard() { useLanguage("en"); }
};

// EXPECT_TRUE records a failed parse but does not stop the test, so something must still be
// returned: the catalogue of an empty text. That fallback is dereferenced unchecked, which relies
// on an empty text being a valid catalogue.
Catalogue parsed(std::string_view text)
{
    std::string problem;
    auto catalogue = Catalogue::parse(text, &problem);
    EXPECT_TRUE(catalogue) << problem << "\n" << text;
    return catalogue ? std::move(*catalogue) : *Catalogue::parse("");
}

// The entry with the empty msgid is the header. In a raw string each \n inside the quotes stays a
// backslash and an n, which the parser has to unescape. The text ends with a real line break and
// the tests append a string that starts with another, so a blank line parts the header from the
// first entry.
constexpr std::string_view kGermanHeader = R"(msgid ""
msgstr ""
"Language: de\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Plural-Forms: nplurals=2; plural=(n != 1);\n"
)";

TEST(CatalogueTest, FindsTextsWithContextsContinuedStringsAndEscapes)
{
    const auto catalogue = parsed(std::string(kGermanHeader) + R"(
#: conversion/messages.cpp
msgid "Finished!"
msgstr "Fertig!"

msgctxt "button"
msgid "Open"
msgstr "Öffnen"

msgid "Open"
msgstr "Offen"

msgid ""
"a text that goes on "
"over lines"
msgstr "ein Text,\n"
"der \"weitergeht\"\t\\ \x41\101"
)");
    EXPECT_EQ(*catalogue.find("", "Finished!"), "Fertig!");
    EXPECT_EQ(*catalogue.find("button", "Open"), "Öffnen");
    EXPECT_EQ(*catalogue.find("", "Open"), "Offen");
    // Strings on successive lines join with nothing between them, in the msgid as in the msgstr.
    // Hexadecimal \x41 and octal \101 are both 65, the letter A, hence the "AA" at the end.
    EXPECT_EQ(*catalogue.find("", "a text that goes on over lines"), "ein Text,\nder \"weitergeht\"\t\\ AA");
    EXPECT_EQ(catalogue.find("", "Go!"), nullptr);
    // The context is part of the key: a text stored without one is not found under "button", and
    // there is no fallback from one to the other.
    EXPECT_EQ(catalogue.find("button", "Finished!"), nullptr);
}

TEST(CatalogueTest, LeavesOutFuzzyUntranslatedAndObsoleteEntries)
{
    const auto catalogue = parsed(std::string(kGermanHeader) + R"(
#, fuzzy
msgid "Go!"
msgstr "Los!"

msgid "Finished!"
msgstr ""

msgid "%1 title"
msgid_plural "%1 titles"
msgstr[0] "%1 Titel"
msgstr[1] ""

#~ msgid "Gone"
#~ msgstr "Weg"

#, c-format
msgid "Kept"
msgstr "Behalten"
)");
    EXPECT_EQ(catalogue.find("", "Go!"), nullptr);
    EXPECT_EQ(catalogue.find("", "Finished!"), nullptr);
    // Count 1 picks form 0, which is filled in, and still nothing is found: a single empty form
    // withholds the whole plural entry, so a language never shows half of its forms.
    EXPECT_EQ(catalogue.findPlural("", "%1 title", 1), nullptr);
    EXPECT_EQ(catalogue.find("", "Gone"), nullptr);
    EXPECT_EQ(*catalogue.find("", "Kept"), "Behalten");
    // The checks of the catalogues see every entry, fuzzy ones too.
    ASSERT_EQ(catalogue.entries().size(), 5u);
    // The entries keep the order of the text, with the header at 0: "Go!" is 1, "Finished!" 2, "%1
    // title" 3 and "Kept" 4. The obsolete "Gone" takes no place. "Kept" has a flag line as well,
    // but its c-format flag must not count as fuzzy.
    EXPECT_TRUE(catalogue.entries()[1].fuzzy);
    EXPECT_FALSE(catalogue.entries()[4].fuzzy);
}

TEST(CatalogueTest, RefusesBrokenCataloguesWithTheLine)
{
    struct Case
    {
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        {"msgid \"a\"\nmsgstr \"b", "line 2: a string that is not well quoted"},
        {"msgid \"a\"\n\n\"stray\"\n", "line 3:"},
        {"msgstr \"b\"\n", "line 1: msgstr out of place"},
        {"msgid \"a\"\nmsgid \"b\"\n", "line 2:"},
        {"msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[1] \"x\"\n", "line 3: msgstr[N] out of order"},
        {"msgid \"a\"\nmsgstr \"b\"\nmsgfoo \"c\"\n", "line 3: an unknown field"},
        {"msgid \"a\"\n", "an entry without msgid or msgstr at the end"},
        {"msgid \"\"\nmsgstr \"Plural-Forms: nplurals=2; plural=(n !! 1);\\n\"\n", "Plural-Forms"},
        {"msgid \"\"\nmsgstr \"Plural-Forms: plural=n;\\n\"\n", "Plural-Forms"},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that a message left by one case cannot satisfy the next.
        std::string problem;
        EXPECT_FALSE(Catalogue::parse(c.text, &problem)) << c.text;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.text << " gave: " << problem;
    }
}

TEST(CatalogueTest, PluralFormsFollowTheLanguagesRule)
{
    struct Case
    {
        const char* rule;
        std::vector<std::pair<std::uint64_t, std::size_t>> countsAndForms;
    };
    // The counts sit where a rule changes its answer. In the Polish rule 22 gives 22%10 = 2 and
    // 22%100 = 22, which is at least 20, so form 1; 12 also ends in 2, but 12%100 = 12 is neither
    // below 10 nor at least 20, so form 2. 112 and 122 repeat this past one hundred. In the
    // Russian rule 11 ends in 1 but is shut out by n%100!=11, and falls through to form 2.
    const Case cases[] = {
        {"nplurals=2; plural=(n != 1);", {{0, 1}, {1, 0}, {2, 1}, {21, 1}}},                       // German
        {"nplurals=2; plural=(n > 1);", {{0, 0}, {1, 0}, {2, 1}, {1000000, 1}}},                   // French
        {"nplurals=1; plural=0;", {{0, 0}, {1, 0}, {7, 0}}},                                       // Japanese
        {"nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);", // Polish
         {{1, 0}, {2, 1}, {4, 1}, {5, 2}, {12, 2}, {22, 1}, {25, 2}, {112, 2}, {122, 1}}},
        {"nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : "
         "2);",
         {{1, 0}, {11, 2}, {21, 0}, {3, 1}, {13, 2}, {0, 2}}}, // Russian
        {"nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : "
         "5);",
         {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {11, 4}, {100, 5}, {102, 5}}},                       // Arabic
        {"nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;", {{1, 0}, {3, 1}, {5, 2}}}, // Czech
        {"nplurals=2; plural=!(n == 1);", {{1, 0}, {2, 1}}},
        {"nplurals=2; plural=n/0 + n%0;", {{5, 0}}}, // no division by zero, whatever a rule says
    };
    for (const auto& c : cases) {
        // Wraps the rule in a catalogue that is nothing but a header. The "\\n" puts the escape
        // into the quoted string, while the "\n" after the quote ends the line.
        const auto catalogue =
            parsed(std::string("msgid \"\"\nmsgstr \"Plural-Forms: ") + c.rule + "\\n\"\n");
        for (const auto& [count, form] : c.countsAndForms)
            EXPECT_EQ(catalogue.pluralIndex(count), form) << c.rule << " for " << count;
    }
}

TEST(CatalogueTest, APluralTextTakesTheFormOfItsCount)
{
    const auto french = parsed(R"(msgid ""
msgstr "Plural-Forms: nplurals=2; plural=(n > 1);\n"

msgid "%1 title"
msgid_plural "%1 titles"
msgstr[0] "%1 titre"
msgstr[1] "%1 titres"
)");
    // Zero is the count that tells this rule from the English one: 0 > 1 is false, so it takes
    // form 0, the singular.
    EXPECT_EQ(*french.findPlural("", "%1 title", 0), "%1 titre");
    EXPECT_EQ(*french.findPlural("", "%1 title", 1), "%1 titre");
    EXPECT_EQ(*french.findPlural("", "%1 title", 2), "%1 titres");
    EXPECT_EQ(french.pluralForms(), 2u);
}

// One English text counted in two senses, and the template that the tools make, whose header is fuzzy
// and holds no rule of a language yet.
TEST(CatalogueTest, APluralTextWithAContextAndATemplateHeader)
{
    const auto german = parsed(R"(#, fuzzy
msgid ""
msgstr "Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\n"

msgctxt "titles"
msgid "%1 and %2 more"
msgid_plural "%1 and %2 more"
msgstr[0] "%1 und %2 weiterer"
msgstr[1] "%1 und %2 weitere"

msgctxt "names"
msgid "%1 and %2 more"
msgid_plural "%1 and %2 more"
msgstr[0] "%1 und %2 weiterer Name"
msgstr[1] "%1 und %2 weitere Namen"
)");
    // INTEGER and EXPRESSION give no usable rule, yet the catalogue parses and its forms follow n
    // != 1: count 0 gives form 1 and count 1 gives form 0.
    EXPECT_EQ(german.pluralIndex(0), 1u);
    EXPECT_EQ(german.pluralIndex(1), 0u);
    EXPECT_EQ(*german.findPlural("titles", "%1 and %2 more", 1), "%1 und %2 weiterer");
    EXPECT_EQ(*german.findPlural("names", "%1 and %2 more", 2), "%1 und %2 weitere Namen");
    EXPECT_EQ(german.findPlural("", "%1 and %2 more", 2), nullptr);
    // This call takes no catalogue and so does not consult the one parsed above. It goes by the
    // current language, which has to be English here, and then picks between the two English texts
    // by the count.
    EXPECT_EQ(trPluralContext("names", "%1 and one more", "%1 and %2 more", 1), "%1 and one more");
    EXPECT_EQ(trPluralContext("names", "%1 and one more", "%1 and %2 more", 0), "%1 and %2 more");
}

TEST(FormatTest, FillsPlaceholdersInAnyOrder)
{
    struct Case
    {
        std::string_view pattern;
        std::string_view expected;
    };
    // The arguments are "3" and "10", so "%1%2%1" gives "3", "10", "3" run together. A percent
    // sign without a digit after it stays, as does %3, which has no argument. Doubling the sign is
    // no escape: in "%%1" the first one stays and %1 is still filled.
    const Case cases[] = {
        {"%1 of %2 titles", "3 of 10 titles"},
        {"%2 Titel, davon %1", "10 Titel, davon 3"},
        {"%1%2%1", "3103"},
        {"100% done, %3 stays, %", "100% done, %3 stays, %"},
        {"%%1", "%3"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format(c.pattern, {"3", "10"}), c.expected) << c.pattern;
}

TEST(FormatTest, FindsEachPlaceholderOnce)
{
    // The numbers come back sorted and without repeats. The catalogue tests below rely on this,
    // since a translation may reorder or repeat its placeholders and still compare equal to its
    // source.
    EXPECT_EQ(placeholdersOf("%2 of %1, %2"), (std::vector<int>{1, 2}));
    EXPECT_EQ(placeholdersOf("100% and %"), std::vector<int>{});
    EXPECT_EQ(placeholdersOf("%9"), std::vector<int>{9});
}

TEST(LanguageTest, PicksTheFirstShippedLanguageAndElseEnglish)
{
    struct Case
    {
        std::vector<std::string> preferred;
        std::string_view expected;
    };
    // Case, the separator, the country, the character set and the @ modifier do not affect the
    // match. A language that is not shipped, such as pt_BR, is passed over for the next one, but
    // English ends the search although no catalogue is needed for it.
    const Case cases[] = {
        {{"de_DE.UTF-8"}, "de"},
        {{"fr-CA"}, "fr"},
        {{"FR_fr@euro"}, "fr"},
        {{"pt_BR", "fr"}, "fr"},
        {{"en_GB", "de"}, "en"}, // English asked for before German
        {{"C.UTF-8"}, "en"},
        {{"tr_TR.UTF-8"}, "en"},
        {{}, "en"},
        {{""}, "en"},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& name : c.preferred)
            joined += name + " ";
        EXPECT_EQ(firstShipped(c.preferred), c.expected) << joined;
    }
}

TEST(LanguageTest, TranslatesEveryCallAfterTheLanguageIsPicked)
{
    LanguageGuard guard;
    EXPECT_EQ(tr("Finished!"), "Finished!");
    EXPECT_EQ(trPlural("%1 title", "%1 titles", 1), "%1 title");
    EXPECT_EQ(trPlural("%1 title", "%1 titles", 0), "%1 titles");
    EXPECT_EQ(number(1234567), "1,234,567");
    // The list cannot hold English, because each language in it must change both the text and the
    // grouping of the number. A text without a translation comes back as it was given.
    for (const auto language : shippedLanguages()) {
        useLanguage(language);
        EXPECT_EQ(currentLanguage(), language);
        EXPECT_NE(tr("Finished!"), "Finished!") << language;
        EXPECT_EQ(tr("a text that no catalogue holds"), "a text that no catalogue holds");
        EXPECT_NE(number(1234567), "1,234,567") << language;
    }
    // The loop leaves a shipped language current, so this shows that an unknown name switches to
    // English and does not keep the last choice.
    useLanguage("xx_YY");
    EXPECT_EQ(currentLanguage(), "en");
    EXPECT_EQ(tr("Finished!"), "Finished!");
}

#ifndef _WIN32
// The environment of one case; every variable not named is unset.
class Environment
{
public:
    // Saves and clears all the variables first and sets the case's values only then, so nothing
    // from the machine that runs the tests leaks in. A name passed here has to be one of kNames,
    // since only those are put back.
    explicit Environment(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // The value is copied into a string before unsetenv, after which the pointer from
            // getenv may no longer be valid. The optional keeps a variable that was unset apart
            // from one that was set but empty.
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        for (const auto& [name, value] : values)
            setenv(name, value, 1);
    }
    ~Environment()
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
    }

private:
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(LanguageTest, ReadsTheLanguageFromTheEnvironmentAsGettextDoes)
{
    struct Case
    {
        std::initializer_list<std::pair<const char*, const char*>> environment;
        std::string_view expected;
    };
    // LC_ALL wins over LC_MESSAGES, and that over LANG. LANGUAGE is a list parted by colons that
    // is tried before the locale: "pt_BR:fr" gives fr, while "pt_BR" alone has nothing shipped and
    // falls back to the de of LANG.
    const Case cases[] = {
        {{{"LANG", "de_DE.UTF-8"}}, "de"},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, "fr"},
        {{{"LC_MESSAGES", "fr_FR.UTF-8"}, {"LC_ALL", "de_DE.UTF-8"}}, "de"},
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "fr:de"}}, "fr"},
        {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "pt_BR:fr"}}, "fr"},
        {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "pt_BR"}}, "de"},
        // LANGUAGE does not count in the C locale, nor without one.
        {{{"LANG", "C"}, {"LANGUAGE", "de"}}, "en"},
        {{{"LC_ALL", "C.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "en"},
        {{{"LANGUAGE", "de"}}, "en"},
        {{}, "en"},
    };
    for (const auto& c : cases) {
        // Lives for one pass of the loop, so the variables are restored before the next case saves
        // them again.
        Environment environment{c.environment};
        EXPECT_EQ(firstShipped(preferredUiLanguages()), c.expected);
    }
}
#endif

// The catalogues that ship: each complete for every text of the sources, with the same placeholders.
class ShippedCatalogueTest : public ::testing::TestWithParam<std::string_view>
{};

// An unreadable file fails the test and gives an empty text, hence a catalogue to go on with.
Catalogue readTemplate()
{
    std::ifstream file(TARNWICK_TRANSLATIONS_DIR "/tarnwick.pot", std::ios::binary);
    EXPECT_TRUE(file) << "cannot read " TARNWICK_TRANSLATIONS_DIR "/tarnwick.pot";
    std::stringstream text;
    text << file.rdbuf();
    return parsed(text.str());
}

TEST_P(ShippedCatalogueTest, TranslatesEveryTextWithTheSamePlaceholders)
{
    const auto language = GetParam();
    const auto catalogue = parsed(catalogueText(language));
    const auto source = readTemplate();
    // Without entries the loop below would compare nothing and the test would pass.
    ASSERT_FALSE(source.entries().empty());
    for (const auto& text : source.entries()) {
        if (text.source.empty())
            continue; // the header
        const auto where = std::string(language) + ": \"" + text.source + "\"";
        if (text.sourcePlural.empty()) {
            // find gives null for a text that is missing, fuzzy or left empty, so this one check
            // covers all three.
            const auto* translation = catalogue.find(text.context, text.source);
            ASSERT_NE(translation, nullptr) << where << " has no translation";
            EXPECT_EQ(placeholdersOf(*translation), placeholdersOf(text.source))
                << where << ": " << *translation;
            continue;
        }
        EXPECT_EQ(placeholdersOf(text.source), placeholdersOf(text.sourcePlural)) << "source " << where;
        // findPlural would give only the form of one count. The entry itself is looked up to see
        // every form, and since that also finds fuzzy entries, the flag is checked separately.
        const auto entry =
            std::find_if(catalogue.entries().begin(), catalogue.entries().end(),
                         [&](const auto& e) { return e.context == text.context && e.source == text.source; });
        ASSERT_NE(entry, catalogue.entries().end()) << where << " has no translation";
        EXPECT_FALSE(entry->fuzzy) << where;
        ASSERT_EQ(entry->translations.size(), catalogue.pluralForms()) << where << " needs every plural form";
        for (const auto& form : entry->translations) {
            EXPECT_FALSE(form.empty()) << where;
            EXPECT_EQ(placeholdersOf(form), placeholdersOf(text.sourcePlural)) << where << ": " << form;
        }
    }
}

TEST_P(ShippedCatalogueTest, HoldsNoTextThatTheSourcesLost)
{
    // A text that the sources no longer have is kept by the tools as obsolete (#~), never as a live
    // entry that nothing shows.
    const auto language = GetParam();
    const auto catalogue = parsed(catalogueText(language));
    const auto source = readTemplate();
    // Keyed by context and text together, as the same English text may stand under several
    // contexts. The header has an empty text in both catalogues and so matches like any other
    // entry.
    std::set<std::pair<std::string, std::string>> known;
    for (const auto& text : source.entries())
        known.emplace(text.context, text.source);
    for (const auto& entry : catalogue.entries())
        EXPECT_TRUE(known.count({entry.context, entry.source})) << language << ": \"" << entry.source << "\"";
}

TEST_P(ShippedCatalogueTest, NamesItsLanguageAndItsPluralRule)
{
    const auto language = GetParam();
    const auto catalogue = parsed(catalogueText(language));
    // The rules of the shipped languages: German's "one" is 1 alone, French's 0 and 1.
    const std::vector<std::pair<std::uint64_t, std::size_t>> expected =
        language == "fr" ? std::vector<std::pair<std::uint64_t, std::size_t>>{{0, 0}, {1, 0}, {2, 1}}
                         : std::vector<std::pair<std::uint64_t, std::size_t>>{{0, 1}, {1, 0}, {2, 1}};
    // These counts suffice to tell the two rules apart, which differ at 0. Every language but
    // French is held to the German rule, so shipping one with another rule needs a case of its own
    // above.
    for (const auto& [count, form] : expected)
        EXPECT_EQ(catalogue.pluralIndex(count), form) << language << " for " << count;
    const auto& first = catalogue.entries().front();
    ASSERT_TRUE(first.source.empty());
    // The header text is already unescaped, so the search is for a real line break. It makes the
    // code match whole: "de" would not pass for a header that says "de_AT".
    EXPECT_NE(first.translations.front().find("Language: " + std::string(language) + "\n"),
              std::string::npos);
    EXPECT_NE(first.translations.front().find("charset=UTF-8"), std::string::npos);
}

// The language code becomes part of the test's name, where GoogleTest accepts only letters, digits
// and underscores. A code with a hyphen would have to be changed here first.
INSTANTIATE_TEST_SUITE_P(Languages, ShippedCatalogueTest, ::testing::ValuesIn(shippedLanguages()),
                         [](const auto& language) { return std::string(language.param); });

} // namespace
} // namespace tarnwick::i18n
