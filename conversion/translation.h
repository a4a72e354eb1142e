#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Every text that a user reads goes through this: English in the source is the text's identity and its
// fallback, and the catalogue of the user's language (a gettext .po, compiled in) gives the text that is
// shown. Until a program picks a language, every text is the English one; tests rely on that.
//
// In the source, a text to translate is written as one of the calls below with a string literal, so
// that scripts/update-translations finds it:
//   tr("Finished!")
//   trPlural("%1 title", "%1 titles", count)      (count picks the language's plural form)
//   trContext("button", "Open")                   (one English text with two meanings)
//   trPluralContext("files", "%1 and %2 more", "%1 and %2 more", count)   (both at once)
//   translatable("Please enter an export path!")  (marks a constant that is translated where it is used)
// Placeholders are %1 to %9, filled by format(); a translation may put them in another order.
namespace tarnwick::i18n {

// A gettext catalogue: the translations of one language, read from the text of its .po file.
class Catalogue
{
public:
    // Reads a .po file's text. Entries marked fuzzy and entries without a translation are left out,
    // so that their English text shows. On a fault, nullopt and the line and reason in `problem`.
    static std::optional<Catalogue> parse(std::string_view poText, std::string* problem = nullptr);

    Catalogue(Catalogue&&) noexcept;
    Catalogue& operator=(Catalogue&&) noexcept;
    ~Catalogue();

    // The translation, or nullptr when the catalogue has none.
    const std::string* find(std::string_view context, std::string_view source) const;
    // The plural form for `count`, or nullptr when the catalogue has none.
    const std::string* findPlural(std::string_view context, std::string_view singular,
                                  std::uint64_t count) const;

    // Which of the language's plural forms a count takes (by the catalogue's Plural-Forms header).
    std::size_t pluralIndex(std::uint64_t count) const;
    std::size_t pluralForms() const;

    struct Entry
    {
        std::string context;
        std::string source;
        std::string sourcePlural;              // empty for a text without plural forms
        std::vector<std::string> translations; // one, or one for each plural form
        bool fuzzy = false;
    };
    // Every entry as written, fuzzy and untranslated ones too (for the checks of the catalogues).
    const std::vector<Entry>& entries() const;

private:
    struct Data;
    explicit Catalogue(std::unique_ptr<Data> data);
    std::unique_ptr<Data> data_;
};

// The languages that this build has a catalogue for, besides English, as their codes ("de", "fr").
std::vector<std::string_view> shippedLanguages();
// The .po text of a shipped language, or empty for another.
std::string_view catalogueText(std::string_view language);

// Picks the language of every text from here on: a language code, with or without a region and
// encoding ("de", "de_AT.UTF-8", "fr-CA"). A language without a catalogue gives English. Call it at
// start-up, before a second thread starts.
void useLanguage(std::string_view language);
// Picks the first of the user's preferred languages (see ui_language.h) that has a catalogue, else
// English.
void useSystemLanguage();
// The code of the language in use: "en" or one of shippedLanguages().
std::string_view currentLanguage();

// The first language in `preferred` that has a catalogue, as its code, or "en".
std::string_view firstShipped(const std::vector<std::string>& preferred);

// Marks a text for translation where it is not yet shown: it is translated where it is used, by tr().
template <typename Text>
constexpr Text translatable(Text source)
{
    return source;
}

// The text in the language in use.
std::string_view tr(std::string_view source);
std::string_view trContext(std::string_view context, std::string_view source);
// The form of the text that agrees with count, in the language in use; in English singular for 1.
std::string_view trPlural(std::string_view singular, std::string_view plural, std::uint64_t count);
std::string_view trPluralContext(std::string_view context, std::string_view singular, std::string_view plural,
                                 std::uint64_t count);

// A count as the language in use writes it: "12,345" in English.
std::string number(std::uint64_t count);

// The pattern with %1 to %9 replaced by the arguments in turn. A placeholder without an argument, and
// every other "%", stays as written.
std::string format(std::string_view pattern, std::initializer_list<std::string_view> arguments);

// The placeholders that a text holds, in ascending order, each once ("%2 of %1" gives {1, 2}).
std::vector<int> placeholdersOf(std::string_view text);

} // namespace tarnwick::i18n
