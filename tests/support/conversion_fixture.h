#pragma once

#include "conversion/conversion_run.h"
#include "conversion/local_file_system.h"
#include "conversion/text.h"
#include "tests/support/collection_text.h"
#include "tests/support/scripted_window.h"
#include "tests/support/temp_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace tarnwick::test {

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
        window.profilerXml = root.pathOf("collection.xml");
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
