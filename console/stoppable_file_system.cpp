#include "stoppable_file_system.h"

#include "service_error.h"
#include "terminal.h"

namespace tarnwick::console {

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

void StoppableFileSystem::SaveFile(const std::string& path, std::string_view bytes)
{
    stopIfAsked();
    inner_.SaveFile(path, bytes);
}

void StoppableFileSystem::stopIfAsked() const
{
    if (const int signal = stopRequest(); signal != 0)
        throw ServiceError(std::string("Stopped by ") + stopRequestName(signal) +
                           "; the disc-ID files written before are complete, the others were not written");
}

} // namespace tarnwick::console
