/*
 * Passes a conversion's file operations on to another file system and throws a ServiceError in
 * place of those that would begin something new once a stop has been requested. OpenExportFolder
 * wraps the folder that the inner file system opens, so the saves made through it are checked too,
 * while questions about what exists go straight through. The check comes before the call that it
 * guards, so a save that has begun is not broken off here.
 */
#include "console/stoppable_file_system.h"

#include "console/terminal.h"
#include "conversion/service_error.h"

namespace tarnwick::console {

namespace {

void stopIfAsked()
{
    if (const int signal = stopRequest(); signal != 0)
        // The run adds where it stopped and that the files before are complete.
        throw ServiceError(stoppedBy(signal));
}

class StoppableExportFolder final : public ExportFolder
{
public:
    explicit StoppableExportFolder(std::unique_ptr<ExportFolder> inner) : inner_(std::move(inner)) {}

    std::optional<FileIdentity> IdentityOf(const std::string& name) override
    {
        return inner_->IdentityOf(name);
    }
    // Asked again and again while another run holds the folder: a stop request ends the wait.
    bool TryToHold() override
    {
        stopIfAsked();
        return inner_->TryToHold();
    }
    SavedFile SaveFile(const std::string& name, std::string_view bytes) override
    {
        stopIfAsked();
        return inner_->SaveFile(name, bytes);
    }

    std::optional<SavedFile> SaveFileUnless(const std::string& name, std::string_view bytes,
                                            const std::function<bool(const FileIdentity&)>& keep) override
    {
        stopIfAsked();
        return inner_->SaveFileUnless(name, bytes, keep);
    }

private:
    std::unique_ptr<ExportFolder> inner_;
};

} // namespace

// Keeps a reference, not a copy: `inner` must outlive this object.
StoppableFileSystem::StoppableFileSystem(FileSystem& inner) : inner_(inner)
{}

bool StoppableFileSystem::FolderExists(const std::string& path)
{
    return inner_.FolderExists(path);
}

bool StoppableFileSystem::FileExists(const std::string& path)
{
    return inner_.FileExists(path);
}

bool StoppableFileSystem::EntryExists(const std::string& path)
{
    return inner_.EntryExists(path);
}

void StoppableFileSystem::CreateFolder(const std::string& path)
{
    stopIfAsked();
    inner_.CreateFolder(path);
}

std::unique_ptr<ExportFolder> StoppableFileSystem::OpenExportFolder(const std::string& path)
{
    // The wrapper owns the inner folder and destroys it together with itself.
    return std::make_unique<StoppableExportFolder>(inner_.OpenExportFolder(path));
}

} // namespace tarnwick::console
