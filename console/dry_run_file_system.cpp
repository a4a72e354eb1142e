#include "console/dry_run_file_system.h"

#include "console/terminal.h"
#include "conversion/native_file.h"
#include "conversion/service_error.h"
#include "conversion/text.h"
#include "conversion/translation.h"

#include <cstdio>
#include <map>
#include <ostream>
#include <string_view>

namespace tarnwick::console {

namespace {

bool isSeparator(char c)
{
    return c == '/' || c == text::kFolderSeparator;
}

// A folder's path as the set of folders to be created keeps it: "/a/b/" and "/a/b" are one folder.
std::string withoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && isSeparator(path.back()))
        path.pop_back();
    return path;
}

// True when the regular file at `path` holds exactly `bytes`. Reads no more than one byte past them,
// whatever the file's size.
bool holdsExactly(const std::string& path, std::string_view bytes)
{
    const auto opened = openRegularFileForReading(text::toPath(path));
    if (!opened.file)
        return false;
    std::string held(bytes.size() + 1, '\0');
    held.resize(std::fread(held.data(), 1, held.size(), opened.file.get()));
    return held == bytes;
}

// The export folder of a dry run. Identities stand for names as this platform's folders compare them
// (on Windows regardless of letter case): nothing is written, so the only files that the run can
// meet twice are those it would have written, and those it finds by their names.
class DryRunExportFolder final : public ExportFolder
{
public:
    DryRunExportFolder(FileSystem& inner, std::ostream& out, std::string path, bool wouldBeCreated)
        : inner_(inner), out_(out), path_(std::move(path)), wouldBeCreated_(wouldBeCreated)
    {}

    std::optional<FileIdentity> IdentityOf(const std::string& name) override
    {
        const auto key = sameFileNameKey(name);
        if (saved_.contains(key))
            return identityOf(key);
        if (wouldBeCreated_ || !inner_.FileExists(path_ + name))
            return std::nullopt;
        return identityOf(key);
    }

    SavedFile SaveFile(const std::string& name, std::string_view bytes) override
    {
        const auto key = sameFileNameKey(name);
        // A folder under the name is no file that a save replaces: the run takes another name.
        if (!saved_.contains(key) && !wouldBeCreated_ && inner_.FolderExists(path_ + name))
            return {SaveOutcome::Taken, {}, TakenBy::Folder};
        const auto outcome = outcomeOf(key, path_ + name, bytes);
        saved_.insert_or_assign(key, std::string(bytes));
        const char* said = outcome == SaveOutcome::Created    ? "new "
                           : outcome == SaveOutcome::Replaced ? "updated "
                                                              : "up to date ";
        out_ << said << text::quoted(name) << '\n';
        return {outcome, identityOf(key)};
    }

private:
    SaveOutcome outcomeOf(const std::string& key, const std::string& path, std::string_view bytes)
    {
        if (const auto saved = saved_.find(key); saved != saved_.end())
            return saved->second == bytes ? SaveOutcome::Unchanged : SaveOutcome::Replaced;
        if (wouldBeCreated_ || !inner_.EntryExists(path))
            return SaveOutcome::Created;
        return inner_.FileExists(path) && holdsExactly(path, bytes) ? SaveOutcome::Unchanged
                                                                    : SaveOutcome::Replaced;
    }

    FileIdentity identityOf(const std::string& key)
    {
        const auto [entry, added] = identities_.try_emplace(key, identities_.size() + 1);
        return {.volume = 0, .file = entry->second};
    }

    FileSystem& inner_;
    std::ostream& out_;
    std::string path_;
    bool wouldBeCreated_;
    // The bytes that the run would have left under each name that it saved.
    std::map<std::string, std::string> saved_;
    std::map<std::string, std::uint64_t> identities_;
};

} // namespace

DryRunFileSystem::DryRunFileSystem(FileSystem& inner, std::ostream& out) : inner_(inner), out_(out)
{}

bool DryRunFileSystem::wouldBeCreated(const std::string& path) const
{
    return createdFolders_.contains(withoutTrailingSeparators(path));
}

bool DryRunFileSystem::FolderExists(const std::string& path)
{
    return wouldBeCreated(path) || inner_.FolderExists(path);
}

bool DryRunFileSystem::FileExists(const std::string& path)
{
    return inner_.FileExists(path);
}

bool DryRunFileSystem::EntryExists(const std::string& path)
{
    return wouldBeCreated(path) || inner_.EntryExists(path);
}

void DryRunFileSystem::CreateFolder(const std::string& path)
{
    // What stands in the folder's place would make the real creation fail: so does the dry run.
    if (inner_.EntryExists(path))
        throw ServiceError(i18n::format(
            i18n::tr("Could not create folder %1: something else is in its place"), {text::quoted(path)}));
    createdFolders_.insert(withoutTrailingSeparators(path));
    out_ << "new folder " << text::quoted(path) << '\n';
}

std::unique_ptr<ExportFolder> DryRunFileSystem::OpenExportFolder(const std::string& path)
{
    return std::make_unique<DryRunExportFolder>(inner_, out_, path, wouldBeCreated(path));
}

} // namespace tarnwick::console
