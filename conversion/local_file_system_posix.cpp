#include "conversion/local_file_system.h"
#include "conversion/service_error.h"
#include "conversion/text.h"
#include "conversion/text_store.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace fs = std::filesystem;

namespace tarnwick {

namespace {

using fileSystemMessages::kCouldNotCreateFolder;
using fileSystemMessages::kCouldNotWrite;

// `message` is one of fileSystemMessages.
[[noreturn]] void fail(const char* message, const std::string& path, const std::string& reason)
{
    throw ServiceError(i18n::format(i18n::tr(message), {text::quoted(path), reason}));
}

[[noreturn]] void fail(const char* message, const std::string& path, std::error_code reason)
{
    fail(message, path, reason.message());
}

std::error_code lastError()
{
    return {errno, std::generic_category()};
}

std::error_code errorOf(std::errc reason)
{
    return std::make_error_code(reason);
}

// A file descriptor that is closed when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset(int fd)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    // Closes now, so that a failure of the close itself (a full disk on some file systems) is seen.
    std::error_code close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? std::error_code{} : lastError();
    }

private:
    int fd_;
};

std::error_code writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const auto written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

std::error_code writeAndClose(Descriptor& file, std::string_view bytes)
{
    const auto error = writeAll(file.get(), bytes);
    const auto closeError = file.close();
    return error ? error : closeError;
}

FileIdentity identityOf(const struct stat& status)
{
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// The identity of what the descriptor holds; a file whose identity cannot be read is still saved.
FileIdentity identityOfDescriptor(int fd)
{
    struct stat status
    {};
    return ::fstat(fd, &status) == 0 ? identityOf(status) : FileIdentity{};
}

// The permission bits that a replacement takes over, from a regular file that the running user owns
// alone. Set-user-ID, set-group-ID and sticky bits are left behind: they belong to whoever made the old
// file, not to content that this program writes. Another user's file (one planted world-writable in a
// shared folder, say) hands on nothing: the new file gets the mode that a new file gets.
std::optional<mode_t> keptPermissionsOf(const struct stat& status)
{
    if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid())
        return std::nullopt;
    return status.st_mode & 0777;
}

void keepPermissions(int fd, const struct stat& status)
{
    if (const auto mode = keptPermissionsOf(status))
        ::fchmod(fd, *mode);
}

bool isPermissionRefusal(int reason)
{
    return reason == EACCES || reason == EPERM || reason == EROFS;
}

// What stands at a name in the folder before a save: looked at without following a link and without
// opening it, since opening a named pipe blocks and opening a device can act on the device.
struct Entry
{
    bool exists = false;
    struct stat status
    {};

    bool isRegularFile() const { return exists && S_ISREG(status.st_mode); }
};

// The hold of one export folder by the runs of this process: an exclusive flock on the folder, open
// for reading. Another process's run waits for it; a run of this process (a nested one) shares it,
// since a second lock of its own would wait for the run it is nested in.
class FolderHold
{
public:
    explicit FolderHold(int fd) : fd_(fd) {}

    // The hold that a run of this process has on the folder of that identity, if there is one.
    static std::shared_ptr<FolderHold> heldFor(const FileIdentity& folder)
    {
        const std::lock_guard lock(mutex());
        const auto found = holds().find(folder);
        if (found == holds().end())
            return nullptr;
        auto hold = found->second.lock();
        if (!hold)
            holds().erase(found);
        return hold;
    }

    static void note(const FileIdentity& folder, const std::shared_ptr<FolderHold>& hold)
    {
        const std::lock_guard lock(mutex());
        holds()[folder] = hold;
    }

    int fd() const { return fd_.get(); }

private:
    static std::mutex& mutex()
    {
        static std::mutex instance;
        return instance;
    }
    static std::map<FileIdentity, std::weak_ptr<FolderHold>>& holds()
    {
        static std::map<FileIdentity, std::weak_ptr<FolderHold>> instance;
        return instance;
    }

    Descriptor fd_; // closing it ends the lock
};

// Whether a name is one that a save of this program gives its temporary files: ".tarnwick-", digits,
// ".tmp".
bool isTemporaryName(std::string_view name)
{
    constexpr std::string_view start = ".tarnwick-";
    constexpr std::string_view end = ".tmp";
    if (name.size() <= start.size() + end.size() || !name.starts_with(start) || !name.ends_with(end))
        return false;
    const auto digits = name.substr(start.size(), name.size() - start.size() - end.size());
    return digits.find_first_not_of("0123456789") == std::string_view::npos;
}

struct FileIdentityHash
{
    std::size_t operator()(const FileIdentity& identity) const noexcept
    {
        return std::hash<std::uint64_t>{}(identity.file * 0x9E3779B97F4A7C15ULL ^ identity.volume);
    }
};

// Every save of this process that changed an entry in some export folder, counted: a run that reads
// ahead learns from it that a nested run has written since.
std::atomic<std::uint64_t>& changesInThisProcess()
{
    static std::atomic<std::uint64_t> changes{0};
    return changes;
}

// Larger files are no disc-ID files of this program, and are compared at their save as before.
constexpr std::size_t kLongestFileReadAhead = 64 * 1024;
// What the files read ahead may hold in memory together, and how many of them there may be (each costs
// about 300 bytes besides its bytes): a rerun holds a few MB more than a first run, and the files past
// either limit are compared at their save.
constexpr std::size_t kReadAheadBytes = 16 * 1024 * 1024;
constexpr std::size_t kMostFilesReadAhead = 65536;

// A disc-ID file as it was when the run took the folder: its bytes and its identity.
struct FileReadAhead
{
    std::string_view bytes;
    FileIdentity identity;
};

// What the folder held when a run took it, read on a thread of its own while the run reads its
// collection: a rerun then compares its files with bytes in memory, and the system calls of the
// comparisons overlap the reading. The thread only reads; the run writes nothing before its collection
// has been read whole.
struct ReadAhead
{
    std::thread thread;
    std::atomic<bool> stop{false};
    // The names to read, listed before the thread starts.
    std::vector<std::string_view> names;
    // Written by the thread, read by the run only once the thread has ended.
    TextStore texts;
    std::unordered_map<std::string_view, FileReadAhead> files;
    std::size_t bytesKept = 0;
    // The changes of this process when the reading began.
    std::uint64_t changesBefore = 0;
};

// Reads the `size` bytes that an open regular file should hold into the start of `buffer`: false when it
// holds fewer or more. One byte more than the size is asked for, which shows a file that has grown.
bool readExactly(int file, std::size_t size, std::string& buffer)
{
    buffer.resize(size + 1);
    std::size_t done = 0;
    while (done < buffer.size()) {
        const auto count = ::read(file, buffer.data() + done, buffer.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        done += static_cast<std::size_t>(count);
        if (done == size)
            break; // a regular file gives all it has to one read: a longer one gave the extra byte
    }
    return done == size;
}

// Reads a regular file of at most kLongestFileReadAhead bytes whole, opened without blocking and
// without following a link, as a comparison at a save opens it. Nothing for anything else.
std::optional<FileReadAhead> readFileAhead(int folder, const char* name, std::string& buffer)
{
    Descriptor file(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file)
        return std::nullopt;
    struct stat status
    {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0 ||
        static_cast<std::size_t>(status.st_size) > kLongestFileReadAhead)
        return std::nullopt;
    const auto size = static_cast<std::size_t>(status.st_size);
    if (!readExactly(file.get(), size, buffer))
        return std::nullopt;
    return FileReadAhead{std::string_view(buffer.data(), size), identityOf(status)};
}

// The thread's work: reads the listed files, until it is told to stop.
void readFilesAhead(int folder, ReadAhead& ahead)
{
    std::string buffer;
    for (const auto name : ahead.names) {
        if (ahead.stop.load(std::memory_order_relaxed) || ahead.bytesKept >= kReadAheadBytes)
            break;
        // The name is followed by a NUL in the store.
        if (const auto file = readFileAhead(folder, name.data(), buffer)) {
            ahead.files.emplace(name, FileReadAhead{ahead.texts.keep(file->bytes), file->identity});
            ahead.bytesKept += name.size() + file->bytes.size();
        }
    }
    ahead.names = {};
}

// Removes the temporary files that killed saves left in the folder. Only while the folder is held: a
// run of another process that writes there meanwhile would otherwise lose the file it is writing.
// Whether the folder holds nothing else, as far as the listing saw. The names of the regular files that
// may be disc-ID files of a run go to `ahead` (where given), to be read there.
bool removeLeftTemporaryFiles(int heldFolder, ReadAhead* ahead)
{
    const int listed = ::openat(heldFolder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return false;
    DIR* folder = ::fdopendir(listed);
    if (folder == nullptr) {
        ::close(listed);
        return false;
    }
    bool empty = true;
    while (const auto* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (!isTemporaryName(entry->d_name)) {
            empty = false;
            // A device or a pipe is never opened; an entry of unknown type is looked at first.
            if (ahead == nullptr || ahead->names.size() >= kMostFilesReadAhead ||
                !name.ends_with(".dvdid.xml"))
                continue;
            struct stat status
            {};
            if (entry->d_type == DT_REG ||
                (entry->d_type == DT_UNKNOWN &&
                 ::fstatat(heldFolder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                 S_ISREG(status.st_mode))) {
                // Kept with its NUL, so that the thread can pass it to the system as it is.
                const auto kept = ahead->texts.keep(std::string_view(entry->d_name, name.size() + 1));
                ahead->names.push_back(kept.substr(0, name.size()));
            }
            continue;
        }
        struct stat status
        {};
        if (::fstatat(heldFolder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && ::unlinkat(heldFolder, entry->d_name, 0) == 0)
            continue;
        empty = false;
    }
    ::closedir(folder);
    return empty;
}

// The export folder of a run, held open: every file is created, compared and renamed relative to the
// folder itself, so a folder that is renamed, or replaced by a link to another one, during the run
// cannot draw the files elsewhere. The path is kept for messages only.
class LocalExportFolder final : public ExportFolder
{
    using Keep = std::function<bool(const FileIdentity&)>;
    using NewNames = LocalFileSystem::NewNames;

public:
    LocalExportFolder(const std::string& path, const std::string& descriptorFolder,
                      LocalFileSystem::AfterLook afterLook, NewNames newNames)
        : path_(path), newNames_(newNames), afterLook_(std::move(afterLook))
    {
        // Whatever follows the last separator is the start of every file name: the folder text is
        // used as it stands, and the files are named by that text followed by their names.
        const auto cut = path.rfind('/');
        const auto folder = cut == std::string::npos ? std::string(".") : path.substr(0, cut + 1);
        namePrefix_ = cut == std::string::npos ? path : path.substr(cut + 1);
        if (folder.find('\0') != std::string::npos) {
            openError_ = errorOf(std::errc::invalid_argument);
            return;
        }
        folder_.reset(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!folder_) {
            // Reported with the first file, as a save into a missing folder fails: a run that has
            // nothing to write does not fail for it.
            openError_ = lastError();
            return;
        }
        const auto named = descriptorFolder + "/" + std::to_string(folder_.get());
        unnamedFiles_ = !descriptorFolder.empty() && ::access(named.c_str(), F_OK) == 0;
        descriptorFolder_ = descriptorFolder;
    }

    std::optional<FileIdentity> IdentityOf(const std::string& fileName) override
    {
        const auto name = namePrefix_ + fileName;
        if (!isPlainName(name))
            return std::nullopt;
        const auto entry = entryOf(name);
        if (!entry.isRegularFile())
            return std::nullopt;
        return identityOf(entry.status);
    }

    bool TryToHold() override
    {
        if (hold_ || !folder_)
            return true;
        struct stat status
        {};
        if (::fstat(folder_.get(), &status) != 0)
            return true;
        const auto identity = identityOf(status);
        if ((hold_ = FolderHold::heldFor(identity)))
            return true;
        // flock needs a folder open for reading; a folder that cannot be read (mode 311), or a file
        // system without such locks, is written unheld, as before.
        auto hold = std::make_shared<FolderHold>(
            ::openat(folder_.get(), ".", O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC));
        if (hold->fd() < 0)
            return true;
        if (::flock(hold->fd(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK || errno == EINTR)
                return false;
            return true;
        }
        hold_ = std::move(hold);
        FolderHold::note(identity, hold_);
        startReadingAhead();
        return true;
    }

    ~LocalExportFolder() override
    {
        if (readAhead_)
            readAhead_->stop = true;
        finishReadingAhead();
    }
    LocalExportFolder(const LocalExportFolder&) = delete;
    LocalExportFolder& operator=(const LocalExportFolder&) = delete;

    SavedFile SaveFile(const std::string& fileName, std::string_view bytes) override
    {
        return *save(fileName, bytes, nullptr);
    }

    // The save looks at the name before it writes anything, so `keep` is asked at that look: a new file
    // costs exactly what SaveFile costs.
    std::optional<SavedFile> SaveFileUnless(const std::string& fileName, std::string_view bytes,
                                            const Keep& keep) override
    {
        return save(fileName, bytes, &keep);
    }

private:
    // Takes what the folder holds: removes the temporary files left by a kill and looks whether the
    // folder is empty. In a folder that is not, the files that a rerun compares are read on a thread of
    // their own while the run reads its collection. A test that puts entries at a name after the look
    // reads nothing ahead: that look is the save's own.
    void startReadingAhead()
    {
        auto ahead = std::make_unique<ReadAhead>();
        ahead->changesBefore = changesInThisProcess().load();
        try {
            // Where the folder text ends in a part of the names, a name as listed is no name of a save.
            const bool readFiles = !afterLook_ && namePrefix_.empty();
            emptyWhenHeld_ = removeLeftTemporaryFiles(hold_->fd(), readFiles ? ahead.get() : nullptr);
            if (ahead->names.empty())
                return;
            ahead->thread = std::thread([work = ahead.get(), fd = hold_->fd()] {
                try {
                    readFilesAhead(fd, *work);
                } catch (const std::exception&) {
                    // Out of memory: the files are compared at their saves, as without the reading.
                    work->files = {};
                }
            });
            readAhead_ = std::move(ahead);
        } catch (const std::exception&) {
            // Out of memory or no thread: the files are compared at their saves.
        }
    }

    void finishReadingAhead()
    {
        if (!readAhead_ || !readAhead_->thread.joinable())
            return;
        readAhead_->thread.join();
    }

    // The file read ahead under that name, while it can stand for what the name leads to now: nothing
    // once a run of this process has changed an entry of this folder since (a nested run, at an event
    // point), nor for a file that this run has replaced since.
    const FileReadAhead* fileReadAhead(std::string_view name)
    {
        if (!readAhead_ || readAhead_->files.empty())
            return nullptr;
        if (changesInThisProcess().load() != readAhead_->changesBefore + ownChanges_) {
            readAhead_->files = {};
            return nullptr;
        }
        const auto found = readAhead_->files.find(name);
        if (found == readAhead_->files.end() || replaced_.contains(found->second.identity))
            return nullptr;
        return &found->second;
    }

    // Notes a change of the entry at `name`, so that no run of this process takes what it read ahead for
    // the old entry.
    void noteChanged(const std::string& name, bool replaced)
    {
        changesInThisProcess().fetch_add(1);
        ++ownChanges_;
        if (!readAhead_ || readAhead_->files.empty())
            return;
        readAhead_->files.erase(name);
        // On a folder that ignores letter case another spelling leads to the replaced file too: its
        // identity tells. Where the save did not see what it replaced, nothing read ahead is trusted.
        if (replaced && replacedIdentity_)
            replaced_.insert(*replacedIdentity_);
        else if (replaced)
            readAhead_->files = {};
    }

    // Nothing when `keep` (where given) kept the regular file found at the name.
    std::optional<SavedFile> save(const std::string& fileName, std::string_view bytes, const Keep* keep)
    {
        finishReadingAhead();
        // A rerun: the file read ahead holds these bytes, and no save has changed its entry since. (A
        // name read from the folder is a plain one.)
        if (namePrefix_.empty()) {
            if (const auto* ahead = fileReadAhead(fileName); ahead != nullptr && ahead->bytes == bytes) {
                if (keep && (*keep)(ahead->identity))
                    return std::nullopt;
                return SavedFile{SaveOutcome::Unchanged, ahead->identity};
            }
        }
        const auto name = namePrefix_ + fileName;
        std::optional<SavedFile> saved;
        try {
            saved = saveLooked(fileName, name, bytes, keep);
        } catch (...) {
            // A save that failed part of the way may still have changed the entry.
            noteChanged(name, true);
            throw;
        }
        if (saved && (saved->outcome == SaveOutcome::Created || saved->outcome == SaveOutcome::Replaced))
            noteChanged(name, saved->outcome == SaveOutcome::Replaced);
        return saved;
    }

    std::optional<SavedFile> saveLooked(const std::string& fileName, const std::string& name,
                                        std::string_view bytes, const Keep* keep)
    {
        const auto path = path_ + fileName;
        replacedIdentity_.reset();
        if (!isPlainName(name))
            fail(kCouldNotWrite, path, errorOf(std::errc::invalid_argument));
        if (openError_)
            fail(kCouldNotWrite, path, openError_);

        // In a folder that held nothing when this run took it, a name is free unless this run or another
        // program has put something there since: the create itself tells, and only a taken name costs
        // the look and the comparison.
        if (emptyWhenHeld_ && unnamedFiles_) {
            if (auto created = createAtFreeName(name, path, bytes))
                return created;
        }

        errno = 0;
        const auto entry = entryOf(name);
        if (!entry.exists && errno != ENOENT)
            fail(kCouldNotWrite, path, lastError());
        if (entry.exists)
            replacedIdentity_ = identityOf(entry.status);
        // A folder is never replaced: its files would go with it.
        if (entry.exists && S_ISDIR(entry.status.st_mode))
            return SavedFile{SaveOutcome::Taken, {}, TakenBy::Folder};
        if (afterLook_)
            afterLook_(fileName);
        if (entry.isRegularFile() && keep && (*keep)(identityOf(entry.status)))
            return std::nullopt;
        // Compared before anything is written: a rerun over files that hold their bytes already
        // needs no room on the disk and changes nothing.
        if (entry.isRegularFile() && holdsExactly(name, entry.status, bytes))
            return SavedFile{SaveOutcome::Unchanged, identityOf(entry.status)};

        if (unnamedFiles_) {
            auto saved = saveThroughUnnamedFile(name, path, entry, bytes, keep);
            // The way turns itself off, before it does anything, on a file system without unnamed files.
            if (unnamedFiles_)
                return saved;
        }
        return saveThroughNamedFiles(name, path, entry, bytes, keep);
    }

    // The system calls would silently cut a name with a NUL short and reach another file; a separator
    // would lead out of the folder.
    static bool isPlainName(const std::string& name)
    {
        return name.find('\0') == std::string::npos && name.find('/') == std::string::npos;
    }

    Entry entryOf(const std::string& name) const
    {
        Entry entry;
        entry.exists =
            folder_ && ::fstatat(folder_.get(), name.c_str(), &entry.status, AT_SYMLINK_NOFOLLOW) == 0;
        return entry;
    }

    // Whether the regular file that `status` describes holds exactly these bytes. It is opened without
    // blocking and without following a link, so that an entry swapped for a pipe or a link since it was
    // looked at is read as a mismatch at worst, and replaced.
    bool holdsExactly(const std::string& name, const struct stat& status, std::string_view bytes) const
    {
        if (static_cast<std::size_t>(status.st_size) != bytes.size())
            return false;
        Descriptor file(
            ::openat(folder_.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!file)
            return false;
        std::string content;
        return readExactly(file.get(), bytes.size(), content) &&
               std::string_view(content.data(), bytes.size()) == bytes;
    }

    // Whether a name that was free at the first look and is taken now leads to a regular file that `keep`
    // keeps. Only this rare case costs a second look.
    bool keptSince(const std::string& name, const Keep* keep) const
    {
        if (!keep)
            return false;
        const auto entry = entryOf(name);
        return entry.isRegularFile() && (*keep)(identityOf(entry.status));
    }

    // Whether a rename over `name` failed because the entry there belongs to another user in a folder
    // with the sticky bit (such as /tmp): only its owner may replace it, and no other way would.
    bool takenByAnotherUser(const std::string& name, std::error_code error) const
    {
        if (error != std::errc::operation_not_permitted && error != std::errc::permission_denied)
            return false;
        struct stat folder
        {};
        if (::fstat(folder_.get(), &folder) != 0 || (folder.st_mode & S_ISVTX) == 0)
            return false;
        const auto entry = entryOf(name);
        return entry.exists && entry.status.st_uid != ::geteuid();
    }

    // What holds the name, when a rename over it failed for what stands there: a folder (one that
    // appeared since the look), or another user's entry in a folder with the sticky bit.
    TakenBy takenBy(const std::string& name, std::error_code error) const
    {
        if (error == std::errc::is_a_directory)
            return TakenBy::Folder;
        return takenByAnotherUser(name, error) ? TakenBy::OtherUsersEntry : TakenBy::Nothing;
    }

    // A hidden name for a temporary file in the folder. It is short so that a target name near the file
    // system's limit still gets a temporary file, and starts with a dot so that it stays out of sight.
    static std::string temporaryName()
    {
        static std::mt19937_64 generator{std::random_device{}()};
        return ".tarnwick-" + std::to_string(generator()) + ".tmp";
    }

    // Gives finished content a hidden name in the folder and renames it over `name`: the name changes in
    // one step from the old entry to the new file.
    template <typename NameTemporary>
    std::error_code renameOver(const std::string& name, NameTemporary nameTemporary) const
    {
        for (int attempt = 0; attempt < 16; ++attempt) {
            const auto temporary = temporaryName();
            if (const auto error = nameTemporary(temporary)) {
                if (error == std::errc::file_exists)
                    continue;
                return error;
            }
            if (::renameat(folder_.get(), temporary.c_str(), folder_.get(), name.c_str()) != 0) {
                const auto error = lastError();
                ::unlinkat(folder_.get(), temporary.c_str(), 0);
                return error;
            }
            return {};
        }
        return errorOf(std::errc::file_exists);
    }

    // Where the folder takes no new entry but its file may be written, the file itself is overwritten.
    // This is the one way a save can be cut short half way (by a kill), and only there. A file with
    // another name is refused: that name may lie outside the export folder, and it would change too.
    SavedFile overwriteInPlace(const std::string& name, const std::string& path, std::string_view bytes) const
    {
        Descriptor file(
            ::openat(folder_.get(), name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!file)
            fail(kCouldNotWrite, path, lastError());
        struct stat status
        {};
        if (::fstat(file.get(), &status) != 0)
            fail(kCouldNotWrite, path, lastError());
        if (!S_ISREG(status.st_mode))
            fail(kCouldNotWrite, path, errorOf(std::errc::permission_denied));
        if (status.st_nlink > 1)
            fail(kCouldNotWrite, path,
                 std::string(i18n::tr("the folder takes no new file, and the file there has other names "
                                      "(hard links) that overwriting it in place would change too")));
        std::error_code error = writeAll(file.get(), bytes);
        if (!error && ::ftruncate(file.get(), static_cast<off_t>(bytes.size())) != 0)
            error = lastError();
        if (const auto closeError = file.close(); !error)
            error = closeError;
        if (error)
            fail(kCouldNotWrite, path, error);
        return {SaveOutcome::Replaced, identityOf(status)};
    }

    // Gives the unnamed file `fd` the name `to` in the folder, failing where the name is taken. Directly
    // where the kernel lets this process name a descriptor (Linux 6.10 on, or with the capability),
    // else through the descriptor's path under /proc.
    std::error_code linkUnnamed(int fd, const std::string& to)
    {
        if (emptyPathLinks_) {
            if (::linkat(fd, "", folder_.get(), to.c_str(), AT_EMPTY_PATH) == 0)
                return {};
            if (errno != EPERM && errno != ENOENT && errno != EINVAL)
                return lastError();
            emptyPathLinks_ = false;
        }
        const auto named = descriptorFolder_ + "/" + std::to_string(fd);
        if (::linkat(AT_FDCWD, named.c_str(), folder_.get(), to.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return {};
        return lastError();
    }

    // A new file at a name that is free as far as this run knows: written unnamed and then named, as
    // every new file is. Nothing when the name is taken after all, or the folder takes no unnamed file:
    // the save then takes its usual way, look and comparison first.
    std::optional<SavedFile> createAtFreeName(const std::string& name, const std::string& path,
                                              std::string_view bytes)
    {
        Descriptor file(::openat(folder_.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
        if (!file)
            return std::nullopt;
        if (const auto error = writeAll(file.get(), bytes))
            fail(kCouldNotWrite, path, error);
        if (const auto error = linkUnnamed(file.get(), name)) {
            if (error == std::errc::file_exists)
                return std::nullopt; // the unnamed file goes with its descriptor
            fail(kCouldNotWrite, path, error);
        }
        const auto identity = identityOfDescriptor(file.get());
        if (const auto closeError = file.close())
            fail(kCouldNotWrite, path, closeError);
        return SavedFile{SaveOutcome::Created, identity};
    }

    // An unnamed file in the folder, written whole and only then given its name: wherever a kill stops
    // the program, the name shows the complete content or does not exist. It costs about what a plain
    // create does. The data is not flushed file by file (a disk sync each would make a conversion about
    // thirty times slower), so a power cut can still cost the files of its last seconds.
    // On a file system without unnamed files it turns itself off (unnamedFiles_) and returns nothing: the
    // caller takes another way. Otherwise nothing means that `keep` kept the file found at the name.
    std::optional<SavedFile> saveThroughUnnamedFile(const std::string& name, const std::string& path,
                                                    const Entry& entry, std::string_view bytes,
                                                    const Keep* keep)
    {
        Descriptor file(::openat(folder_.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
        if (!file) {
            const int reason = errno;
            if (reason == EOPNOTSUPP || reason == EISDIR || reason == EINVAL) {
                unnamedFiles_ = false;
                return std::nullopt;
            }
            if (isPermissionRefusal(reason) && entry.isRegularFile())
                return overwriteInPlace(name, path, bytes);
            fail(kCouldNotWrite, path, {reason, std::generic_category()});
        }
        if (const auto error = writeAll(file.get(), bytes))
            fail(kCouldNotWrite, path, error);
        keepPermissions(file.get(), entry.status);

        const auto link = [&](const std::string& to) { return linkUnnamed(file.get(), to); };
        auto outcome = SaveOutcome::Replaced;
        std::error_code error;
        if (!entry.exists) {
            error = link(name);
            if (!error)
                outcome = SaveOutcome::Created;
            else if (error == std::errc::file_exists && keptSince(name, keep))
                return std::nullopt; // the unnamed file goes with its descriptor
        }
        // Something at the name, found before or appeared since: replaced in one step.
        if (entry.exists || error == std::errc::file_exists)
            error = renameOver(name, link);
        if (const auto taken = takenBy(name, error); taken != TakenBy::Nothing)
            return SavedFile{SaveOutcome::Taken, {}, taken};
        if (error)
            fail(kCouldNotWrite, path, error);
        const auto identity = identityOfDescriptor(file.get());
        if (const auto closeError = file.close())
            fail(kCouldNotWrite, path, closeError);
        return SavedFile{outcome, identity};
    }

    // Gives a finished temporary file a name that must still be free, in the first way that the file
    // system offers: a rename that refuses to replace (ext4, tmpfs, vfat, exFAT, SMB), or a second name
    // and the removal of the first (NFS). Where it offers neither (FUSE file systems such as fusefat), a
    // last look at the name and a plain rename: an entry that another program puts there in between is
    // replaced, as an older entry would be; the file itself still appears whole.
    std::error_code nameNewFile(const std::string& temporary, const std::string& name)
    {
        if (newNames_ == NewNames::RenameWithoutReplacing) {
            if (::renameat2(folder_.get(), temporary.c_str(), folder_.get(), name.c_str(),
                            RENAME_NOREPLACE) == 0)
                return {};
            if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
                return lastError();
            newNames_ = NewNames::Link;
        }
        if (newNames_ == NewNames::Link) {
            if (::linkat(folder_.get(), temporary.c_str(), folder_.get(), name.c_str(), 0) == 0) {
                // A kill before this removal leaves a second name, which the next run into the folder
                // removes; the file keeps its own.
                ::unlinkat(folder_.get(), temporary.c_str(), 0);
                return {};
            }
            if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
                return lastError();
            newNames_ = NewNames::RenameAfterLook;
        }
        errno = 0;
        if (entryOf(name).exists || errno != ENOENT)
            return errorOf(std::errc::file_exists);
        if (::renameat(folder_.get(), temporary.c_str(), folder_.get(), name.c_str()) != 0)
            return lastError();
        return {};
    }

    // For file systems without unnamed files, and systems where an open file cannot be named: the bytes
    // are written whole into a hidden temporary file, which then takes the name: a name that was free at
    // the look only while it is still free, an older entry by a rename over it.
    std::optional<SavedFile> saveThroughNamedFiles(const std::string& name, const std::string& path,
                                                   const Entry& entry, std::string_view bytes,
                                                   const Keep* keep)
    {
        FileIdentity identity;
        std::error_code createError;
        const auto writeTemporary = [&](const std::string& temporary) -> std::error_code {
            Descriptor written(::openat(folder_.get(), temporary.c_str(),
                                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
            if (!written) {
                createError = lastError();
                return createError;
            }
            keepPermissions(written.get(), entry.status);
            identity = identityOfDescriptor(written.get());
            if (const auto writeError = writeAndClose(written, bytes)) {
                ::unlinkat(folder_.get(), temporary.c_str(), 0);
                return writeError;
            }
            return {};
        };

        if (!entry.exists) {
            std::string temporary;
            std::error_code error = errorOf(std::errc::file_exists);
            for (int attempt = 0; attempt < 16 && error == std::errc::file_exists; ++attempt) {
                temporary = temporaryName();
                error = writeTemporary(temporary);
            }
            if (error)
                fail(kCouldNotWrite, path, error);
            error = nameNewFile(temporary, name);
            if (!error)
                return SavedFile{SaveOutcome::Created, identity};
            if (error == std::errc::file_exists) {
                // Something has taken the name since the look.
                if (keptSince(name, keep)) {
                    ::unlinkat(folder_.get(), temporary.c_str(), 0);
                    return std::nullopt;
                }
                const auto now = entryOf(name);
                if (now.exists && S_ISDIR(now.status.st_mode)) {
                    ::unlinkat(folder_.get(), temporary.c_str(), 0);
                    return SavedFile{SaveOutcome::Taken, {}, TakenBy::Folder};
                }
                error = ::renameat(folder_.get(), temporary.c_str(), folder_.get(), name.c_str()) == 0
                            ? std::error_code{}
                            : lastError();
                if (!error)
                    return SavedFile{SaveOutcome::Replaced, identity};
            }
            ::unlinkat(folder_.get(), temporary.c_str(), 0);
            if (const auto taken = takenBy(name, error); taken != TakenBy::Nothing)
                return SavedFile{SaveOutcome::Taken, {}, taken};
            fail(kCouldNotWrite, path, error);
        }

        createError = {};
        const auto error = renameOver(name, writeTemporary);
        if (error && createError == error && isPermissionRefusal(error.value()) && entry.isRegularFile())
            return overwriteInPlace(name, path, bytes);
        if (const auto taken = takenBy(name, error); taken != TakenBy::Nothing)
            return SavedFile{SaveOutcome::Taken, {}, taken};
        if (error)
            fail(kCouldNotWrite, path, error);
        return SavedFile{SaveOutcome::Replaced, identity};
    }

    std::string path_;
    std::string namePrefix_;
    Descriptor folder_;
    std::error_code openError_;
    std::string descriptorFolder_;
    bool unnamedFiles_ = false;
    // Whether this process may name a descriptor directly, as far as the folder has shown.
    bool emptyPathLinks_ = true;
    // Whether the folder held nothing (but temporary files left by a kill) when this run took it.
    bool emptyWhenHeld_ = false;
    // How a finished temporary file takes a name that is still free, as far as this folder has shown.
    NewNames newNames_;
    std::shared_ptr<FolderHold> hold_; // from TryToHold on
    LocalFileSystem::AfterLook afterLook_;
    // From TryToHold on; its thread ends at the first save, or with the folder.
    std::unique_ptr<ReadAhead> readAhead_;
    // The changes that this folder's saves made, and the files that they replaced.
    std::uint64_t ownChanges_ = 0;
    std::unordered_set<FileIdentity, FileIdentityHash> replaced_;
    // What the look of the current save found at the name.
    std::optional<FileIdentity> replacedIdentity_;
};

} // namespace

bool LocalFileSystem::FolderExists(const std::string& path)
{
    std::error_code ignored;
    return !path.empty() && fs::is_directory(text::toPath(path), ignored);
}

bool LocalFileSystem::FileExists(const std::string& path)
{
    // Only a regular file (or a link to one) is a collection: a named pipe or a device would block the
    // run or never end.
    std::error_code ignored;
    return !path.empty() && fs::is_regular_file(text::toPath(path), ignored);
}

void LocalFileSystem::CreateFolder(const std::string& path)
{
    std::error_code error;
    fs::create_directory(text::toPath(path), error);
    if (error)
        fail(kCouldNotCreateFolder, path, error);
}

std::unique_ptr<ExportFolder> LocalFileSystem::OpenExportFolder(const std::string& path)
{
    return std::make_unique<LocalExportFolder>(path, descriptorFolder_, afterLook_, newNames_);
}

} // namespace tarnwick
