#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// Which file a name leads to, as the file system itself tells files apart (on Linux the device and
// the inode, on Windows the volume serial number and the file index). Two names lead to one file
// exactly when their identities are equal, however the names are spelt (on Windows letter case does
// not count).
struct FileIdentity
{
    std::uint64_t volume = 0;
    std::uint64_t file = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
    friend bool operator<(const FileIdentity& a, const FileIdentity& b)
    {
        return a.volume != b.volume ? a.volume < b.volume : a.file < b.file;
    }
};

// What a save did to the name it was given.
enum class SaveOutcome
{
    Created,   // nothing was there: a new file
    Replaced,  // an older file (or another entry) was replaced
    Unchanged, // a regular file there held exactly these bytes already and was left alone
    Taken,     // the name is held by an entry that no save replaces (see TakenBy): nothing was written
};

// What holds a name that a save may not take.
enum class TakenBy
{
    Nothing,
    Folder,          // a folder stands under the name
    OtherUsersEntry, // another user's entry that this user may not replace (a folder with the sticky bit)
};

struct SavedFile
{
    SaveOutcome outcome;
    FileIdentity identity; // of the file that holds the bytes now; nothing for Taken
    TakenBy takenBy = TakenBy::Nothing;
};

// The export folder of one run, opened once when the run has settled it. Every file of the run goes to
// this folder; names are plain file names without a folder. Failures throw ServiceError naming the
// whole path of the file and the system's reason.
class ExportFolder
{
public:
    virtual ~ExportFolder() = default;

    // The identity of the regular file that `name` leads to in this folder, as the file system resolves
    // the name; nothing when no regular file has that name.
    virtual std::optional<FileIdentity> IdentityOf(const std::string& name) = 0;

    // Whether this run has the folder to itself. A run of another process into the same folder holds it
    // from this call until that run's folder is released, and the answer is false meanwhile; runs of one
    // process share the hold, so that a run nested in another goes on as before. True also where the
    // file system offers no such hold or the folder could not be opened (its saves then say why).
    virtual bool TryToHold() { return true; }

    // Makes `name` hold exactly these bytes. Never leaves a partial file: on failure an older file of that
    // name is left intact and nothing new remains. A name held by what a save must not replace (a folder,
    // another user's file in a folder with the sticky bit) is no failure: the result says Taken and by
    // what, and the caller may take another name.
    virtual SavedFile SaveFile(const std::string& name, std::string_view bytes) = 0;

    // As SaveFile, unless `name` leads to a regular file for which `keep` says true: that file is left
    // as it is, and the result is nothing. This way takes two looks at the name; a folder that learns
    // on its own whether the name is taken (as its save does) can ask `keep` only then, which makes a
    // new file cost no more than SaveFile.
    virtual std::optional<SavedFile> SaveFileUnless(const std::string& name, std::string_view bytes,
                                                    const std::function<bool(const FileIdentity&)>& keep)
    {
        if (const auto identity = IdentityOf(name); identity && keep(*identity))
            return std::nullopt;
        return SaveFile(name, bytes);
    }
};

// The file-system service of a conversion run. Paths are UTF-8 texts passed on exactly as the user
// typed them. Failures throw ServiceError with a message naming the path and the system's reason.
class FileSystem
{
public:
    virtual ~FileSystem() = default;

    // True when a folder exists at the path, with or without a trailing separator.
    virtual bool FolderExists(const std::string& path) = 0;
    // True when a file (not a folder) exists at the path; false for the empty text.
    virtual bool FileExists(const std::string& path) = 0;
    // True when anything at all is at the path: a file, a folder, a device, a socket.
    virtual bool EntryExists(const std::string& path) = 0;
    // Creates one folder; its parent must exist. Throws when the folder does not exist afterwards.
    virtual void CreateFolder(const std::string& path) = 0;
    // Opens the folder at `path` (which ends with a separator) for the files of one run.
    virtual std::unique_ptr<ExportFolder> OpenExportFolder(const std::string& path) = 0;
};

} // namespace tarnwick
