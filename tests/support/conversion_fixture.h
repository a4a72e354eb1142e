#pragma once

#include "conversion_run.h"
#include "local_file_system.h"
#include "scripted_window.h"
#include "temp_folder.h"
#include "text.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tarnwick::test {

// Small collection files as exports write them, and a run on them for real.
inline const std::string kIdA = "3482D75624A7364D";
inline const std::string kIdB = "90EAD374D2D93874";

inline std::string discOf(const std::string& sideA, const std::string& sideB = "")
{
    return "<Disc><DiscIDSideA>" + sideA + "</DiscIDSideA><DiscIDSideB>" + sideB + "</DiscIDSideB></Disc>";
}

inline std::string titleOf(const std::string& text, const std::string& discs)
{
    return "<DVD><MediaTypes><DVD>True</DVD></MediaTypes><Title>" + text + "</Title><Discs>" + discs +
           "</Discs></DVD>";
}

inline std::string collectionOf(const std::string& titles)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!--Export-->\r\n<Collection>" + titles +
           "</Collection>";
}

#ifndef _WIN32
// POSIX only, as the tests that need a child process are.
// Runs `body` in a child process and returns what it printed; the child's failures cannot reach the
// parent's test results, so everything the parent checks travels back as text.
inline std::string outputOfChild(const std::function<std::string()>& body)
{
    int channel[2];
    if (::pipe(channel) != 0)
        throw std::runtime_error("cannot create a pipe");
    const pid_t child = ::fork();
    if (child == -1)
        throw std::runtime_error("cannot fork");
    if (child == 0) {
        ::close(channel[0]);
        const auto output = body();
        const auto written = ::write(channel[1], output.data(), output.size());
        ::_exit(written == static_cast<ssize_t>(output.size()) ? 0 : 1);
    }
    ::close(channel[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t count; (count = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(count));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    return output;
}
#endif

// A conversion run for real: a collection file and an export folder below a temporary folder, the
// local file system, and a window whose two boxes point at both.
class ConversionFixture : public ::testing::Test
{
protected:
    void SetUp() override { startAfresh(); }

    // An empty export folder and a new window that points at it and at the collection file: the start
    // of each case in a table of cases.
    void startAfresh()
    {
        exportFolder = root.path() / "export";
        std::filesystem::remove_all(exportFolder);
        std::filesystem::create_directory(exportFolder);
        window = ScriptedWindow{};
        window.exportFolder = text::fromPath(exportFolder);
        window.profilerXml = root / "collection.xml";
    }

    void writeCollectionFile(std::string_view bytes) { writeFile(root.path() / "collection.xml", bytes); }
    // A collection file of these titles, as an export writes it.
    void writeCollection(const std::string& titles) { writeCollectionFile(collectionOf(titles)); }

    RunEnd run() { return runConversion(window, fileSystem); }

    std::string exported() const { return listFolder(exportFolder); }

    // The export folder text as the run leaves it, followed by a file name.
    std::string exportPath(const std::string& fileName) const
    {
        return text::fromPath(exportFolder) + text::kFolderSeparator + fileName;
    }

    TempFolder root;
    std::filesystem::path exportFolder;
    ScriptedWindow window;
    LocalFileSystem fileSystem;
};

} // namespace tarnwick::test
