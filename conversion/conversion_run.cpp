#include "conversion_run.h"

#include "collection_reader.h"
#include "disc_id_file.h"
#include "file_system.h"
#include "folder_path.h"
#include "service_error.h"
#include "text.h"
#include "window_services.h"

#include <exception>
#include <limits>
#include <new>
#include <optional>

namespace tarnwick {

namespace {

constexpr auto kMaxDiscNumber = std::numeric_limits<DiscNumber>::max();

// Settles the export folder; returns how the run ends here, or nothing when it goes on.
std::optional<RunEnd> settleExportFolder(WindowServices& window, FileSystem& fileSystem)
{
    const auto folder = [&] { return window.GetText(TextBox::textExportFolder); };

    if (folder().empty()) {
        window.ShowMessage(messages::kEnterExportPath, MessageButtons::Ok);
        return RunEnd::Refused;
    }
    if (!fileSystem.FolderExists(folder())) {
        if (window.ShowMessage(messages::kCreateExportFolder, MessageButtons::YesNo) != MessageAnswer::Yes)
            return RunEnd::Declined;
        CreateFolderPath(fileSystem, folder());
    }
    if (folder().back() != text::kFolderSeparator)
        window.SetText(TextBox::textExportFolder, folder() + text::kFolderSeparator);
    return std::nullopt;
}

void writeTitle(WindowServices& window, FileSystem& fileSystem, const Title& title)
{
    DiscNumber discNumber = 1;
    for (std::size_t disc = 0; disc < title.discs.size(); ++disc) {
        if (disc == static_cast<std::size_t>(kMaxDiscNumber)) {
            throw ServiceError("The title " + text::quoted(title.text) + " has more than " +
                               std::to_string(kMaxDiscNumber) +
                               " discs; the discs after that cannot be numbered in a disc-ID file");
        }
        WriteDiscIdFile(window, fileSystem, title.text, title.discs[disc].sideA, discNumber, "A");
        WriteDiscIdFile(window, fileSystem, title.text, title.discs[disc].sideB, discNumber, "B");
        ++discNumber;
    }
}

RunEnd convert(WindowServices& window, FileSystem& fileSystem)
{
    if (const auto end = settleExportFolder(window, fileSystem))
        return *end;

    if (!fileSystem.FileExists(window.GetText(TextBox::textProfilerXML))) {
        window.ShowMessage(messages::kEnterCollectionPath, MessageButtons::Ok);
        return RunEnd::Refused;
    }

    window.SetCaption(messages::kLoading);
    if (!window.ProcessPendingEvents())
        return RunEnd::WindowClosed;

    const auto collectionPath = window.GetText(TextBox::textProfilerXML);
    auto read = readCollectionFile(collectionPath);
    if (!read.collection) {
        window.ShowMessage(messages::kInvalidCollection, MessageButtons::Ok,
                           text::quoted(collectionPath) + ": " + read.problem);
        return RunEnd::Refused;
    }

    const auto& titles = read.collection->titles;
    const auto total = std::to_string(titles.size());
    std::size_t done = 0;
    for (const auto& title : titles) {
        writeTitle(window, fileSystem, title);
        ++done;
        window.SetCaption("Progress: " + std::to_string(done) + "/" + total);
        if (!window.ProcessPendingEvents())
            return RunEnd::WindowClosed;
    }
    read.collection.reset();
    window.ShowMessage(messages::kFinished, MessageButtons::Ok);
    return RunEnd::Finished;
}

} // namespace

RunEnd runConversion(WindowServices& window, FileSystem& fileSystem)
{
    try {
        return convert(window, fileSystem);
    } catch (const ServiceError& failure) {
        window.ShowMessage(failure.what(), MessageButtons::Ok);
    } catch (const std::bad_alloc&) {
        window.ShowMessage("Not enough memory to finish the conversion", MessageButtons::Ok);
    } catch (const std::exception& unexpected) {
        // Not a failure the services report as such (for instance a path that the platform cannot
        // convert): still a message and no crash.
        window.ShowMessage(std::string("The conversion stopped: ") + unexpected.what(), MessageButtons::Ok);
    }
    return RunEnd::Failed;
}

} // namespace tarnwick
