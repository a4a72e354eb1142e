#include "conversion/messages.h"

#include "conversion/text.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tarnwick {

namespace {

// Appends every piece in turn: one text grows, and no piece is copied into a temporary first.
template <typename... Pieces>
void append(std::string& text, const Pieces&... pieces)
{
    (text.append(pieces), ...);
}

// "1 title" or "2 titles": a count with the noun that agrees with it.
std::string counted(std::size_t count, const char* one, const char* many)
{
    auto text = std::to_string(count);
    append(text, " ", count == 1 ? one : many);
    return text;
}

// The word that agrees with a count: "is" or "are", "its" or "their".
const char* agreeing(std::size_t count, const char* one, const char* many)
{
    return count == 1 ? one : many;
}

// "and one more", "and 5 more", or nothing for no more.
std::string andMore(std::size_t more)
{
    if (more == 0)
        return {};
    return more == 1 ? " and one more" : " and " + std::to_string(more) + " more";
}

// The texts, quoted and separated by commas, and how many more there are.
std::string listed(const std::vector<std::string>& texts, std::size_t more)
{
    std::string list;
    for (const auto& text : texts) {
        if (!list.empty())
            list += ", ";
        list += text::quoted(text);
    }
    return list + andMore(more);
}

} // namespace

void RunSummary::noteTitleSharingAName(std::string_view title)
{
    constexpr std::size_t kTitlesShown = 3;
    ++titlesSharingAName;
    const bool shown = std::find(sharingTitles.begin(), sharingTitles.end(), title) != sharingTitles.end();
    if (!shown && sharingTitles.size() < kTitlesShown)
        sharingTitles.emplace_back(title);
    if (shown || sharingTitles.back() == title)
        ++sharingTitlesShown;
}

std::string finishedDetail(const std::string& folder, const RunSummary& summary)
{
    // Each line says one thing in the words of the collection and the folder: titles, disc sides,
    // disc identifiers and files.
    std::vector<std::string> lines;
    const auto files = summary.created + summary.replaced + summary.unchanged;
    lines.push_back(counted(files, "disc-ID file", "disc-ID files"));
    append(lines.back(), " ", agreeing(files, "is", "are"), " in ", text::quoted(folder), ": ",
           std::to_string(summary.created), " new, ", std::to_string(summary.replaced), " updated, ",
           std::to_string(summary.unchanged), " already up to date.");

    if (summary.numbered != 0) {
        const auto titles = summary.titlesSharingAName;
        lines.push_back(counted(titles, "title", "titles"));
        append(lines.back(), " ", agreeing(titles, "shares its", "share their"), " name with another title (",
               listed(summary.sharingTitles,
                      titles > summary.sharingTitlesShown ? titles - summary.sharingTitlesShown : 0),
               "): ", agreeing(titles, "its", "their"), " ",
               agreeing(summary.numbered, "file is", "files are"), " ",
               text::quoted(summary.firstNumberedName), andMore(summary.numbered - 1), ".");
    }
    if (summary.takenSides != 0) {
        const auto sides = summary.takenSides;
        lines.push_back(counted(sides, "disc side", "disc sides"));
        append(lines.back(), " ",
               agreeing(sides, "has a numbered name because its own name is",
                        "have numbered names because their own names are"),
               " taken by what Tarnwick may not replace: ");
        // A few say what happened; a folder full of planted names would make the box endless.
        constexpr std::size_t kShown = 5;
        std::size_t shown = 0;
        for (const auto& [name, by] : summary.takenNames) {
            if (shown == kShown)
                break;
            append(lines.back(), shown++ == 0 ? "" : ", ", text::quoted(name), " by ",
                   by == TakenBy::Folder ? "a folder" : "another user's file");
        }
        const auto more = summary.takenNames.size() > kShown ? summary.takenNames.size() - kShown : 0;
        append(lines.back(),
               more == 0   ? ""
               : more == 1 ? " and one more name"
                           : " and " + std::to_string(more) + " more names",
               ".");
    }
    if (summary.repeated != 0) {
        const auto sides = summary.repeated;
        lines.push_back(counted(sides, "disc side", "disc sides"));
        append(lines.back(), " ", agreeing(sides, "is", "are"),
               " listed again with the same title and disc identifier: ",
               agreeing(sides, "it needs no file of its own.", "they need no file of their own."));
    }
    if (summary.passedOver != 0) {
        const auto identifiers = summary.passedOver;
        lines.push_back(counted(identifiers, "disc identifier", "disc identifiers"));
        append(lines.back(), " ", agreeing(identifiers, "does", "do"), " not have 16 characters, so ",
               agreeing(identifiers, "it has no file: ", "they have no file: the first is "),
               text::quoted(summary.firstPassedOverTitle), ", disc ",
               std::to_string(summary.firstPassedOverDisc), ", side ", summary.firstPassedOverSide, ".");
    }
    // Titles without a disc explain a folder with fewer files than the collection has titles; sides
    // without an identifier are common (side B of a one-sided disc) and worth a word only then, or
    // when they explain a run without any file.
    const auto withoutDiscs = summary.titlesWithoutDiscs;
    const auto withoutIdentifier =
        withoutDiscs != 0 || files == 0 ? summary.sidesWithoutIdentifier : std::size_t{0};
    if (withoutDiscs != 0 || withoutIdentifier != 0) {
        std::string line;
        if (withoutDiscs != 0)
            append(line, counted(withoutDiscs, "title", "titles"), " ",
                   agreeing(withoutDiscs, "lists", "list"), " no disc");
        if (withoutDiscs != 0 && withoutIdentifier != 0)
            line += " and ";
        if (withoutIdentifier != 0)
            append(line, counted(withoutIdentifier, "disc side", "disc sides"), " ",
                   agreeing(withoutIdentifier, "has", "have"), " no disc identifier");
        append(line, ": ", agreeing(withoutDiscs + withoutIdentifier, "it has", "they have"),
               " no disc-ID file.");
        lines.push_back(std::move(line));
    }
    if (files == 0 && summary.titles == 0)
        lines.emplace_back("The collection lists no title.");

    std::string detail;
    for (const auto& line : lines) {
        if (!detail.empty())
            detail += '\n';
        detail += line;
    }
    return detail;
}

std::string stoppedDetail(const RunPosition& position)
{
    std::string detail;
    append(detail, "The run stopped at the title ", text::quoted(position.title), ", ",
           std::to_string(position.converted), " of ", std::to_string(position.total),
           " titles converted: the disc-ID files written before are complete, the later titles were not "
           "converted.");
    return detail;
}

Message messageOf(MessageId id, std::string text)
{
    const char* prompt = nullptr;
    auto buttons = MessageButtons::Ok;
    switch (id) {
    case MessageId::EnterExportPath:
        prompt = messages::kEnterExportPath;
        break;
    case MessageId::CreateExportFolder:
        prompt = messages::kCreateExportFolder;
        buttons = MessageButtons::YesNo;
        break;
    case MessageId::EnterCollectionPath:
        prompt = messages::kEnterCollectionPath;
        break;
    case MessageId::InvalidCollection:
        prompt = messages::kInvalidCollection;
        break;
    case MessageId::Finished:
        prompt = messages::kFinished;
        break;
    case MessageId::RunFailed:
    case MessageId::PathsNotStored:
        // No fixed prompt: the text says it all.
        return {id, std::move(text), MessageButtons::Ok, {}};
    }
    return {id, std::string(i18n::tr(prompt)), buttons, std::move(text)};
}

} // namespace tarnwick
