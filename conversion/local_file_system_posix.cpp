#include "local_file_system.h"
#include "native_file.h"
#include "service_error.h"
#include "text.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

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

// A name for a temporary file beside the target. It is short so that a target name near the file
// system's limit still gets a temporary file, and starts with a dot so that it stays out of sight.
fs::path temporaryPathBeside(const fs::path& target)
{
    static std::mt19937_64 generator{std::random_device{}()};
    const auto name = ".tarnwick-" + std::to_string(generator()) + ".tmp";
    return target.has_parent_path() ? target.parent_path() / name : fs::path(name);
}

void writeAndClose(std::FILE* file, std::string_view bytes, std::error_code& error)
{
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        error = lastError();
    if (std::fclose(file) != 0 && !error)
        error = lastError();
}

// The new content goes to a temporary file that replaces the target only once it is complete, so
// a failure half way leaves neither a partial file nor a damaged older one. Renaming replaces a
// symbolic link at the target itself and never writes to what it points to.
void replaceThroughTemporaryFile(const fs::path& target, const std::string& path, std::string_view bytes)
{
    fs::path temporary;
    std::FILE* file = nullptr;
    for (int attempt = 0; attempt < 16 && file == nullptr; ++attempt) {
        temporary = temporaryPathBeside(target);
        file = openNativeFile(temporary, "wbx"); // fails when anything exists there
        if (file == nullptr && errno != EEXIST)
            break;
    }
    if (file == nullptr)
        fail("Could not write", path, lastError());

    std::error_code error;
    writeAndClose(file, bytes, error);
    if (!error)
        fs::rename(temporary, target, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        fail("Could not write", path, error);
    }
}

} // namespace

bool LocalFileSystem::FolderExists(const std::string& path)
{
    std::error_code ignored;
    return !path.empty() && fs::is_directory(text::toPath(path), ignored);
}

bool LocalFileSystem::FileExists(const std::string& path)
{
    std::error_code ignored;
    if (path.empty())
        return false;
    const auto status = fs::status(text::toPath(path), ignored);
    return fs::exists(status) && !fs::is_directory(status);
}

void LocalFileSystem::CreateFolder(const std::string& path)
{
    std::error_code error;
    fs::create_directory(text::toPath(path), error);
    if (error)
        fail("Could not create folder", path, error);
}

void LocalFileSystem::SaveFile(const std::string& path, std::string_view bytes)
{
    // The C file functions would silently cut such a path short and write another file.
    if (path.find('\0') != std::string::npos)
        fail("Could not write", path, std::make_error_code(std::errc::invalid_argument));

    // Nearly every save makes a new file, which is written in place and removed again when the write
    // fails. "x" refuses anything that exists at the target (an older file, a folder, a symbolic
    // link); only then is the temporary file and its rename needed, which would otherwise double the
    // cost of a conversion's writes.
    const auto target = text::toPath(path);
    if (std::FILE* file = openNativeFile(target, "wbx")) {
        std::error_code error;
        writeAndClose(file, bytes, error);
        if (error) {
            std::error_code ignored;
            fs::remove(target, ignored);
            fail("Could not write", path, error);
        }
        return;
    }
    if (errno != EEXIST)
        fail("Could not write", path, lastError());
    replaceThroughTemporaryFile(target, path, bytes);
}

} // namespace tarnwick
