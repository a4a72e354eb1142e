#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tarnwick::test {

// A fresh folder below the system's temporary folder, removed with everything in it at the end.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The folder as a UTF-8 text with a trailing separator, as a run leaves the export folder text.
    std::string withSeparator() const;
    // `name` below the folder, as a UTF-8 text.
    std::string pathOf(std::string_view name) const;

private:
    std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, std::string_view bytes);

// The names of the entries of a folder, sorted.
std::string listFolder(const std::filesystem::path& path);

// Path of a sample export in the shared folder, or empty when the samples are absent (which fails the
// test when the environment variable CI is set).
std::filesystem::path samplePath(std::string_view fileName);

} // namespace tarnwick::test
