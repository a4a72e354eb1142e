#include "conversion/folder_path.h"
#include "conversion/local_file_system.h"
#include "conversion/service_error.h"
#include "conversion/text.h"
#include "conversion/windows_text.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string_view>
#include <utility>
#include <vector>
#include <windows.h>

namespace tarnwick {

namespace {

using windows::longPath;

using fileSystemMessages::kCouldNotCreateFolder;
using fileSystemMessages::kCouldNotWrite;

// `message` is one of fileSystemMessages.
[[noreturn]] void fail(const char* message, const std::string& path, DWORD errorCode)
{
    throw ServiceError(
        i18n::format(i18n::tr(message), {text::quoted(path), windows::systemReason(errorCode)}));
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

FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& information)
{
    return {information.dwVolumeSerialNumber,
            (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32U) | information.nFileIndexLow};
}

struct Entry
{
    EntryKind kind = EntryKind::None;
    FileIdentity identity; // of a file or folder
};

// What the path leads to, links followed.
Entry entryAt(const std::wstring& path)
{
    // Opening for no access at all needs no rights to the entry's content; backup semantics let a
    // folder be opened too.
    const HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    Entry entry{EntryKind::Other, {}};
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &information) != 0) {
        entry.kind = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::Folder
                                                                                    : EntryKind::File;
        entry.identity = identityOf(information);
    }
    CloseHandle(handle);
    return entry;
}

EntryKind entryKind(const std::string& path)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return EntryKind::None;
    return entryAt(longPath(path)).kind;
}

// The identity of the regular file that the path leads to, links followed.
std::optional<FileIdentity> identityOfFile(const std::wstring& path)
{
    const auto entry = entryAt(path);
    if (entry.kind != EntryKind::File)
        return std::nullopt;
    return entry.identity;
}

FileIdentity identityOfHandle(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION information{};
    return GetFileInformationByHandle(file, &information) != 0 ? identityOf(information) : FileIdentity{};
}

// A handle that is closed when it goes out of scope.
class Handle
{
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    ~Handle()
    {
        if (*this)
            CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    Handle& operator=(Handle&&) = delete;

    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    void reset(HANDLE handle)
    {
        if (*this)
            CloseHandle(handle_);
        handle_ = handle;
    }
    // Closes now, so that a failure of the close itself is seen; the error code, or 0.
    DWORD close()
    {
        const HANDLE handle = std::exchange(handle_, INVALID_HANDLE_VALUE);
        return CloseHandle(handle) != 0 ? 0 : GetLastError();
    }

private:
    HANDLE handle_;
};

bool existsAlready(DWORD error)
{
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

// The path that Windows makes of a folder text, name by name: each name is read as Windows reads the
// last name of a path (blanks and dots at its end dropped, "." and ".." resolved), so that the folder
// that is tested, the one that is created and the one that the files go to are one and the same
// whichever prefix of the text is used. Trailing separators are read as if absent: "Trail \" is the
// folder "Trail" that "Trail " creates, not a second one with a blank. A text that ended with a
// separator keeps one. Paths that switch off this reading ("\\?\...") stay as they are.
std::string settledFolder(const std::string& path)
{
    if (path.empty() || path.find('\0') != std::string::npos || path.starts_with("\\\\?\\") ||
        path.starts_with("\\\\.\\"))
        return path;
    const auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
    const auto root = rootLength(path, PathStyle::Windows);
    const auto fullPathOf = [](const std::wstring& text) -> std::optional<std::wstring> {
        DWORD size = GetFullPathNameW(text.c_str(), 0, nullptr, nullptr);
        if (size == 0)
            return std::nullopt;
        std::wstring full(size, L'\0');
        size = GetFullPathNameW(text.c_str(), size, full.data(), nullptr);
        if (size == 0 || size >= full.size())
            return std::nullopt;
        full.resize(size);
        return full;
    };

    std::wstring settled = windows::toWide(path.substr(0, root));
    std::size_t start = root;
    while (start < path.size()) {
        auto end = start;
        while (end < path.size() && !isSeparator(path[end]))
            ++end;
        if (end > start) {
            if (!settled.empty() && settled.back() != L'\\' && settled.back() != L'/' &&
                !(settled.size() == 2 && settled[1] == L':'))
                settled += L'\\';
            const auto full = fullPathOf(settled + windows::toWide(path.substr(start, end - start)));
            if (!full)
                return path;
            settled = *full;
        }
        start = end + 1;
    }
    if (settled.empty())
        return path;
    if (const auto full = fullPathOf(settled))
        settled = *full;
    else
        return path;
    const bool keepsSeparator = isSeparator(path.back());
    if (keepsSeparator && settled.back() != L'\\')
        settled += L'\\';
    if (!keepsSeparator && settled.size() > 3 && settled.back() == L'\\')
        settled.pop_back();
    return windows::fromWide(settled);
}

// The length of a name in UTF-8 bytes, which is never less than its length in UTF-16 units.
std::size_t utf8Length(const std::wstring& name)
{
    std::size_t length = 0;
    for (const wchar_t unit : name) {
        if (unit < 0x80)
            length += 1;
        else if (unit < 0x800 || (unit >= 0xD800 && unit <= 0xDFFF)) // a surrogate is half of 4 bytes
            length += 2;
        else
            length += 3;
    }
    return length;
}

// A file's bytes are complete under their name or not there at all: they are written into a hidden
// temporary file, which the open handle then renames to the name. A kill during the write leaves at most
// that hidden file, which the next save of the name clears away: the temporary name is the file's own
// (beside it, hidden, or in the run's temporary folder), and a random one serves only when that one is
// taken.
std::wstring temporaryNameFor(const std::wstring& name, bool inTemporaryFolder, int attempt)
{
    static std::mt19937_64 generator{std::random_device{}()};
    if (attempt == 0 && inTemporaryFolder)
        return name;
    // Names are at most 255 characters, and on a network share or a Wine drive backed by a Linux disk
    // at most 255 bytes of UTF-8: the file's own name may leave too little room.
    if (attempt == 0 && utf8Length(name) <= 240)
        return L"." + name + L".tarnwick.tmp";
    return L".tarnwick-" + std::to_wstring(generator()) + L".tmp";
}

// Names as Windows compares them, letter case aside. Should the system's own comparison differ for some
// letter, the rename that expects a free name finds the file and the save reads it then.
std::wstring nameKey(std::wstring name)
{
    if (!name.empty())
        CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
    return name;
}

// Renames the open file to `target` (an absolute path), replacing what is there only when asked.
DWORD renameOpenFile(HANDLE file, const std::wstring& target, bool replace)
{
    const std::size_t nameBytes = target.size() * sizeof(wchar_t);
    std::string buffer(sizeof(FILE_RENAME_INFO) + nameBytes, '\0');
    auto* information = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    information->ReplaceIfExists = replace ? TRUE : FALSE;
    information->RootDirectory = nullptr;
    information->FileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(information->FileName, target.data(), nameBytes);
    return SetFileInformationByHandle(file, FileRenameInfo, information, static_cast<DWORD>(buffer.size())) !=
                   0
               ? 0
               : GetLastError();
}

DWORD writeAll(HANDLE file, std::string_view bytes)
{
    while (!bytes.empty()) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30U));
        DWORD written = 0;
        if (WriteFile(file, bytes.data(), chunk, &written, nullptr) == 0)
            return GetLastError();
        if (written == 0) // would loop for ever
            return ERROR_WRITE_FAULT;
        bytes.remove_prefix(written);
    }
    return 0;
}

// What a save finds at the name before it writes anything.
struct Existing
{
    bool present = false;
    bool unchanged = false; // a regular file that holds exactly the new bytes
    bool folder = false;    // a folder, which no save replaces
    DWORD attributes = 0;
    FileIdentity identity;
};

// Reads the file at the target, if there is one, and compares it with the new bytes: a rerun then
// leaves every file alone. Only a regular file on a disk is read.
Existing inspectTarget(const std::wstring& target, const std::string& path, std::string_view bytes)
{
    Existing existing;
    const Handle file(
        CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND)
            return existing;
        // Something is there that cannot be read (a file locked or closed to us): the replacement
        // decides.
        if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) {
            existing.present = true;
            return existing;
        }
        fail(kCouldNotWrite, path, error);
    }
    existing.present = true;
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(file.get()) != FILE_TYPE_DISK ||
        GetFileInformationByHandle(file.get(), &information) == 0)
        return existing;
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        existing.folder = true;
        return existing;
    }
    existing.attributes = information.dwFileAttributes;
    existing.identity = identityOf(information);
    const auto size =
        (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32U) | information.nFileSizeLow;
    if (size != bytes.size())
        return existing;
    std::string content(bytes.size(), '\0');
    std::size_t done = 0;
    while (done < content.size()) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1U << 30U));
        DWORD read = 0;
        if (ReadFile(file.get(), content.data() + done, chunk, &read, nullptr) == 0 || read == 0)
            return existing;
        done += read;
    }
    existing.unchanged = content == bytes;
    return existing;
}

// The export folder of one run, at its settled path. It is held open without leave to delete it, so that
// it can be neither renamed nor removed until the run ends: every file lands in the folder that the run
// settled.
//
// Wine looks through the whole folder for every name that does not exist yet, so each missing name that
// a save touches costs time in proportion to the folder's size. The names that the folder holds are
// therefore listed once, so that a new file needs no look at its name before it is written, and in a
// folder of many names the temporary files go to a small folder of their own.
class LocalExportFolder final : public ExportFolder
{
public:
    LocalExportFolder(std::string path, std::wstring folder, HANDLE handle)
        : path_(std::move(path)), folder_(std::move(folder)), handle_(handle)
    {
        if (handle_)
            listNames();
    }
    ~LocalExportFolder() override
    {
        if (holding_) {
            countHold(holdName_, -1);
            ReleaseMutex(mutex_.get());
        }
        if (!temporaryFolder_.empty())
            RemoveDirectoryW(temporaryFolder_.c_str()); // only when empty: another run may be using it
    }
    LocalExportFolder(const LocalExportFolder&) = delete;
    LocalExportFolder& operator=(const LocalExportFolder&) = delete;

    // A name that the folder did not hold when it was listed, and that no save of this run has made
    // since, leads to no file of this run: it needs no look, which under Wine costs a scan of the whole
    // folder. (A file that another program makes meanwhile is not seen here; its save still is.)
    std::optional<FileIdentity> IdentityOf(const std::string& name) override
    {
        const auto path = path_ + name;
        if (path.find('\0') != std::string::npos)
            return std::nullopt;
        const auto target = longPath(path);
        const auto nameStart = target.find_last_of(L'\\') + 1;
        if (names_ && target.compare(0, nameStart, folder_) == 0 && nameStart == folder_.size() &&
            !names_->contains(nameKey(target.substr(nameStart))))
            return std::nullopt;
        return identityOfFile(target);
    }

    // A byte-range lock (LockFileEx) needs a file, and a folder handle takes none, so the hold is a named
    // mutex of the folder's identity, in the global namespace where the system allows it, so that a
    // scheduled run in another session sees it too. A mutex belongs to the thread that holds it and is
    // taken again by that thread at once: a nested run shares its outer run's hold. The system lets it go
    // when the process ends, however it ends.
    bool TryToHold() override
    {
        if (holding_ || !handle_)
            return true;
        if (!mutex_) {
            BY_HANDLE_FILE_INFORMATION information{};
            if (GetFileInformationByHandle(handle_.get(), &information) == 0)
                return true;
            const auto identity = identityOf(information);
            holdName_ = L"Tarnwick-export-folder-" + std::to_wstring(identity.volume) + L"-" +
                        std::to_wstring(identity.file);
            mutex_.reset(CreateMutexW(nullptr, FALSE, (L"Global\\" + holdName_).c_str()));
            if (!mutex_)
                mutex_.reset(CreateMutexW(nullptr, FALSE, (L"Local\\" + holdName_).c_str()));
            if (!mutex_)
                return true; // held by another user's run, or no mutex at all: written unheld
        }
        const DWORD waited = WaitForSingleObject(mutex_.get(), 0);
        if (waited == WAIT_TIMEOUT)
            return false;
        holding_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
        // The folder is this run's alone now: what killed runs left goes. Not in a nested run, whose
        // outer run may be between two of its files.
        if (holding_ && countHold(holdName_, +1) == 1)
            removeLeftovers();
        return true;
    }

    SavedFile SaveFile(const std::string& name, std::string_view bytes) override;

private:
    void listNames()
    {
        WIN32_FIND_DATAW entry{};
        const HANDLE search = FindFirstFileExW((folder_ + L"*").c_str(), FindExInfoBasic, &entry,
                                               FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
        if (search == INVALID_HANDLE_VALUE)
            return;
        names_.emplace();
        do {
            names_->insert(nameKey(entry.cFileName));
            if (isLeftover(entry))
                leftovers_.emplace_back(entry.cFileName);
        } while (FindNextFileW(search, &entry) != 0);
        if (GetLastError() != ERROR_NO_MORE_FILES)
            names_.reset(); // an incomplete listing would hide older files
        FindClose(search);
    }

    // Counts the runs of this process that hold a folder, by the name of its hold (a run nested in
    // another shares the hold); the count after the change.
    static int countHold(const std::wstring& name, int change)
    {
        static std::mutex lock;
        static std::map<std::wstring, int> holds;
        const std::scoped_lock locked(lock);
        const int count = holds[name] += change;
        if (count == 0)
            holds.erase(name);
        return count;
    }

    // What a killed run of this program left: a hidden temporary file beside the files, or the run's
    // hidden folder. Every name is one that this program makes up, never a disc-ID file's.
    static bool isLeftover(const WIN32_FIND_DATAW& entry)
    {
        const std::wstring_view name = entry.cFileName;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
            return false;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return name == kRunFolderName;
        return (entry.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0 && name.starts_with(L'.') &&
               (name.ends_with(L".tarnwick.tmp") ||
                (name.starts_with(L".tarnwick-") && name.ends_with(L".tmp")));
    }

    // A run clears them once it holds the folder, whether it then writes anything or not: a rerun in
    // which every file is unchanged leaves the folder as clean as one that writes. A file that another
    // program still has open is not deleted.
    void removeLeftovers()
    {
        for (const auto& name : std::exchange(leftovers_, {})) {
            const auto path = folder_ + name;
            if (name == kRunFolderName)
                clearFiles(path + L"\\");
            const bool removed =
                name == kRunFolderName ? RemoveDirectoryW(path.c_str()) != 0 : DeleteFileW(path.c_str()) != 0;
            if (removed)
                names_->erase(nameKey(name));
        }
    }

    // Removes the files, not the folders, that `folder` (with its separator) holds.
    static void clearFiles(const std::wstring& folder)
    {
        WIN32_FIND_DATAW entry{};
        const HANDLE search = FindFirstFileExW((folder + L"*").c_str(), FindExInfoBasic, &entry,
                                               FindExSearchNameMatch, nullptr, 0);
        if (search == INVALID_HANDLE_VALUE)
            return;
        do {
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                DeleteFileW((folder + entry.cFileName).c_str());
        } while (FindNextFileW(search, &entry) != 0);
        FindClose(search);
    }

    // Where the temporary files go once the folder holds many names: a hidden folder of the run inside
    // it, where Wine's look for a new name costs next to nothing, so that the one look through the full
    // folder is the final rename's. Empty (beside the files) below that, or when the folder cannot be
    // made. What a killed run left in it went when the folder was opened; should the hidden folder still
    // be there (another run's), it is used as it is.
    const std::wstring& temporaryFolder()
    {
        constexpr std::size_t kManyNames = 256;
        if (triedTemporaryFolder_ || !names_ || names_->size() < kManyNames)
            return temporaryFolder_;
        triedTemporaryFolder_ = true;
        const std::wstring folder = folder_ + std::wstring(kRunFolderName);
        if (CreateDirectoryW(folder.c_str(), nullptr) != 0) {
            SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_HIDDEN);
        } else {
            const DWORD attributes = GetFileAttributesW(folder.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
                (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
                return temporaryFolder_;
        }
        temporaryFolder_ = folder + L"\\";
        return temporaryFolder_;
    }

    // A new hidden file to write the bytes into, or a failure naming `path`.
    static Handle createTemporaryFile(const std::wstring& folder, const std::wstring& name,
                                      bool inTemporaryFolder, const std::string& path);

    static constexpr std::wstring_view kRunFolderName = L".tarnwick";

    std::string path_;
    std::wstring folder_; // the long form, with its separator
    Handle handle_;
    std::optional<std::set<std::wstring>> names_; // nothing when the folder could not be listed
    std::wstring temporaryFolder_;
    bool triedTemporaryFolder_ = false;
    Handle mutex_{nullptr};
    std::wstring holdName_;
    bool holding_ = false;
    std::vector<std::wstring> leftovers_; // what killed runs left, as listed
};

Handle LocalExportFolder::createTemporaryFile(const std::wstring& folder, const std::wstring& name,
                                              bool inTemporaryFolder, const std::string& path)
{
    Handle file;
    DWORD error = 0;
    bool reclaimed = false;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const auto temporary = folder + temporaryNameFor(name, inTemporaryFolder, attempt);
        // The run's temporary folder is hidden itself; a file beside the target hides on its own.
        file.reset(CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                               inTemporaryFolder ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_HIDDEN, nullptr));
        if (file)
            return file;
        error = GetLastError();
        if (!existsAlready(error))
            fail(kCouldNotWrite, path, error);
        // What a killed save of this name left behind. Removing a name never touches the file's other
        // names, should it have any.
        if (attempt == 0 && !reclaimed && DeleteFileW(temporary.c_str()) != 0) {
            reclaimed = true;
            --attempt;
        }
    }
    fail(kCouldNotWrite, path, error);
}

SavedFile LocalExportFolder::SaveFile(const std::string& name, std::string_view bytes)
{
    const auto path = path_ + name;
    // The wide-character functions would silently cut such a path short and write another file.
    if (path.find('\0') != std::string::npos)
        fail(kCouldNotWrite, path, ERROR_INVALID_NAME);

    const auto target = longPath(path);
    const auto nameStart = target.find_last_of(L'\\') + 1;
    const std::wstring folder = target.substr(0, nameStart);
    const std::wstring key = nameKey(target.substr(nameStart));
    const bool listed = names_ && folder == folder_;

    // The older file is read and compared before anything is written: a rerun changes nothing, even on
    // a full disk.
    const auto inspect = [&] {
        auto existing = inspectTarget(target, path, bytes);
        // A read-only file stays protected. Windows' rename refuses to replace it; Wine's would not,
        // so it is refused before anything is written.
        if (!existing.unchanged && (existing.attributes & FILE_ATTRIBUTE_READONLY) != 0)
            fail(kCouldNotWrite, path, ERROR_ACCESS_DENIED);
        return existing;
    };
    Existing existing;
    if (!listed || names_->contains(key)) {
        existing = inspect();
        if (existing.unchanged)
            return {SaveOutcome::Unchanged, existing.identity};
        if (existing.folder)
            return {SaveOutcome::Taken, {}, TakenBy::Folder};
    }

    const std::wstring noFolder;
    const std::wstring& temporaryFolder = listed ? this->temporaryFolder() : noFolder;
    auto file = createTemporaryFile(temporaryFolder.empty() ? folder : temporaryFolder,
                                    target.substr(nameStart), !temporaryFolder.empty(), path);
    const auto discard = [&](DWORD error) {
        FILE_DISPOSITION_INFO disposition{};
        disposition.DeleteFile = TRUE;
        SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition, sizeof disposition);
        file.close();
        if (error != 0)
            fail(kCouldNotWrite, path, error);
    };

    DWORD error = writeAll(file.get(), bytes);
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (error == 0 && (temporaryFolder.empty() || (existing.attributes & kKept) != 0)) {
        // The new file keeps how the replaced one was marked (hidden, archive, ...), not the temporary
        // file's hiding.
        FILE_BASIC_INFO basic{}; // times of zero stay as they are
        basic.FileAttributes =
            (existing.attributes & kKept) != 0 ? existing.attributes & kKept : FILE_ATTRIBUTE_NORMAL;
        if (SetFileInformationByHandle(file.get(), FileBasicInfo, &basic, sizeof basic) == 0)
            error = GetLastError();
    }
    if (error != 0)
        discard(error);

    // A new file's name must still be free; an older file is replaced in one step.
    auto outcome = existing.present ? SaveOutcome::Replaced : SaveOutcome::Created;
    error = renameOpenFile(file.get(), target, existing.present);
    if (existsAlready(error) && !existing.present) {
        // Made since the listing, by another program or under another letter case.
        existing = inspect();
        if (existing.unchanged) {
            discard(0);
            return {SaveOutcome::Unchanged, existing.identity};
        }
        if (existing.folder) {
            discard(0);
            return {SaveOutcome::Taken, {}, TakenBy::Folder};
        }
        outcome = SaveOutcome::Replaced;
        error = renameOpenFile(file.get(), target, true);
    }
    if (error != 0)
        discard(error);
    const auto identity = identityOfHandle(file.get());
    if (const DWORD closeError = file.close(); closeError != 0)
        fail(kCouldNotWrite, path, closeError);
    if (listed)
        names_->insert(key);
    return {outcome, identity};
}

} // namespace

bool LocalFileSystem::FolderExists(const std::string& path)
{
    return entryKind(settledFolder(path)) == EntryKind::Folder;
}

bool LocalFileSystem::FileExists(const std::string& path)
{
    return !endsWithSeparator(path) && entryKind(path) == EntryKind::File;
}

void LocalFileSystem::CreateFolder(const std::string& path)
{
    if (path.find('\0') != std::string::npos)
        fail(kCouldNotCreateFolder, path, ERROR_INVALID_NAME);
    const auto settled = settledFolder(path);
    if (CreateDirectoryW(longPath(settled).c_str(), nullptr) != 0)
        return;
    const DWORD error = GetLastError();
    if (existsAlready(error) && entryKind(settled) == EntryKind::Folder)
        return;
    fail(kCouldNotCreateFolder, path, error);
}

std::unique_ptr<ExportFolder> LocalFileSystem::OpenExportFolder(const std::string& path)
{
    // The files' names follow the text as it stands; the folder is what precedes its last separator.
    const auto cut = path.find_last_of("\\/");
    const auto folderText = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    auto settled = folderText.empty() ? folderText : settledFolder(folderText);
    if (!settled.empty() && !endsWithSeparator(settled))
        settled += '\\';
    const auto rest = path.substr(folderText.size());
    // Without FILE_SHARE_DELETE nobody can rename or remove the folder while the handle is open. A
    // folder that cannot be opened is no failure here: the first save names the reason.
    const auto folder = longPath(settled.empty() ? std::string(".\\") : settled);
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (path.find('\0') == std::string::npos)
        handle = CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    return std::make_unique<LocalExportFolder>(settled + rest, folder, handle);
}

} // namespace tarnwick
