#include "local_file_system.h"
#include "service_error.h"
#include "text.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tarnwick {

namespace {

[[noreturn]] void fail(const char* what, const std::string& path, std::error_code reason)
{
    throw ServiceError(std::string(what) + " " + text::quoted(path) + ": " + reason.message());
}

std::error_code lastError()
{
    return {errno, std::generic_category()};
}

// A file descriptor that is closed when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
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

std::optional<FileIdentity> identityOfRegularFile(const fs::path& target)
{
    struct stat status
    {};
    if (::lstat(target.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return identityOf(status);
}

std::string folderOf(const fs::path& target)
{
    return target.has_parent_path() ? target.parent_path().string() : std::string(".");
}

// A name for a temporary file beside the target. It is short so that a target name near the file
// system's limit still gets a temporary file, and starts with a dot so that it stays out of sight.
fs::path temporaryPathBeside(const fs::path& target)
{
    static std::mt19937_64 generator{std::random_device{}()};
    const auto name = ".tarnwick-" + std::to_string(generator()) + ".tmp";
    return target.has_parent_path() ? target.parent_path() / name : fs::path(name);
}

// The permission bits of a regular file at the target, so that a replacement keeps them; nothing for
// anything else there (a symbolic link is replaced, not followed).
bool existingFileMode(const fs::path& target, mode_t& mode)
{
    struct stat status
    {};
    if (::lstat(target.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    mode = status.st_mode & 07777;
    return true;
}

// Gives the finished content of `file` a hidden name beside the target and renames it over the
// target: the target changes in one step from the old content to the new.
std::error_code renameOver(const fs::path& target, const std::function<int(const fs::path&)>& nameTemporary)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        const auto temporary = temporaryPathBeside(target);
        if (nameTemporary(temporary) != 0) {
            if (errno == EEXIST)
                continue;
            return lastError();
        }
        if (::rename(temporary.c_str(), target.c_str()) != 0) {
            const auto error = lastError();
            ::unlink(temporary.c_str());
            return error;
        }
        return {};
    }
    return std::make_error_code(std::errc::file_exists);
}

// Where the folder takes no new entry but the file at the target may be written, the file itself is
// overwritten. This is the one way a save can be cut short half way (by a kill), and only there.
std::error_code overwriteInPlace(const fs::path& target, std::string_view bytes, FileIdentity& identity)
{
    Descriptor file(::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file)
        return lastError();
    struct stat status
    {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::make_error_code(std::errc::permission_denied);
    identity = identityOf(status);
    if (const auto error = writeAll(file.get(), bytes))
        return error;
    if (::ftruncate(file.get(), static_cast<off_t>(bytes.size())) != 0)
        return lastError();
    return file.close();
}

// Whether a regular file at the target already holds exactly these bytes. Saving the same content again
// then changes nothing, and a repeated run over the same collection leaves its files alone.
bool holdsExactly(const fs::path& target, std::string_view bytes)
{
    Descriptor file(::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status
    {};
    if (!file || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::size_t>(status.st_size) != bytes.size())
        return false;
    std::string content(bytes.size(), '\0');
    std::size_t done = 0;
    while (done < content.size()) {
        const auto count = ::read(file.get(), content.data() + done, content.size() - done);
        if (count <= 0) {
            if (count < 0 && errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(count);
    }
    return content == bytes;
}

// An unnamed file in the target's folder, written whole and only then given its name: wherever a kill
// stops the program, the name shows the complete content or does not exist. It costs about what a
// plain create does. The data is not flushed file by file (a disk sync each would make a conversion
// about thirty times slower), so a power cut can still cost the files of its last seconds.
// Nothing when the file system has no unnamed files: the caller takes another way.
std::optional<SavedFile> saveThroughUnnamedFile(const fs::path& target, const std::string& path,
                                                std::string_view bytes)
{
    Descriptor file(::open(folderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (!file) {
        const int reason = errno;
        if (reason == EOPNOTSUPP || reason == EISDIR || reason == EINVAL)
            return std::nullopt;
        mode_t ignored = 0;
        if ((reason == EACCES || reason == EPERM || reason == EROFS) && existingFileMode(target, ignored)) {
            if (holdsExactly(target, bytes))
                return SavedFile{SaveOutcome::Unchanged,
                                 identityOfRegularFile(target).value_or(FileIdentity{})};
            FileIdentity identity;
            if (const auto error = overwriteInPlace(target, bytes, identity))
                fail("Could not write", path, error);
            return SavedFile{SaveOutcome::Replaced, identity};
        }
        fail("Could not write", path, {reason, std::generic_category()});
    }
    if (const auto error = writeAll(file.get(), bytes))
        fail("Could not write", path, error);

    const auto procPath = "/proc/self/fd/" + std::to_string(file.get());
    const auto link = [&](const fs::path& name) {
        return ::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
    };
    auto outcome = SaveOutcome::Created;
    if (link(target) != 0) {
        if (errno != EEXIST)
            fail("Could not write", path, lastError());
        if (holdsExactly(target, bytes))
            return SavedFile{SaveOutcome::Unchanged, identityOfRegularFile(target).value_or(FileIdentity{})};
        mode_t mode = 0;
        if (existingFileMode(target, mode))
            ::fchmod(file.get(), mode);
        if (const auto error = renameOver(target, link))
            fail("Could not write", path, error);
        outcome = SaveOutcome::Replaced;
    }
    const auto identity = identityOfDescriptor(file.get());
    if (const auto error = file.close())
        fail("Could not write", path, error);
    return SavedFile{outcome, identity};
}

// For file systems without unnamed files: a new file is created exclusively and removed again when its
// write fails; where something exists at the name, a hidden temporary file replaces it.
SavedFile saveThroughNamedFiles(const fs::path& target, const std::string& path, std::string_view bytes)
{
    Descriptor file(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file) {
        const auto identity = identityOfDescriptor(file.get());
        if (const auto error = writeAndClose(file, bytes)) {
            ::unlink(target.c_str());
            fail("Could not write", path, error);
        }
        return {SaveOutcome::Created, identity};
    }
    if (errno != EEXIST)
        fail("Could not write", path, lastError());
    if (holdsExactly(target, bytes))
        return {SaveOutcome::Unchanged, identityOfRegularFile(target).value_or(FileIdentity{})};

    mode_t mode = 0666;
    const bool replacesAFile = existingFileMode(target, mode);
    std::error_code writeError;
    const auto error = renameOver(target, [&](const fs::path& temporary) {
        Descriptor written(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!written)
            return -1;
        if (replacesAFile)
            ::fchmod(written.get(), mode);
        writeError = writeAndClose(written, bytes);
        if (writeError) {
            ::unlink(temporary.c_str());
            errno = writeError.value();
            return -1;
        }
        return 0;
    });
    if ((error == std::errc::permission_denied || error == std::errc::read_only_file_system) &&
        replacesAFile) {
        FileIdentity identity;
        if (const auto inPlace = overwriteInPlace(target, bytes, identity))
            fail("Could not write", path, inPlace);
        return {SaveOutcome::Replaced, identity};
    }
    if (error)
        fail("Could not write", path, error);
    return {SaveOutcome::Replaced, identityOfRegularFile(target).value_or(FileIdentity{})};
}

// A folder known by its path: each file's path is the folder's text followed by the name.
class LocalExportFolder final : public ExportFolder
{
public:
    explicit LocalExportFolder(std::string path) : path_(std::move(path)) {}

    std::optional<FileIdentity> IdentityOf(const std::string& name) override
    {
        return identityOfRegularFile(text::toPath(path_ + name));
    }

    SavedFile SaveFile(const std::string& name, std::string_view bytes) override
    {
        const auto path = path_ + name;
        // The system calls would silently cut such a path short and write another file.
        if (path.find('\0') != std::string::npos)
            fail("Could not write", path, std::make_error_code(std::errc::invalid_argument));
        const auto target = text::toPath(path);
        if (auto saved = saveThroughUnnamedFile(target, path, bytes))
            return *saved;
        return saveThroughNamedFiles(target, path, bytes);
    }

private:
    std::string path_;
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
        fail("Could not create folder", path, error);
}

std::unique_ptr<ExportFolder> LocalFileSystem::OpenExportFolder(const std::string& path)
{
    return std::make_unique<LocalExportFolder>(path);
}

} // namespace tarnwick
