#pragma once

#include "conversion_run.h"
#include "local_file_system.h"
#include "scripted_window.h"
#include "temp_folder.h"
#include "text.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace tarnwick::testing {

inline const std::string kIdA = "3482D75624A7364D";
inline const std::string kIdB = "90EAD374D2D93874";

inline std::string discOf(const std::string& sideA, const std::string& sideB = "")
{
    return "<Disc><DiscIDSideA>" + sideA + "</DiscIDSideA><DiscIDSideB>" + sideB + "</DiscIDSideB></Disc>";
}

inline std::string titleOf(const std::string& text, const std::string& discs)
{
    return "<DVD><Title>" + text + "</Title><Discs>" + discs + "</Discs></DVD>";
}

inline std::string collectionOf(const std::string& titles)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Collection>" + titles + "</Collection>";
}

// A conversion run for real: a collection file and an export folder below a temporary folder, the
// local file system, and a window whose two boxes point at both.
class HostileRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        exportFolder = root.path() / "export";
        std::filesystem::create_directory(exportFolder);
        window.exportFolder = text::fromPath(exportFolder);
        window.profilerXml = root / "collection.xml";
    }

    void writeCollectionFile(std::string_view bytes) { writeFile(root.path() / "collection.xml", bytes); }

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

} // namespace tarnwick::testing
