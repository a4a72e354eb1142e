/*
 * Produces a made-up DVD collection as XML text, drawing every choice from one seeded number
 * sequence and the sample tables below. generateExport drives an ExportWriter: prologue, then
 * title once per index, then epilogue, all appending to one buffer that flush moves to the stream.
 * Sample texts stay UTF-8 until they are appended; element and attribute send them through
 * appendEscaped, which calls appendEncoded for the chosen encoding. The writer counts titles,
 * discs and identifiers as it goes, while flush counts bytes, so the summary is complete only
 * after the last flush.
 */
#include "bench/generator.h"

#include <array>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

namespace tarnwick::bench {

namespace {

// splitmix64: small, fast and, unlike the standard distributions, the same on every platform.
class Random
{
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    // The state moves on by a fixed odd step and the shifts and multiplications mix a copy of it,
    // so the mixing never feeds back into the state. Unsigned arithmetic wraps, which the sequence
    // relies on. A seed of 0 works too, because the step is added before mixing.
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // A number from 0 to bound - 1.
    std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }
    // Both ends are included: between(70, 200) asks below for a bound of 131 and adds 0 to 130 to
    // 70. high must not be less than low, as high = low - 1 would make the bound 0 and the
    // remainder undefined.
    int between(int low, int high)
    {
        return low + static_cast<int>(below(static_cast<std::size_t>(high - low + 1)));
    }
    // below(100) gives 0 to 99, so chance(30) holds for 0 to 29. One number is drawn whatever the
    // answer, even for 0 or 100 percent.
    bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }

    // Every slot is equally likely, so repeating an entry in a table raises its weight. The result
    // refers into the array; with a temporary array it must be copied within the same expression,
    // as discs does.
    template <typename T, std::size_t N>
    const T& pick(const std::array<T, N>& items)
    {
        return items[below(N)];
    }

private:
    std::uint64_t state_;
};

// Texts are UTF-8 here; only characters that windows-1252 can hold are used, so that both encodings
// carry the same text. Markup characters are written as they read; the writer escapes them.
constexpr std::array<std::string_view, 40> kTitleWords{
    "Night",   "River",  "Shadow", "Café",    "Señor",   "Return",      "Ocean’s",  "Déjà Vu",
    "Über",    "Naïve",  "Crème",  "Storm",   "Garden",  "Empire",      "Stranger", "Summer",
    "Fiancée", "Mañana", "Legend", "Glass",   "Winter",  "Æon",         "Königs",   "Voyage",
    "Heart",   "Brûlée", "Silent", "Echo",    "Curaçao", "Dragon",      "Œuvre",    "Fjord",
    "Piñata",  "Zoë",    "Island", "Thunder", "Requiem", "Tom & Jerry", "Façade",   "Saga"};
// The plain space fills three of the eight slots, so it joins two words in about 3 of 8 cases.
constexpr std::array<std::string_view, 8> kTitleJoins{" ", " ", " of the ", " – ", ": ", " and ", " — ", " "};
// Three of six slots are empty, so about half of the titles get no ending.
constexpr std::array<std::string_view, 6> kTitleEndings{"", "", "", "?", "!", " (Director’s Cut)"};
constexpr std::array<std::string_view, 36> kFirstNames{
    "Sylvester",  "Renée",   "José",    "Brian",    "Zoë",   "Jürgen", "Björk",    "Ian",    "Chloë",
    "François",   "Åsa",     "Michael", "Penélope", "Ralph", "Mía",    "Stéphane", "Gérard", "Liv",
    "Isabelle",   "Antonio", "Žana",    "Hélène",   "Jack",  "Dolph",  "Noémie",   "Søren",  "Ingrid",
    "Emmanuelle", "Benicio", "Ana",     "Joaquín",  "Kate",  "Salma",  "Mads",     "Audrey", "Anthony"};
constexpr std::array<std::string_view, 36> kLastNames{
    "Stallone",  "Zellweger",   "Ferrer",  "Dennehy",  "Deschanel",  "Prochnow", "Guðmundsdóttir", "McKellen",
    "Sevigny",   "Truffaut",    "Nilsson", "O’Brien",  "Cruz",       "Fiennes",  "Maestro",        "Audran",
    "Depardieu", "Ullmann",     "Huppert", "Banderas", "Štěpánková", "Mirren",   "Nicholson",      "Lundgren",
    "Lvovsky",   "Kierkegaard", "Bergman", "Béart",    "del Toro",   "de Armas", "Phoenix",        "Winslet",
    "Hayek",     "Mikkelsen",   "Tautou",  "Hopkins"};
constexpr std::array<std::string_view, 12> kRoles{
    "Himself",    "Detective Ramírez",     "The Stranger", "Dr. Krüger",      "Nurse", "Guardsman #1",
    "Café Owner", "Voice of the Narrator", "Young Élise",  "Captain O’Neill", "Pilot", "Bartender"};
// Runs parallel to kCreditSubtypes: credits uses one index for both, so "Music" at 5 goes with
// "Composer" at 5. Entries must be added, removed or moved in both tables together.
constexpr std::array<std::string_view, 8> kCreditTypes{
    "Direction", "Writing", "Production", "Cinematography", "Film Editing", "Music", "Sound", "Art"};
constexpr std::array<std::string_view, 8> kCreditSubtypes{"Director",
                                                          "Screenwriter",
                                                          "Producer",
                                                          "Director of Photography",
                                                          "Film Editor",
                                                          "Composer",
                                                          "Sound Re-Recording Mixer",
                                                          "Production Designer"};
constexpr std::array<std::string_view, 10> kGenres{"Action",      "Comedy",   "Drama",   "Horror",
                                                   "Thriller",    "Fantasy",  "Romance", "Western",
                                                   "Documentary", "Animation"};
constexpr std::array<std::string_view, 8> kStudios{
    "Tristar Pictures", "Canal+",  "New Line Cinema",   "Twentieth Century Fox",
    "Studio Ghibli",    "Gaumont", "Alliance Atlantis", "Universal Pictures"};
constexpr std::array<std::string_view, 6> kLanguages{"English", "French",  "Spanish",
                                                     "German",  "Italian", "Commentary"};
constexpr std::array<std::string_view, 4> kAudioFormats{"Dolby Digital 5.1", "Dolby Digital Stereo", "DTS",
                                                        "Dolby Digital Mono"};
constexpr std::array<std::string_view, 5> kRatings{"G", "PG", "PG-13", "R", "NR"};
// The tags, quotes and ampersands here are part of the text, not of the XML. They pass through
// appendEscaped, so <b> reaches the export as &lt;b&gt;.
constexpr std::array<std::string_view, 16> kOverviewPhrases{
    "He never fought a battle he couldn’t win – except the one raging within his own soul.",
    "From the director of <i>The Glass Garden</i> comes a tale of love, loss and crème brûlée.",
    "An ex-soldier haunted by memories returns to the small town he left behind.",
    "\"A masterpiece,\" says the critic — and audiences agree.",
    "<b>Digitally remastered</b> and presented in its original aspect ratio.",
    "Set against the fjords of the north, the saga follows three generations of one family.",
    "Naïve and fearless, she takes on the empire that took everything from her.",
    "Features the Oscar®-winning score & more than 60 minutes of bonus material.",
    "Now he’s searching for peace, but finds instead an over-zealous sheriff who’s spoiling for a fight.",
    "The legendary <b>John Wayne</b> reprises his role in the follow-up to <i>True Grit</i>.",
    "Two strangers meet in a café in Curaçao… and nothing is ever the same.",
    "Price: €19.95 – limited édition with collector’s booklet.",
    "This pulse-pounding thriller will keep you on the edge of your seat until the final frame.",
    "When the storm comes, the island’s secrets rise with the tide.",
    "Winner of the Palme d’Or — “a triumph of cinema”.",
    "Contains the featurette \"Behind the Façade: A Look Back\" <and> a trailer gallery."};
constexpr std::array<std::string_view, 16> kFeatureNames{
    "FeatureSceneAccess",           "FeatureCommentary", "FeatureTrailer",         "FeaturePhotoGallery",
    "FeatureDeletedScenes",         "FeatureMakingOf",   "FeatureProductionNotes", "FeatureGame",
    "FeatureDVDROMContent",         "FeatureMultiAngle", "FeatureMusicVideos",     "FeatureInterviews",
    "FeatureStoryboardComparisons", "FeatureOuttakes",   "FeatureClosedCaptioned", "FeatureTHXCertified"};
constexpr std::array<std::string_view, 22> kLockNames{
    "Entire",         "Covers",      "Title",        "MediaType",       "Overview",    "Regions",
    "Genres",         "SRP",         "Studios",      "DiscInformation", "Cast",        "Crew",
    "Features",       "AudioTracks", "Subtitles",    "EasterEggs",      "RunningTime", "ReleaseDate",
    "ProductionYear", "CaseType",    "VideoFormats", "Rating"};

// The windows-1252 byte for each code point from U+0152 up that the code page holds in 0x80-0x9F.
struct Windows1252Extra
{
    char32_t codePoint;
    unsigned char byte;
};
// There are 27 entries for 32 byte values, because windows-1252 leaves 0x81, 0x8D, 0x8F, 0x90 and
// 0x9D unassigned. The order follows the bytes, not the code points, so the lookup goes through
// the table from the start.
constexpr std::array<Windows1252Extra, 27> kWindows1252Extras{{
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
    {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
    {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
    {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
    {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
}};

// Appends UTF-8 text in the export's encoding. Characters outside windows-1252 become numeric
// character references there, as an exporter must write them.
void appendEncoded(std::string& out, std::string_view utf8, ExportEncoding encoding)
{
    if (encoding == ExportEncoding::Utf8) {
        out += utf8;
        return;
    }
    for (std::size_t i = 0; i < utf8.size();) {
        // char may be signed, which would make every byte from 0x80 up negative and send it into
        // the ASCII branch below.
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // The lead byte gives the sequence length and the mask keeps its payload bits. For é, the
        // bytes C3 A9, the length is 2, C3 gives 3, and 3 << 6 | 0x29 is 0xE9. The text must be
        // well-formed UTF-8, since the following bytes are read without a check.
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        char32_t codePoint = lead & (length == 2 ? 0x1Fu : length == 3 ? 0x0Fu : 0x07u);
        for (std::size_t k = 1; k < length; ++k)
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        i += length;
        // From 0xA0 to 0xFF the windows-1252 byte equals the code point, so é goes out as 0xE9.
        // Code points 0x80 to 0x9F must not take this path, because the code page uses those bytes
        // for other characters.
        if (codePoint >= 0xA0 && codePoint <= 0xFF) {
            out += static_cast<char>(codePoint);
            continue;
        }
        bool found = false;
        for (const auto& extra : kWindows1252Extras) {
            if (extra.codePoint == codePoint) {
                out += static_cast<char>(extra.byte);
                found = true;
                break;
            }
        }
        // The ě of "Štěpánková", U+011B, is in neither range nor table and goes out as &#283;,
        // while the Š before it is found as 0x8A.
        if (!found)
            out += "&#" + std::to_string(static_cast<std::uint32_t>(codePoint)) + ";";
    }
}

// Copies the runs between markup characters through appendEncoded and puts an entity in place of
// each markup character: "Tom & Jerry" becomes "Tom ", &amp; and " Jerry". Escaping has to come
// before encoding, or the & of a numeric reference would itself be escaped. Scanning byte by byte
// works on UTF-8 because every byte of a multi-byte character is 0x80 or more and matches no case.
// Both quote characters are replaced as well, since attribute values use this too.
void appendEscaped(std::string& out, std::string_view text, ExportEncoding encoding)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string_view entity;
        switch (text[i]) {
        case '&':
            entity = "&amp;";
            break;
        case '<':
            entity = "&lt;";
            break;
        case '>':
            entity = "&gt;";
            break;
        case '"':
            entity = "&quot;";
            break;
        case '\'':
            entity = "&apos;";
            break;
        default:
            // Continues the loop rather than leaving the switch, so an ordinary character just
            // lengthens the current run.
            continue;
        }
        appendEncoded(out, text.substr(start, i - start), encoding);
        out += entity;
        start = i + 1;
    }
    // Writes the run after the last entity, or the whole text if there was none.
    appendEncoded(out, text.substr(start), encoding);
}

// Builds one title at a time into a buffer that the caller flushes.
class ExportWriter
{
public:
    ExportWriter(ExportEncoding encoding, std::uint64_t seed) : encoding_(encoding), random_(seed) {}

    // Every method below only appends here; flush writes it out and empties it between titles, so
    // it may hold any number of whole titles.
    std::string buffer;
    // title and discs fill in the counts. The byte count stays behind by whatever is still in the
    // buffer until flush adds it.
    GeneratedExport summary;

    // The declared encoding has to agree with what appendEncoded writes, as a parser decodes the
    // bytes by it. It must come first in the output, once, before any title.
    void prologue()
    {
        buffer += encoding_ == ExportEncoding::Utf8 ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                                    : "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n";
        buffer += "<!--DVD Profiler Collection Export-->\r\n<Collection>\r\n";
    }

    void epilogue() { buffer += "</Collection>\r\n"; }

    // Appends one whole DVD element. The draws happen in the order of the calls, so adding,
    // removing or moving one changes everything after it for the same seed, later titles included.
    // No draw depends on the encoding, which is what lets both encodings carry the same text.
    void title(std::size_t index)
    {
        ++summary.titles;
        // Drawn once and used twice: ID gets the twelve digits as they are, UPC gets them split,
        // such as 012345678901 as 012345-678901.
        const auto upc = digits(12);
        // Kept in a variable because Title and SortTitle must carry the same text; a second call
        // would draw another.
        const auto name = titleText(index);
        // Released uses the year after this one, so its dates run from 1931 to 2013.
        const int year = random_.between(1930, 2012);
        open(1, "DVD");
        element(2, "ProfileTimestamp", date(year) + "T23:03:06.000Z");
        element(2, "ID", upc);
        open(2, "MediaTypes");
        element(3, "DVD", "True");
        element(3, "HDDVD", "False");
        element(3, "BluRay", random_.chance(10) ? "True" : "False");
        close(2, "MediaTypes");
        element(2, "UPC", upc.substr(0, 6) + "-" + upc.substr(6));
        element(2, "CollectionNumber", std::to_string(index + 1));
        element(2, "CollectionType", random_.chance(90) ? "Owned" : "Wish List");
        element(2, "Title", name);
        element(2, "DistTrait", random_.chance(30) ? "Special Edition" : "");
        element(2, "OriginalTitle", random_.chance(20) ? titleWords(2) : "");
        element(2, "CountryOfOrigin", random_.chance(50) ? "United States" : "");
        element(2, "ProductionYear", std::to_string(year));
        element(2, "Released", date(year + 1));
        element(2, "RunningTime", std::to_string(random_.between(70, 200)));
        element(2, "RatingSystem", "Film");
        element(2, "Rating", std::string(random_.pick(kRatings)));
        element(2, "RatingAge", std::to_string(random_.between(0, 18)));
        element(2, "RatingVariant", "0");
        element(2, "CaseType", "Keep Case");
        list(2, "Genres", "Genre", kGenres, random_.between(1, 3));
        list(2, "Regions", "Region", std::array<std::string_view, 3>{"1", "2", "4"}, 1);
        format();
        features();
        list(2, "Studios", "Studio", kStudios, random_.between(0, 3));
        list(2, "MediaCompanies", "MediaCompany", kStudios, random_.between(0, 2));
        audio();
        list(2, "Subtitles", "Subtitle", kLanguages, random_.between(0, 3));
        srp();
        actors();
        credits();
        element(2, "Overview", overview());
        element(2, "EasterEggs",
                random_.chance(20) ? "Hidden clip – answer the trivia game without mistakes." : "");
        discs();
        element(2, "SortTitle", name);
        element(2, "LastEdited", date(2007) + "T10:33:58.000Z");
        element(2, "WishPriority", "0");
        purchase();
        // Written as raw markup because element cannot add attributes, and the fixed values hold
        // nothing to escape.
        line(2, "<Review Film=\"0\" Video=\"0\" Audio=\"0\" Extras=\"0\"/>");
        element(2, "Events", "");
        open(2, "BoxSet");
        element(3, "Parent", "");
        element(3, "Contents", "");
        close(2, "BoxSet");
        open(2, "LoanInfo");
        element(3, "Loaned", "False");
        close(2, "LoanInfo");
        element(2, "Notes", random_.chance(10) ? "Bought at the “Marché aux Puces”." : "");
        element(2, "Tags", "");
        open(2, "Locks");
        for (const auto lock : kLockNames)
            element(3, lock, random_.chance(5) ? "True" : "False");
        close(2, "Locks");
        close(1, "DVD");
    }

private:
    // Two spaces per level. The level must not be negative, as the cast would turn it into a huge
    // count.
    void indent(int level) { buffer.append(static_cast<std::size_t>(level) * 2, ' '); }

    void line(int level, std::string_view markup)
    {
        indent(level);
        buffer += markup;
        buffer += "\r\n";
    }

    // Must be paired with a close of the same level and name; nothing keeps track of open
    // elements. Names go out unescaped, so they have to be valid XML names already.
    void open(int level, std::string_view name)
    {
        indent(level);
        buffer += '<';
        buffer += name;
        buffer += ">\r\n";
    }

    void close(int level, std::string_view name)
    {
        indent(level);
        buffer += "</";
        buffer += name;
        buffer += ">\r\n";
    }

    // An element with text, or the empty-element form for the empty text, as the exporter writes it.
    void element(int level, std::string_view name, std::string_view text)
    {
        indent(level);
        buffer += '<';
        buffer += name;
        if (text.empty()) {
            buffer += "/>\r\n";
            return;
        }
        buffer += '>';
        appendEscaped(buffer, text, encoding_);
        buffer += "</";
        buffer += name;
        buffer += ">\r\n";
    }

    // Starts with a space, so it can follow the tag name or another attribute. The caller has
    // written "<Name" before it and ends the tag afterwards. An empty value still gives the
    // attribute, as Name="".
    void attribute(std::string_view name, std::string_view value)
    {
        buffer += ' ';
        buffer += name;
        buffer += "=\"";
        appendEscaped(buffer, value, encoding_);
        buffer += '"';
    }

    // A count of 0 gives the empty-element form and draws nothing. Otherwise each item is picked
    // independently, so the same genre or studio can appear twice in one list.
    template <std::size_t N>
    void list(int level, std::string_view listName, std::string_view itemName,
              const std::array<std::string_view, N>& items, int count)
    {
        if (count == 0) {
            element(level, listName, "");
            return;
        }
        open(level, listName);
        for (int i = 0; i < count; ++i)
            element(level + 1, itemName, random_.pick(items));
        close(level, listName);
    }

    // Returns text because the first digits may be zeros, which a number would lose.
    std::string digits(int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += static_cast<char>('0' + random_.below(10));
        return text;
    }

    // Always 16 upper-case hexadecimal digits, the length that discs tests for when it counts
    // identifiers.
    std::string hexIdentifier()
    {
        static constexpr std::string_view kHex = "0123456789ABCDEF";
        std::string text;
        for (int i = 0; i < 16; ++i)
            text += kHex[random_.below(16)];
        return text;
    }

    // Days stop at 28 so that the date exists in every month of every year. A four-digit year
    // gives 10 characters and a terminator, which fits the 16 bytes.
    std::string date(int year)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, random_.between(1, 12),
                      random_.between(1, 28));
        return text;
    }

    // Puts a join between words, so a count of 3 gives three words and two joins. The first word
    // is written before the loop, so even a count of 0 gives one word.
    std::string titleWords(int count)
    {
        std::string text(random_.pick(kTitleWords));
        for (int i = 1; i < count; ++i) {
            text += random_.pick(kTitleJoins);
            text += random_.pick(kTitleWords);
        }
        return text;
    }

    // Unique within the export, so that no two titles share a disc-ID file name.
    std::string titleText(std::size_t index)
    {
        // The number is what makes titles differ: no word, join or ending contains a digit, so
        // index 0 might give "The Night River 1?" and no other index can give a 1 there.
        auto text = (random_.chance(30) ? "The " : "") + titleWords(random_.between(1, 4));
        text += ' ';
        text += std::to_string(index + 1);
        text += random_.pick(kTitleEndings);
        return text;
    }

    // Joins 2 to 8 phrases with spaces; a phrase can repeat. The result is still unescaped, and
    // element escapes it when title writes it.
    std::string overview()
    {
        std::string text;
        const int sentences = random_.between(2, 8);
        for (int i = 0; i < sentences; ++i) {
            if (i > 0)
                text += ' ';
            text += random_.pick(kOverviewPhrases);
        }
        return text;
    }

    void format()
    {
        open(2, "Format");
        element(3, "FormatAspectRatio", random_.chance(70) ? "2.35" : "");
        element(3, "FormatVideoStandard", random_.chance(70) ? "NTSC" : "PAL");
        for (const auto name : {"FormatLetterBox", "FormatPanAndScan", "FormatFullFrame", "Format16X9",
                                "FormatDualSided", "FormatDualLayered"})
            element(3, name, random_.chance(50) ? "True" : "False");
        close(2, "Format");
    }

    void features()
    {
        open(2, "Features");
        for (const auto name : kFeatureNames)
            element(3, name, random_.chance(40) ? "True" : "False");
        element(3, "OtherFeatures", random_.chance(25) ? "Preview of the video game & a sneak peek" : "");
        close(2, "Features");
    }

    void audio()
    {
        open(2, "Audio");
        const int tracks = random_.between(1, 3);
        for (int i = 0; i < tracks; ++i) {
            open(3, "AudioTrack");
            element(4, "AudioContent", random_.pick(kLanguages));
            element(4, "AudioFormat", random_.pick(kAudioFormats));
            close(3, "AudioTrack");
        }
        close(2, "Audio");
    }

    void srp()
    {
        // Drawn once so that the attribute and the element's text agree, for example €19.95 and
        // 19.95. The text skips appendEscaped because it holds only digits and a point.
        const auto price = std::to_string(random_.between(5, 40)) + ".95";
        indent(2);
        buffer += "<SRP";
        attribute("DenominationType", "EUR");
        attribute("DenominationDesc", "Euro");
        attribute("FormattedValue", "€" + price);
        buffer += '>';
        buffer += price;
        buffer += "</SRP>\r\n";
    }

    // Adds the attributes that actors and credits share, so it must be called between writing the
    // tag name and ending the tag. A birth year is drawn in about 30 of 100 cases; otherwise the
    // value is "0".
    void person(std::string_view firstName, std::string_view lastName)
    {
        attribute("FirstName", firstName);
        attribute("MiddleName", random_.chance(15) ? "J." : "");
        attribute("LastName", lastName);
        attribute("BirthYear", random_.chance(30) ? std::to_string(random_.between(1920, 1990)) : "0");
    }

    void actors()
    {
        // About 8 in 100 titles have no cast and get the empty element; for those the second
        // number is not drawn.
        const int count = random_.chance(8) ? 0 : random_.between(1, 50);
        if (count == 0) {
            element(2, "Actors", "");
            return;
        }
        open(2, "Actors");
        for (int i = 0; i < count; ++i) {
            indent(3);
            // A divider takes the place of an actor and uses up one of count, so the list can hold
            // fewer actors than count.
            if (random_.chance(3)) {
                buffer += "<Divider";
                attribute("Caption", titleWords(1));
                attribute("Type", "Episode");
                buffer += "/>\r\n";
                continue;
            }
            buffer += "<Actor";
            person(random_.pick(kFirstNames), random_.pick(kLastNames));
            attribute("Role", random_.pick(kRoles));
            attribute("CreditedAs", "");
            attribute("Voice", random_.chance(5) ? "True" : "False");
            attribute("Uncredited", random_.chance(5) ? "True" : "False");
            buffer += "/>\r\n";
        }
        close(2, "Actors");
    }

    void credits()
    {
        const int count = random_.chance(8) ? 0 : random_.between(1, 24);
        if (count == 0) {
            element(2, "Credits", "");
            return;
        }
        open(2, "Credits");
        for (int i = 0; i < count; ++i) {
            indent(3);
            buffer += "<Credit";
            person(random_.pick(kFirstNames), random_.pick(kLastNames));
            // One index for both tables keeps the type and subtype of a credit matched.
            const auto type = random_.below(kCreditTypes.size());
            attribute("CreditType", kCreditTypes[type]);
            attribute("CreditSubtype", kCreditSubtypes[type]);
            attribute("CreditedAs", "");
            buffer += "/>\r\n";
        }
        close(2, "Credits");
    }

    void discs()
    {
        // The slots set the weights: out of eight, one gives no disc, four give one, two give two
        // and one gives three, or 11 discs per 8 titles on average.
        const int count = random_.pick(std::array<int, 8>{0, 1, 1, 1, 1, 2, 2, 3});
        if (count == 0) {
            element(2, "Discs", "");
            return;
        }
        open(2, "Discs");
        for (int disc = 1; disc <= count; ++disc) {
            ++summary.discs;
            const bool dualSided = random_.chance(8);
            // About 5 in 100 discs have no identifier on side A, and side B has one only on a
            // dual-sided disc. A missing identifier is an empty string, which element writes as an
            // empty element.
            const auto sideA = random_.chance(95) ? hexIdentifier() : std::string();
            const auto sideB = dualSided ? hexIdentifier() : std::string();
            // Adds 0, 1 or 2 for the disc. A dual-sided disc without an identifier on side A still
            // counts 1 for side B.
            summary.discIdSides += (sideA.size() == 16 ? 1u : 0u) + (sideB.size() == 16 ? 1u : 0u);
            open(3, "Disc");
            element(4, "DescriptionSideA",
                    disc == 1 ? "Main Feature" : "Bonus Material – Part " + std::to_string(disc));
            element(4, "DescriptionSideB", dualSided ? "Widescreen" : "");
            element(4, "DiscIDSideA", sideA);
            element(4, "DiscIDSideB", sideB);
            element(4, "LabelSideA", "DISC_" + std::to_string(disc));
            element(4, "LabelSideB", "");
            element(4, "DualLayeredSideA", random_.chance(50) ? "True" : "False");
            element(4, "DualLayeredSideB", "False");
            element(4, "DualSided", dualSided ? "True" : "False");
            element(4, "Location", "");
            element(4, "Slot", "");
            close(3, "Disc");
        }
        close(2, "Discs");
    }

    void purchase()
    {
        open(2, "PurchaseInfo");
        indent(3);
        buffer += "<PurchasePrice";
        attribute("DenominationType", "USD");
        attribute("DenominationDesc", "United States (Dollar)");
        attribute("FormattedValue", "$0.00");
        buffer += ">0</PurchasePrice>\r\n";
        element(3, "PurchasePlace", random_.chance(50) ? "Target" : "Fnac – Les Halles");
        element(3, "PurchasePlaceType", "L");
        element(3, "PurchasePlaceWebsite", "");
        element(3, "PurchaseDate", date(2007));
        close(2, "PurchaseInfo");
    }

    // Affects only the XML declaration and the bytes that appendEncoded writes, never a draw.
    ExportEncoding encoding_;
    // The single source of choices for the whole export. It runs on from title to title, so a
    // title depends on all those before it.
    Random random_;
};

// Titles are written out in batches so that memory stays small whatever the title count.
constexpr std::size_t kFlushSize = 1 << 20;

// The size has to be added before the buffer is cleared. A failed write is not reported here and
// its bytes are still counted, so the caller checks the stream afterwards, as main does.
void flush(std::ostream& out, ExportWriter& writer)
{
    out.write(writer.buffer.data(), static_cast<std::streamsize>(writer.buffer.size()));
    writer.summary.bytes += writer.buffer.size();
    writer.buffer.clear();
}

} // namespace

GeneratedExport generateExport(std::ostream& out, const GeneratorOptions& options)
{
    ExportWriter writer(options.encoding, options.seed);
    // The size is checked only after a whole title, so the buffer can pass kFlushSize by up to one
    // title. The extra 64 KB leaves room for that without growing the string.
    writer.buffer.reserve(kFlushSize + 64 * 1024);
    writer.prologue();
    for (std::size_t index = 0; index < options.titleCount; ++index) {
        writer.title(index);
        if (writer.buffer.size() >= kFlushSize)
            flush(out, writer);
    }
    writer.epilogue();
    // Writes the titles since the last flush and the closing tag, and completes the byte count, so
    // it must come before the summary is returned. With a title count of 0 this is the only flush,
    // and the export is an empty Collection.
    flush(out, writer);
    return writer.summary;
}

} // namespace tarnwick::bench
