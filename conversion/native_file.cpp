#include "conversion/native_file.h"

#include "conversion/translation.h"

#ifdef _WIN32
#include "conversion/text.h"
#include "conversion/windows_text.h"
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <system_error>

namespace tarnwick {

namespace {

std::string reasonOf(int error)
{
    return std::generic_category().message(error);
}

#ifndef _WIN32
// What stands at a path instead of a regular file, in the words of a message.
std::string whatIsNoRegularFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return reasonOf(EISDIR);
    if (S_ISFIFO(mode))
        return std::string(i18n::tr("a named pipe, not a regular file"));
    if (S_ISSOCK(mode))
        return std::string(i18n::tr("a socket, not a regular file"));
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return std::string(i18n::tr("a device, not a regular file"));
    return std::string(i18n::tr("not a regular file"));
}
#endif

} // namespace

std::FILE* openNativeFile(const std::filesystem::path& path, const char* mode)
{
#ifdef _WIN32
    // The long form passes the 260-character limit that _wfopen keeps without it.
    const std::string narrowMode(mode);
    const std::wstring wideMode(narrowMode.begin(), narrowMode.end());
    return _wfopen(windows::longPath(text::fromPath(path)).c_str(), wideMode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

FileForReading openRegularFileForReading(const std::filesystem::path& path)
{
#ifdef _WIN32
    // Windows opens no pipe or device by a plain file path that blocks; the C runtime refuses a folder.
    FileHandle file(openNativeFile(path, "rb"));
    if (!file)
        return {nullptr, reasonOf(errno)};
    return {std::move(file), {}};
#else
    // Without O_NONBLOCK, opening a named pipe waits for a writer, for ever if none comes; O_NOCTTY
    // keeps a terminal device from becoming the program's controlling terminal.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {nullptr, reasonOf(errno)};
    struct stat status
    {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const auto problem = S_ISREG(status.st_mode) ? reasonOf(errno) : whatIsNoRegularFile(status.st_mode);
        ::close(fd);
        return {nullptr, problem};
    }
    // A regular file never blocks, but reads with O_NONBLOCK could still end early on some file systems.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        const auto problem = reasonOf(errno);
        ::close(fd);
        return {nullptr, problem};
    }
    FileHandle file(::fdopen(fd, "rb"));
    if (!file) {
        const auto problem = reasonOf(errno);
        ::close(fd);
        return {nullptr, problem};
    }
    return {std::move(file), {}};
#endif
}

} // namespace tarnwick
