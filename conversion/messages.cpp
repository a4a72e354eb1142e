#include "conversion/messages.h"

#include "conversion/text.h"

#include <utility>

namespace tarnwick {

namespace {

// Appends every piece in turn: one text grows, and no piece is copied into a temporary first.
template <typename... Pieces>
void append(std::string& text, const Pieces&... pieces)
{
    (text.append(pieces), ...);
}

std::string counted(std::size_t count, const char* one, const char* many)
{
    auto text = std::to_string(count);
    append(text, " ", count == 1 ? one : many);
    return text;
}

} // namespace

std::string finishedDetail(const std::string& folder, const RunSummary& summary)
{
    std::string detail;
    append(detail,
           counted(summary.created + summary.replaced + summary.unchanged, "disc-ID file", "disc-ID files"),
           " in ", text::quoted(folder), ": ", std::to_string(summary.created), " written new, ",
           std::to_string(summary.replaced), " replaced an older file, ", std::to_string(summary.unchanged),
           " left alone as they already held these bytes.");
    if (summary.numbered != 0) {
        const bool one = summary.numbered == 1;
        append(detail, "\n", counted(summary.numbered, "side", "sides"),
               " under a numbered name because another side of this run had ", one ? "its" : "their",
               " name: ", one ? "" : "the first is ", text::quoted(summary.firstNumberedName), ".");
    }
    if (summary.takenSides != 0) {
        append(detail, "\n", counted(summary.takenSides, "side", "sides"),
               " under a numbered name because what held ", summary.takenSides == 1 ? "its" : "their",
               " name may not be replaced: ");
        // A few say what happened; a folder full of planted names would make the box endless.
        constexpr std::size_t kShown = 5;
        std::size_t shown = 0;
        for (const auto& [name, by] : summary.takenNames) {
            if (shown == kShown)
                break;
            append(detail, shown++ == 0 ? "" : ", ", text::quoted(name), " by ",
                   by == TakenBy::Folder ? "a folder" : "another user's file");
        }
        if (summary.takenNames.size() > kShown)
            append(detail, ", and ", counted(summary.takenNames.size() - kShown, "name", "names"), " more");
        append(detail, ".");
    }
    if (summary.repeated != 0) {
        append(detail, "\n", counted(summary.repeated, "side", "sides"),
               " repeated a file of this run byte for byte and added no file.");
    }
    if (summary.passedOver != 0) {
        append(detail, "\n", counted(summary.passedOver, "identifier was", "identifiers were"),
               " passed over for not having 16 characters: ", summary.passedOver == 1 ? "" : "the first in ",
               text::quoted(summary.firstPassedOverTitle), ", disc ",
               std::to_string(summary.firstPassedOverDisc), ", side ", summary.firstPassedOverSide, ".");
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
    return {id, prompt, buttons, std::move(text)};
}

} // namespace tarnwick
