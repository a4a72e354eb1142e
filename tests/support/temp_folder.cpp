/*
 * Gives tests a folder of their own on disk, helpers to fill, read and list it, and a lookup for
 * sample files. The folder lives only as long as its object, so paths built from it must not be
 * used afterwards. Files are read and written in binary mode, so line ends reach a comparison
 * unchanged.
 */
#include "tests/support/temp_folder.h"

#include "conversion/text.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace tarnwick::test {

TempFolder::TempFolder()
{
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        // create_directory returns false for a folder that already exists, so one left by another
        // process is not adopted and the loop tries a new name. The counter keeps names apart
        // within this process even if a random number repeats.
        auto candidate =
            base / ("tarnwick-test-" + std::to_string(random()) + "-" + std::to_string(counter++));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("could not create a temporary folder");
}

TempFolder::~TempFolder()
{
    // With an error code, a file system error during removal does not throw out of the destructor,
    // which would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::withSeparator() const
{
    return text::fromPath(path_) + text::kFolderSeparator;
}

std::string TempFolder::pathOf(std::string_view name) const
{
    return withSeparator() + std::string(name);
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream bytes;
    // An empty file inserts nothing and sets failbit on the target stream, but str() still returns
    // an empty string.
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string listFolder(const std::filesystem::path& path)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        names.push_back(text::fromPath(entry.path().filename()));
    // Directory iteration has no specified order. Sorting goes by byte value, so "ALIEN_1A" comes
    // before "Alien_1A".
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const auto& name : names)
        joined += (joined.empty() ? "" : "\n") + name;
    return joined;
}

std::filesystem::path samplePath(std::string_view fileName)
{
    auto path = std::filesystem::path(TARNWICK_SAMPLES_DIR) / fileName;
    if (std::filesystem::is_regular_file(path))
        return path;
    // A CI machine always has the samples beside the checkout: a test that would skip there fails instead,
    // so that a moved folder cannot turn the sample tests off unseen.
    if (const char* ci = std::getenv("CI"); ci != nullptr && *ci != '\0')
        ADD_FAILURE() << "the sample export " << path << " is missing, and CI is set";
    // Also reached after ADD_FAILURE, which records the failure without leaving the function, so
    // callers must check for an empty path.
    return {};
}

} // namespace tarnwick::test
