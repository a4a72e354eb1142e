#include "conversion/messages.h"

#include "conversion/text.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tarnwick {

namespace {

// Counts in these texts are plain digits, as they have always been written in English.
std::string decimal(std::size_t count)
{
    return std::to_string(count);
}

// The items as one list: "A", "B", "C".
std::string joined(const std::vector<std::string>& items)
{
    // Translators: what stands between two items of a list of quoted names ("A", "B").
    const auto separator = i18n::trContext("list", ", ");
    std::string list;
    for (const auto& item : items) {
        if (!list.empty())
            list += separator;
        list += item;
    }
    return list;
}

// A list and how many more there are, by the two forms that the kind of thing listed takes: `oneMore`
// for one more, `manyMore` (already picked for the count) for more than one.
std::string withMore(std::string list, std::size_t more, std::string_view oneMore, std::string_view manyMore)
{
    if (more == 0)
        return list;
    return more == 1 ? i18n::format(oneMore, {list}) : i18n::format(manyMore, {list, decimal(more)});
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
    // disc identifiers and files. Each is one text of its own, whole, so that a language can put its
    // words in its own order and make them agree with the count.
    std::vector<std::string> lines;
    const auto files = summary.created + summary.replaced + summary.unchanged;
    lines.push_back(i18n::format(
        // Translators: %2 is the export folder; then how many of the files are new, updated and up to date.
        i18n::trPlural("%1 disc-ID file is in %2: %3 new, %4 updated, %5 already up to date.",
                       "%1 disc-ID files are in %2: %3 new, %4 updated, %5 already up to date.", files),
        {decimal(files), text::quoted(folder), decimal(summary.created), decimal(summary.replaced),
         decimal(summary.unchanged)}));

    if (summary.numbered != 0) {
        const auto titles = summary.titlesSharingAName;
        const auto moreTitles = titles > summary.sharingTitlesShown ? titles - summary.sharingTitlesShown : 0;
        std::vector<std::string> quotedTitles;
        for (const auto& title : summary.sharingTitles)
            quotedTitles.push_back(text::quoted(title));
        const auto titleList =
            withMore(joined(quotedTitles), moreTitles,
                     // Translators: %1 is a list of quoted titles, and one title more is left out of it.
                     i18n::trContext("titles", "%1 and one more"),
                     // Translators: %1 is a list of quoted titles, and %2 more titles are left out of it.
                     i18n::trPluralContext("titles", "%1 and %2 more", "%1 and %2 more", moreTitles));
        const auto moreFiles = summary.numbered - 1;
        const auto fileList =
            withMore(text::quoted(summary.firstNumberedName), moreFiles,
                     // Translators: %1 is the quoted name of a disc-ID file, and there is one file more.
                     i18n::trContext("files", "%1 and one more"),
                     // Translators: %1 is the quoted name of a disc-ID file, and there are %2 files more.
                     i18n::trPluralContext("files", "%1 and %2 more", "%1 and %2 more", moreFiles));
        std::string_view itsFiles;
        if (titles == 1) {
            // Translators: the end of "1 title shares its name with another title (...): %3"; %1 is
            // the quoted name of a file, or a name and how many more there are.
            itsFiles = i18n::trPlural("its file is %1.", "its files are %1.", summary.numbered);
        } else {
            // Translators: the end of "2 titles share their name with another title (...): %3"; %1 is
            // the quoted name of a file, or a name and how many more there are.
            itsFiles = i18n::trPlural("their file is %1.", "their files are %1.", summary.numbered);
        }
        lines.push_back(
            // Translators: %2 is a list of quoted titles; %3 is the sentence's end that names their files
            // ("its file is ...").
            i18n::format(i18n::trPlural("%1 title shares its name with another title (%2): %3",
                                        "%1 titles share their name with another title (%2): %3", titles),
                         {decimal(titles), titleList, i18n::format(itsFiles, {fileList})}));
    }
    if (summary.takenSides != 0) {
        // A few say what happened; a folder full of planted names would make the box endless.
        constexpr std::size_t kShown = 5;
        std::vector<std::string> takers;
        for (const auto& [name, by] : summary.takenNames) {
            if (takers.size() == kShown)
                break;
            // Translators: %1 is the quoted name of a file that could not be written, since a folder
            // or another user's file has that name.
            takers.push_back(i18n::format(by == TakenBy::Folder ? i18n::tr("%1 by a folder")
                                                                : i18n::tr("%1 by another user's file"),
                                          {text::quoted(name)}));
        }
        const auto more = summary.takenNames.size() > kShown ? summary.takenNames.size() - kShown : 0;
        // Translators: %1 is a list of names and what took them, and one name more is left out of it.
        const auto names = withMore(joined(takers), more, i18n::tr("%1 and one more name"),
                                    // Translators: %1 as above, and %2 more names are left out of it.
                                    i18n::trPlural("%1 and %2 more names", "%1 and %2 more names", more));
        lines.push_back(i18n::format(
            // Translators: %2 is a list: each name, quoted, and what took it ("by a folder").
            i18n::trPlural("%1 disc side has a numbered name because its own name is taken by what Tarnwick "
                           "may not replace: %2.",
                           "%1 disc sides have numbered names because their own names are taken by what "
                           "Tarnwick may not replace: %2.",
                           summary.takenSides),
            {decimal(summary.takenSides), names}));
    }
    if (summary.repeated != 0) {
        lines.push_back(i18n::format(
            i18n::trPlural(
                "%1 disc side is listed again with the same title and disc identifier: it needs no "
                "file of its own.",
                "%1 disc sides are listed again with the same title and disc identifier: they need "
                "no file of their own.",
                summary.repeated),
            {decimal(summary.repeated)}));
    }
    if (summary.passedOver != 0) {
        // Translators: %2 is the quoted title of the first such identifier, %3 its disc's number and %4
        // its side ("A" or "B").
        const auto passedOver = i18n::trPlural("%1 disc identifier does not have 16 characters, so it has "
                                               "no file: %2, disc %3, side %4.",
                                               "%1 disc identifiers do not have 16 characters, so they "
                                               "have no file: the first is %2, disc %3, side %4.",
                                               summary.passedOver);
        lines.push_back(i18n::format(
            passedOver, {decimal(summary.passedOver), text::quoted(summary.firstPassedOverTitle),
                         std::to_string(summary.firstPassedOverDisc), summary.firstPassedOverSide}));
    }
    // Titles without a disc explain a folder with fewer files than the collection has titles; sides
    // without an identifier are common (side B of a one-sided disc) and worth a word only then, or
    // when they explain a run without any file.
    const auto withoutDiscs = summary.titlesWithoutDiscs;
    const auto withoutIdentifier =
        withoutDiscs != 0 || files == 0 ? summary.sidesWithoutIdentifier : std::size_t{0};
    if (withoutDiscs != 0 && withoutIdentifier != 0) {
        lines.push_back(i18n::format(
            // Translators: %1 says how many titles list no disc, %2 how many disc sides have no identifier.
            i18n::tr("%1 and %2: they have no disc-ID file."),
            {i18n::format(i18n::trPlural("%1 title lists no disc", "%1 titles list no disc", withoutDiscs),
                          {decimal(withoutDiscs)}),
             i18n::format(i18n::trPlural("%1 disc side has no disc identifier",
                                         "%1 disc sides have no disc identifier", withoutIdentifier),
                          {decimal(withoutIdentifier)})}));
    } else if (withoutDiscs != 0) {
        lines.push_back(
            i18n::format(i18n::trPlural("%1 title lists no disc: it has no disc-ID file.",
                                        "%1 titles list no disc: they have no disc-ID file.", withoutDiscs),
                         {decimal(withoutDiscs)}));
    } else if (withoutIdentifier != 0) {
        lines.push_back(
            i18n::format(i18n::trPlural("%1 disc side has no disc identifier: it has no disc-ID file.",
                                        "%1 disc sides have no disc identifier: they have no disc-ID file.",
                                        withoutIdentifier),
                         {decimal(withoutIdentifier)}));
    }
    if (files == 0 && summary.titles == 0)
        lines.emplace_back(i18n::tr("The collection lists no title."));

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
    // Translators: %1 is the quoted title, %2 how many titles were converted before it, %3 all the
    // titles of the collection (the form is picked by %3).
    const auto stopped = i18n::trPlural("The run stopped at the title %1, %2 of %3 titles converted: "
                                        "the disc-ID files written before are complete, the later titles "
                                        "were not converted.",
                                        "The run stopped at the title %1, %2 of %3 titles converted: "
                                        "the disc-ID files written before are complete, the later titles "
                                        "were not converted.",
                                        position.total);
    return i18n::format(stopped,
                        {text::quoted(position.title), decimal(position.converted), decimal(position.total)});
}

std::string progressText(std::size_t converted, std::size_t total, std::string_view pattern)
{
    return i18n::format(pattern, {decimal(converted), decimal(total)});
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
