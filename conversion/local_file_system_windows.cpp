#include "local_file_system.h"
#include "service_error.h"
#include "text.h"
#include "windows_text.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <windows.h>

namespace tarnwick {

namespace {

using windows::longPath;

[[noreturn]] void fail(const char* what, const std::string& path, DWORD errorCode)
{
    throw ServiceError(std::string(what) + " " + text::quoted(path) + ": " +
                       windows::systemReason(errorCode));
}

bool endsWithSeparator(const std::string& path)
{
    return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

enum class EntryKind
{
    None,
    Folder,
    File,
    Other, // a device, a pipe, a console
};

// What the path leads to, links followed.
EntryKind entryKind(const std::string& path)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return EntryKind::None;
    // Opening for no access at all needs no rights to the entry's content; backup semantics let a
    // folder be opened too.
    const HANDLE entry =
        CreateFileW(longPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (entry == INVALID_HANDLE_VALUE)
        return EntryKind::None;
    auto kind = EntryKind::Other;
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(entry) == FILE_TYPE_DISK && GetFileInformationByHandle(entry, &information) != 0)
        kind = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::Folder
                                                                              : EntryKind::File;
    CloseHandle(entry);
    return kind;
}

FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& information)
{
    return {information.dwVolumeSerialNumber,
            (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32U) | information.nFileIndexLow};
}

// The identity of the regular file that the path leads to, links followed.
std::optional<FileIdentity> identityOfFile(const std::wstring& path)
{
    const HANDLE entry = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (entry == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::optional<FileIdentity> identity;
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(entry) == FILE_TYPE_DISK && GetFileInformationByHandle(entry, &information) != 0 &&
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        identity = identityOf(information);
    CloseHandle(entry);
    return identity;
}

FileIdentity identityOfHandle(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION information{};
    return GetFileInformationByHandle(file, &information) != 0 ? identityOf(information) : FileIdentity{};
}

// Writes everything and closes the file; the first failure's code, or 0.
DWORD writeAndClose(HANDLE file, std::string_view bytes)
{
    DWORD error = 0;
    while (!bytes.empty() && error == 0) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30U));
        DWORD written = 0;
        if (WriteFile(file, bytes.data(), chunk, &written, nullptr) == 0)
            error = GetLastError();
        else if (written == 0) // would loop for ever
            error = ERROR_WRITE_FAULT;
        else
            bytes.remove_prefix(written);
    }
    if (CloseHandle(file) == 0 && error == 0)
        error = GetLastError();
    return error;
}

HANDLE createExclusively(const std::wstring& path, DWORD attributes)
{
    return CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
}

bool existsAlready(DWORD error)
{
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

// A hidden file with a short name beside the target, so that a target name near the limit still
// gets one and nobody sees it while it is written.
std::wstring temporaryPathBeside(const std::wstring& target)
{
    static std::mt19937_64 generator{std::random_device{}()};
    const auto folderEnd = target.find_last_of(L'\\');
    const std::wstring folder = folderEnd == std::wstring::npos ? L"" : target.substr(0, folderEnd + 1);
    return folder + L".tarnwick-" + std::to_wstring(generator()) + L".tmp";
}

// The new content goes to a temporary file that replaces the target only once it is complete, so a
// failure half way leaves neither a partial file nor a damaged older one. Moving replaces a link at
// the target itself and never writes to what it points to.
FileIdentity replaceThroughTemporaryFile(const std::wstring& target, const std::string& path,
                                         std::string_view bytes)
{
    std::wstring temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    DWORD error = 0;
    for (int attempt = 0; attempt < 16 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = temporaryPathBeside(target);
        file = createExclusively(temporary, FILE_ATTRIBUTE_HIDDEN);
        error = file == INVALID_HANDLE_VALUE ? GetLastError() : 0;
        if (error != 0 && !existsAlready(error))
            break;
    }
    if (file == INVALID_HANDLE_VALUE)
        fail("Could not write", path, error);

    const auto identity = identityOfHandle(file);
    error = writeAndClose(file, bytes);
    if (error == 0) {
        // The replaced file keeps how it was marked (hidden, archive, ...), not the temporary file's
        // hiding. A read-only file stays protected: the move refuses to replace it.
        constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        const DWORD old = GetFileAttributesW(target.c_str());
        const DWORD kept = old == INVALID_FILE_ATTRIBUTES ? 0 : old & kKept;
        if (SetFileAttributesW(temporary.c_str(), kept == 0 ? FILE_ATTRIBUTE_NORMAL : kept) == 0 ||
            MoveFileExW(temporary.c_str(), target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0)
            error = GetLastError();
    }
    if (error != 0) {
        DeleteFileW(temporary.c_str());
        fail("Could not write", path, error);
    }
    return identity;
}

// A folder known by its path: each file's path is the folder's text followed by the name.
class LocalExportFolder final : public ExportFolder
{
public:
    explicit LocalExportFolder(std::string path) : path_(std::move(path)) {}

    std::optional<FileIdentity> IdentityOf(const std::string& name) override
    {
        const auto path = path_ + name;
        if (path.find('\0') != std::string::npos)
            return std::nullopt;
        return identityOfFile(longPath(path));
    }

    SavedFile SaveFile(const std::string& name, std::string_view bytes) override;

private:
    std::string path_;
};

SavedFile LocalExportFolder::SaveFile(const std::string& name, std::string_view bytes)
{
    const auto path = path_ + name;
    // The wide-character functions would silently cut such a path short and write another file.
    if (path.find('\0') != std::string::npos)
        fail("Could not write", path, ERROR_INVALID_NAME);

    // Nearly every save makes a new file, written in place and removed again when the write fails.
    // CREATE_NEW refuses anything that exists at the target (an older file, a folder, a link); only
    // then are the temporary file and its move needed, which would otherwise double the cost.
    const auto target = longPath(path);
    const HANDLE file = createExclusively(target, FILE_ATTRIBUTE_NORMAL);
    if (file != INVALID_HANDLE_VALUE) {
        const auto identity = identityOfHandle(file);
        if (const DWORD error = writeAndClose(file, bytes); error != 0) {
            DeleteFileW(target.c_str());
            fail("Could not write", path, error);
        }
        return {SaveOutcome::Created, identity};
    }
    const DWORD error = GetLastError();
    if (!existsAlready(error))
        fail("Could not write", path, error);
    if (entryKind(path) == EntryKind::Folder)
        fail("Could not write", path, ERROR_ALREADY_EXISTS);
    return {SaveOutcome::Replaced, replaceThroughTemporaryFile(target, path, bytes)};
}

} // namespace

bool LocalFileSystem::FolderExists(const std::string& path)
{
    return entryKind(path) == EntryKind::Folder;
}

bool LocalFileSystem::FileExists(const std::string& path)
{
    return !endsWithSeparator(path) && entryKind(path) == EntryKind::File;
}

void LocalFileSystem::CreateFolder(const std::string& path)
{
    if (path.find('\0') != std::string::npos)
        fail("Could not create folder", path, ERROR_INVALID_NAME);
    if (CreateDirectoryW(longPath(path).c_str(), nullptr) != 0)
        return;
    const DWORD error = GetLastError();
    if (existsAlready(error) && entryKind(path) == EntryKind::Folder)
        return;
    fail("Could not create folder", path, error);
}

std::unique_ptr<ExportFolder> LocalFileSystem::OpenExportFolder(const std::string& path)
{
    return std::make_unique<LocalExportFolder>(path);
}

} // namespace tarnwick
