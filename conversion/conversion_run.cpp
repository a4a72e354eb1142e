#include "conversion_run.h"

#include "collection_reader.h"
#include "disc_id_file.h"
#include "file_system.h"
#include "folder_path.h"
#include "service_error.h"
#include "text.h"
#include "user_path.h"
#include "window_services.h"

#include <exception>
#include <limits>
#include <new>
#include <optional>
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

// Settles the export folder once for the whole run: an edit of the box while the run lets events
// through takes effect at the next run, so that no file of this one lands anywhere else.
SettledFolder settleExportFolder(WindowServices& window, FileSystem& fileSystem)
{
    const auto folder = [&] { return window.GetText(TextBox::textExportFolder); };

    if (folder().empty()) {
        window.ShowMessage(messageOf(MessageId::EnterExportPath));
        return {RunEnd::Refused, {}};
    }
    if (!fileSystem.FolderExists(resolveUserPath(folder()))) {
        if (window.ShowMessage(messageOf(MessageId::CreateExportFolder,
                                         text::quoted(resolveUserPath(folder())))) != MessageAnswer::Yes)
            return {RunEnd::Declined, {}};
        CreateFolderPath(fileSystem, resolveUserPath(folder()));
    }
    if (folder().back() != text::kFolderSeparator)
        window.SetText(TextBox::textExportFolder, folder() + text::kFolderSeparator);
    return {std::nullopt, resolveUserPath(folder())};
}

// Why a collection path that the user gave is no file to read, in the words of a message.
std::string whyNoCollectionFile(FileSystem& fileSystem, const std::string& path)
{
    if (fileSystem.FolderExists(path))
        return "a folder, not a file";
    if (fileSystem.EntryExists(path))
        return "not a regular file";
    return "no such file";
}

std::string filesWrittenText(std::size_t files, const std::string& folder)
{
    return std::to_string(files) + (files == 1 ? " disc-ID file" : " disc-ID files") + " written to " +
           text::quoted(folder);
}

std::size_t writeTitle(ExportFolder& exportFolder, const Title& title)
{
    std::size_t written = 0;
    DiscNumber discNumber = 1;
    for (std::size_t disc = 0; disc < title.discs.size(); ++disc) {
        if (disc == static_cast<std::size_t>(kMaxDiscNumber)) {
            throw ServiceError("The title " + text::quoted(title.text) + " has more than " +
                               std::to_string(kMaxDiscNumber) +
                               " discs; the discs after that cannot be numbered in a disc-ID file");
        }
        for (const auto& [side, discId] :
             {std::pair{"A", &title.discs[disc].sideA}, std::pair{"B", &title.discs[disc].sideB}}) {
            if (WriteDiscIdFile(exportFolder, title.text, *discId, discNumber, side))
                ++written;
        }
        ++discNumber;
    }
    return written;
}

RunEnd convert(WindowServices& window, FileSystem& fileSystem)
{
    const auto exportFolder = settleExportFolder(window, fileSystem);
    if (exportFolder.end)
        return *exportFolder.end;

    // Read once, like the export folder: an edit at the event point below is for the next run.
    const auto collectionText = window.GetText(TextBox::textProfilerXML);
    const auto collectionPath = resolveUserPath(collectionText);
    if (!fileSystem.FileExists(collectionPath)) {
        window.ShowMessage(messageOf(MessageId::EnterCollectionPath,
                                     collectionText.empty()
                                         ? std::string()
                                         : text::quoted(collectionPath) + ": " +
                                               whyNoCollectionFile(fileSystem, collectionPath)));
        return RunEnd::Refused;
    }

    window.SetCaption(messages::kLoading);
    if (!window.ProcessPendingEvents())
        return RunEnd::WindowClosed;

    auto read = readCollectionFile(collectionPath);
    if (!read.collection) {
        window.ShowMessage(
            messageOf(MessageId::InvalidCollection, text::quoted(collectionPath) + ": " + read.problem));
        return RunEnd::Refused;
    }

    const auto folder = fileSystem.OpenExportFolder(exportFolder.path);
    const auto& titles = read.collection->titles;
    const auto total = std::to_string(titles.size());
    std::size_t done = 0;
    std::size_t written = 0;
    for (const auto& title : titles) {
        written += writeTitle(*folder, title);
        ++done;
        window.SetCaption("Progress: " + std::to_string(done) + "/" + total);
        if (!window.ProcessPendingEvents())
            return RunEnd::WindowClosed;
    }
    read.collection.reset();
    window.ShowMessage(messageOf(MessageId::Finished, filesWrittenText(written, exportFolder.path)));
    return RunEnd::Finished;
}

} // namespace

RunEnd runConversion(WindowServices& window, FileSystem& fileSystem)
{
    try {
        return convert(window, fileSystem);
    } catch (const ServiceError& failure) {
        window.ShowMessage(messageOf(MessageId::RunFailed, failure.what()));
    } catch (const std::bad_alloc&) {
        window.ShowMessage(messageOf(MessageId::RunFailed, "Not enough memory to finish the conversion"));
    } catch (const std::exception& unexpected) {
        // Not a failure the services report as such (for instance a path that the platform cannot
        // convert): still a message and no crash.
        window.ShowMessage(
            messageOf(MessageId::RunFailed, std::string("The conversion stopped: ") + unexpected.what()));
    }
    return RunEnd::Failed;
}

} // namespace tarnwick
