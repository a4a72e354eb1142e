#include "conversion/conversion_run.h"

#include "conversion/collection_reader.h"
#include "conversion/disc_id_file.h"
#include "conversion/file_system.h"
#include "conversion/folder_path.h"
#include "conversion/service_error.h"
#include "conversion/text.h"
#include "conversion/user_path.h"
#include "conversion/window_services.h"

#include <chrono>
#include <exception>
#include <limits>
#include <new>
#include <optional>
#include <thread>
#include <utility>

namespace tarnwick {

namespace {

constexpr auto kMaxDiscNumber = std::numeric_limits<DiscNumber>::max();

// How the export folder check ended: the run stops there, or goes on with the settled folder.
struct SettledFolder
{
    std::optional<RunEnd> end;
    // The local path (resolved, with its trailing separator) that every file of this run goes to.
    std::string path;
};

// A path text as the run takes it; an edit of the box later in the run is for the next run.
TypedPath typedPath(FileSystem& fileSystem, const std::string& typed, bool absolute)
{
    return resolveTypedPath(
        typed, currentPathSurroundings(),
        [&](const std::string& path) { return fileSystem.EntryExists(path); }, absolute);
}

// A path that the user gave, quoted, and why it is refused.
std::string refusedPath(std::string_view path, std::string_view reason)
{
    // Translators: %1 is a quoted path, %2 why it is refused.
    return i18n::format(i18n::trContext("path and reason", "%1: %2"), {text::quoted(path), reason});
}

std::string withoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && (path.back() == '/' || path.back() == text::kFolderSeparator))
        path.pop_back();
    return path;
}

// Settles the export folder once for the whole run: an edit of the box while the run lets events
// through takes effect at the next run, so that no file of this one lands anywhere else. A relative
// path is made absolute here, so that the question and "Finished!" show where the files go.
SettledFolder settleExportFolder(WindowServices& window, FileSystem& fileSystem)
{
    const auto typed = window.GetText(TextBox::textExportFolder);
    if (typed.empty()) {
        window.ShowMessage(messageOf(MessageId::EnterExportPath));
        return {RunEnd::Refused, {}};
    }
    const auto folder = typedPath(fileSystem, typed, true);
    if (!folder.problem.empty()) {
        window.ShowMessage(messageOf(MessageId::EnterExportPath, refusedPath(typed, folder.problem)));
        return {RunEnd::Refused, {}};
    }
    if (!fileSystem.FolderExists(folder.path)) {
        // Created, it would fail on the file; the user is told now instead of after a Yes.
        if (fileSystem.FileExists(withoutTrailingSeparators(folder.path))) {
            window.ShowMessage(messageOf(MessageId::EnterExportPath,
                                         refusedPath(folder.path, i18n::tr("a file, not a folder"))));
            return {RunEnd::Refused, {}};
        }
        if (window.ShowMessage(messageOf(MessageId::CreateExportFolder, text::quoted(folder.path))) !=
            MessageAnswer::Yes)
            return {RunEnd::Declined, {}};
        CreateFolderPath(fileSystem, folder.path);
    }
    // The separator goes after the path within the text as typed, inside its quotes, so that the
    // box still reads as the same path.
    if (folder.pathEnd == 0 || typed[folder.pathEnd - 1] != text::kFolderSeparator) {
        const auto withSeparator =
            typed.substr(0, folder.pathEnd) + text::kFolderSeparator + typed.substr(folder.pathEnd);
        window.SetText(TextBox::textExportFolder, withSeparator);
        return {std::nullopt, typedPath(fileSystem, withSeparator, true).path};
    }
    return {std::nullopt, folder.path};
}

// Why a collection path that the user gave is no file to read, in the words of a message.
std::string whyNoCollectionFile(FileSystem& fileSystem, const std::string& path)
{
    if (fileSystem.FolderExists(path))
        return std::string(i18n::tr("a folder, not a file"));
    if (fileSystem.EntryExists(path))
        return std::string(i18n::tr("not a regular file"));
    return std::string(i18n::tr("no such file"));
}

// Where the run is among its titles, kept outside the walk so that a failure can say where it stopped.
struct Walk
{
    bool started = false;
    RunPosition position;
};

// Counts what became of one side; true when it went under a numbered name because another title of
// the run had its name.
bool count(RunSummary& summary, const WrittenSide& side, const Title& title, DiscNumber discNumber,
           const char* sideName)
{
    switch (side.outcome) {
    case SideOutcome::NoIdentifier:
        ++summary.sidesWithoutIdentifier;
        return false;
    case SideOutcome::PassedOver:
        if (summary.passedOver++ == 0) {
            summary.firstPassedOverTitle = title.text;
            summary.firstPassedOverDisc = discNumber;
            summary.firstPassedOverSide = sideName;
        }
        return false;
    case SideOutcome::Created:
        ++summary.created;
        break;
    case SideOutcome::Replaced:
        ++summary.replaced;
        break;
    case SideOutcome::Unchanged:
        ++summary.unchanged;
        break;
    case SideOutcome::Repeated:
        ++summary.repeated;
        return false;
    }
    if (!side.taken.empty()) {
        ++summary.takenSides;
        summary.takenNames.insert(side.taken.begin(), side.taken.end());
    } else if (side.numbered && summary.numbered++ == 0) {
        summary.firstNumberedName = side.fileName;
    }
    return side.numbered && side.taken.empty();
}

void writeTitle(RunFiles& files, const Title& title, RunSummary& summary)
{
    if (title.discs.empty())
        ++summary.titlesWithoutDiscs;
    DiscNumber discNumber = 1;
    bool numbered = false;
    for (std::size_t disc = 0; disc < title.discs.size(); ++disc) {
        if (disc == static_cast<std::size_t>(kMaxDiscNumber)) {
            throw ServiceError(
                // Translators: %1 is the quoted title, %2 the greatest number that a disc can have.
                i18n::format(i18n::tr("The title %1 has more than %2 discs; the discs after that "
                                      "cannot be numbered in a disc-ID file"),
                             {text::quoted(title.text), std::to_string(kMaxDiscNumber)}));
        }
        for (const auto& [side, discId] :
             {std::pair{"A", &title.discs[disc].sideA}, std::pair{"B", &title.discs[disc].sideB}}) {
            if (count(summary, WriteDiscIdFile(files, title.text, *discId, discNumber, side), title,
                      discNumber, side))
                numbered = true;
        }
        ++discNumber;
    }
    if (numbered)
        summary.noteTitleSharingAName(title.text);
}

// Waits until no run of another process writes into the folder (runs of this process share it), with
// the window's events going on, so that the wait can be ended like the run. False when the window was
// closed meanwhile.
bool waitForFolder(WindowServices& window, ExportFolder& folder)
{
    if (folder.TryToHold())
        return true;
    window.ShowWaiting(std::string(i18n::tr(messages::kWaitingForFolder)));
    do {
        if (!window.ProcessPendingEvents())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (!folder.TryToHold());
    return true;
}

RunEnd convert(WindowServices& window, FileSystem& fileSystem, Walk& walk)
{
    const auto exportFolder = settleExportFolder(window, fileSystem);
    if (exportFolder.end)
        return *exportFolder.end;
    // Opened before the collection is read, so that what is put in the folder's place meanwhile takes
    // nothing; held for the whole run, so that two runs into it cannot mix their files.
    const auto folder = fileSystem.OpenExportFolder(exportFolder.path);
    if (!waitForFolder(window, *folder))
        return RunEnd::WindowClosed;

    // Read once, like the export folder: an edit at the event point below is for the next run.
    const auto collectionText = window.GetText(TextBox::textProfilerXML);
    const auto collection = typedPath(fileSystem, collectionText, false);
    if (!collectionText.empty() && !collection.problem.empty()) {
        window.ShowMessage(
            messageOf(MessageId::EnterCollectionPath, refusedPath(collectionText, collection.problem)));
        return RunEnd::Refused;
    }
    const auto& collectionPath = collection.path;
    if (!fileSystem.FileExists(collectionPath)) {
        window.ShowMessage(
            messageOf(MessageId::EnterCollectionPath,
                      collectionText.empty()
                          ? std::string()
                          : refusedPath(collectionPath, whyNoCollectionFile(fileSystem, collectionPath))));
        return RunEnd::Refused;
    }

    window.SetCaption(std::string(i18n::tr(messages::kLoading)));
    if (!window.ProcessPendingEvents())
        return RunEnd::WindowClosed;

    auto read = readCollectionFile(collectionPath);
    if (!read.collection) {
        window.ShowMessage(
            messageOf(MessageId::InvalidCollection, refusedPath(collectionPath, read.problem)));
        return RunEnd::Refused;
    }

    RunFiles files(*folder);
    RunSummary summary;
    const auto& titles = read.collection->titles;
    summary.titles = titles.size();
    // Looked up once: the caption changes after every title, and a long collection has many.
    const std::string progress(i18n::tr(messages::kProgress));
    walk.started = true;
    walk.position.total = titles.size();
    for (const auto& title : titles) {
        walk.position.title = title.text;
        writeTitle(files, title, summary);
        ++walk.position.converted;
        window.SetCaption(progressText(walk.position.converted, walk.position.total, progress));
        window.ReportProgress(walk.position.converted, walk.position.total);
        if (!window.ProcessPendingEvents())
            return RunEnd::WindowClosed;
    }
    walk.started = false;
    read.collection.reset();
    auto finished = messageOf(MessageId::Finished, finishedDetail(exportFolder.path, summary));
    finished.summary = std::move(summary);
    window.ShowMessage(finished);
    return RunEnd::Finished;
}

} // namespace

RunEnd runConversion(WindowServices& window, FileSystem& fileSystem)
{
    Walk walk;
    std::string failure;
    try {
        return convert(window, fileSystem, walk);
    } catch (const ServiceError& serviceFailure) {
        failure = serviceFailure.what();
    } catch (const std::bad_alloc&) {
        failure = i18n::tr("Not enough memory to finish the conversion");
    } catch (const std::exception& unexpected) {
        // Not a failure the services report as such (for instance a path that the platform cannot
        // convert): still a message and no crash.
        // Translators: %1 is the system's own description of what went wrong.
        failure = i18n::format(i18n::tr("The conversion stopped: %1"), {unexpected.what()});
    }
    auto message = messageOf(MessageId::RunFailed, std::move(failure));
    // Among the titles, the box alone would not tell that the rest of the collection was skipped.
    if (walk.started) {
        try {
            message.detail = stoppedDetail(walk.position);
        } catch (const std::bad_alloc&) {
            // The failure itself is still shown.
        }
    }
    window.ShowMessage(message);
    return RunEnd::Failed;
}

} // namespace tarnwick
