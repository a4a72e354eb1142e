// Linux only (links, fork and setrlimit); the Windows form is local_file_system_windows_test.cpp.
#include "conversion/local_file_system.h"
#include "conversion/service_error.h"
#include "conversion/text.h"
#include "tests/support/child_process.h"
#include "tests/support/file_system_checks.h"
#include "tests/support/temp_folder.h"

#include <csignal>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using test::EntryCase;
using test::expectEntries;
using test::failureOf;
using test::listFolder;
using test::outputOfChild;
using test::readFile;
using test::saveFile;
using test::TempFolder;
using test::writeFile;

// Each case runs every way a file reaches its name: an unnamed file named through /proc/self/fd, and
// named temporary files, the way a system without /proc or without unnamed files takes, in each of the
// ways that a new one takes its free name (the later ones are what a file system without the earlier
// ones, such as NFS or a FUSE vfat, makes a run take).
enum class Route
{
    UnnamedFiles,
    NamedFiles,
    NamedFilesByLink,
    NamedFilesByLook,
};

const char* nameOf(Route route)
{
    switch (route) {
    case Route::UnnamedFiles:
        return "UnnamedFiles";
    case Route::NamedFiles:
        return "NamedFiles";
    case Route::NamedFilesByLink:
        return "NamedFilesByLink";
    case Route::NamedFilesByLook:
        return "NamedFilesByLook";
    }
    return "";
}

void PrintTo(Route route, std::ostream* out)
{
    *out << nameOf(route);
}

LocalFileSystem fileSystemTaking(Route route, LocalFileSystem::AfterLook afterLook = {})
{
    using NewNames = LocalFileSystem::NewNames;
    switch (route) {
    case Route::UnnamedFiles:
        return LocalFileSystem("/proc/self/fd", std::move(afterLook));
    case Route::NamedFiles:
        return LocalFileSystem("/nonexistent/self/fd", std::move(afterLook));
    case Route::NamedFilesByLink:
        return LocalFileSystem("/nonexistent/self/fd", std::move(afterLook), NewNames::Link);
    case Route::NamedFilesByLook:
        return LocalFileSystem("/nonexistent/self/fd", std::move(afterLook), NewNames::RenameAfterLook);
    }
    return LocalFileSystem();
}

class LocalFileSystemTest : public ::testing::TestWithParam<Route>
{
protected:
    TempFolder folder;
    LocalFileSystem fileSystem = fileSystemTaking(GetParam());
};

INSTANTIATE_TEST_SUITE_P(Routes, LocalFileSystemTest,
                         ::testing::Values(Route::UnnamedFiles, Route::NamedFiles, Route::NamedFilesByLink,
                                           Route::NamedFilesByLook),
                         [](const auto& testCase) { return std::string(nameOf(testCase.param)); });

// Telling entries apart and creating folders take no route.
class LocalFileSystemEntries : public ::testing::Test
{
protected:
    TempFolder folder;
    LocalFileSystem fileSystem;
};

struct stat statusOf(const fs::path& path)
{
    struct stat status
    {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

FileIdentity identityAt(const fs::path& path)
{
    const auto status = statusOf(path);
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// A step that must not hang: run in a child that an alarm ends, so a hang fails the test instead of
// stopping the suite.
std::string outputOfChildWithin(unsigned seconds, const std::function<std::string()>& step)
{
    return outputOfChild([&] {
        ::alarm(seconds);
        return step();
    });
}

// Runs `save` in a child that the system ends in the middle of the file's bytes, once `after` bytes are
// written: a file size limit whose signal is left to end the process stands for a kill at that moment.
// The signal that ended the child, or -1 when it ended otherwise.
int killedWhileSaving(const std::function<void()>& save, rlim_t after)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{after, after};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            save();
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

// Another process that opens the export folder as a run of its own does, on request: it tries to hold
// it and says whether it could ("h" or "n"), keeping the hold until told to let it go. It starts before
// the test holds anything, so it shares no hold of the test's process.
class OtherProcess
{
public:
    OtherProcess(Route route, std::string folder)
    {
        if (::pipe(requests_) != 0 || ::pipe(answers_) != 0)
            throw std::runtime_error("no pipe");
        pid_ = ::fork();
        if (pid_ != 0) {
            ::close(requests_[0]);
            ::close(answers_[1]);
            return;
        }
        ::close(requests_[1]);
        ::close(answers_[0]);
        auto fileSystem = fileSystemTaking(route);
        std::unique_ptr<ExportFolder> kept;
        char request = 0;
        while (::read(requests_[0], &request, 1) == 1) {
            if (request == 'r') {
                kept.reset();
                if (::write(answers_[1], "h", 1) != 1)
                    break;
                continue;
            }
            auto exportFolder = fileSystem.OpenExportFolder(folder);
            const char answer = exportFolder->TryToHold() ? 'h' : 'n';
            if (request == 'k' && answer == 'h')
                kept = std::move(exportFolder);
            if (::write(answers_[1], &answer, 1) != 1)
                break;
        }
        ::_exit(0);
    }
    ~OtherProcess()
    {
        ::close(requests_[1]);
        ::close(answers_[0]);
        ::waitpid(pid_, nullptr, 0);
    }
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;

    // Tries to hold the folder and lets it go again at once.
    bool canHold() { return ask('p'); }
    // Tries to hold the folder and keeps it until release().
    bool hold() { return ask('k'); }
    void release() { ask('r'); }

private:
    bool ask(char request)
    {
        char answer = 0;
        if (::write(requests_[1], &request, 1) != 1 || ::read(answers_[0], &answer, 1) != 1)
            ADD_FAILURE() << "the other process did not answer";
        return answer == 'h';
    }

    int requests_[2]{-1, -1};
    int answers_[2]{-1, -1};
    pid_t pid_ = -1;
};

TEST_F(LocalFileSystemEntries, TellsFilesFromFolders)
{
    writeFile(folder.path() / "file.xml", "x");
    fs::create_directory(folder.path() / "sub");
    fs::create_symlink(folder.path() / "file.xml", folder.path() / "link.xml");
    ASSERT_EQ(::mkfifo((folder.path() / "pipe.xml").c_str(), 0600), 0);
    fs::create_symlink(folder.path() / "pipe.xml", folder.path() / "link-to-pipe.xml");
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const auto socketPath = (folder.path() / "socket.xml").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const EntryCase cases[] = {
        {"", false, false},
        {folder.pathOf("file.xml"), false, true},
        {folder.pathOf("link.xml"), false, true},
        {folder.pathOf("file.xml/"), false, false},
        {folder.pathOf("sub"), true, false},
        {folder.pathOf("sub/"), true, false},
        {folder.pathOf("missing"), false, false},
        {folder.pathOf("file.xml/inner"), false, false},
        // Only a regular file is a collection: a pipe would block the run, a device never end.
        {folder.pathOf("pipe.xml"), false, false},
        {folder.pathOf("link-to-pipe.xml"), false, false},
        {folder.pathOf("socket.xml"), false, false},
        {"/dev/null", false, false},
    };
    expectEntries(fileSystem, cases);
    ::close(socket);
}

TEST_P(LocalFileSystemTest, SaveReplacesAnOlderFileAndLeavesNothingElse)
{
    const auto target = folder.pathOf("T_1A.dvdid.xml");
    writeFile(text::toPath(target), "an older and longer content");
    saveFile(fileSystem, target, "new");
    EXPECT_EQ(readFile(text::toPath(target)), "new");
    EXPECT_EQ(listFolder(folder.path()), "T_1A.dvdid.xml");
}

// The permission bits stay; set-user-ID, set-group-ID and sticky bits do not: content from a collection
// never becomes a program that runs with the old owner's rights.
TEST_P(LocalFileSystemTest, AReplacedFileKeepsItsPermissionBitsOnly)
{
    const struct
    {
        mode_t before;
        mode_t after;
    } cases[] = {{0600, 0600},  {0640, 0640},  {0664, 0664},  {0777, 0777}, {0000, 0000},
                 {06755, 0755}, {04700, 0700}, {02770, 0770}, {01666, 0666}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.before));
        const auto target = folder.path() / "T_1A.dvdid.xml";
        writeFile(target, "older");
        ASSERT_EQ(::chmod(target.c_str(), c.before), 0);
        saveFile(fileSystem, text::fromPath(target), "newer");
        EXPECT_EQ(readFile(target), "newer");
        EXPECT_EQ(statusOf(target).st_mode & 07777, c.after);
    }
}

TEST_P(LocalFileSystemTest, SavingTheSameContentAgainLeavesTheFileAlone)
{
    const auto target = folder.pathOf("T_1A.dvdid.xml");
    saveFile(fileSystem, target, "disc");
    struct stat before
    {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);
    saveFile(fileSystem, target, "disc");
    struct stat after
    {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    saveFile(fileSystem, target, "other");
    EXPECT_EQ(readFile(text::toPath(target)), "other");
    EXPECT_EQ(listFolder(folder.path()), "T_1A.dvdid.xml");
}

// A run into a folder that was empty when it took it creates its files without a look first: whatever
// another program puts at a name meanwhile is still found by the create and met as a look would meet it.
TEST_P(LocalFileSystemTest, AnEntryPutIntoAFolderThatWasEmptyIsMetAsIfItHadBeenThere)
{
    const auto exportFolder = fileSystem.OpenExportFolder(folder.withSeparator());
    ASSERT_TRUE(exportFolder->TryToHold());
    writeFile(folder.path() / "Same_1A.dvdid.xml", "new");
    writeFile(folder.path() / "Other_1A.dvdid.xml", "old");
    fs::create_directory(folder.path() / "Folder_1A.dvdid.xml");
    struct stat same
    {};
    ASSERT_EQ(::stat(folder.pathOf("Same_1A.dvdid.xml").c_str(), &same), 0);

    EXPECT_EQ(exportFolder->SaveFile("New_1A.dvdid.xml", "new").outcome, SaveOutcome::Created);
    const auto unchanged = exportFolder->SaveFile("Same_1A.dvdid.xml", "new");
    EXPECT_EQ(unchanged.outcome, SaveOutcome::Unchanged);
    EXPECT_EQ(unchanged.identity.file, same.st_ino);
    EXPECT_EQ(exportFolder->SaveFile("Other_1A.dvdid.xml", "new").outcome, SaveOutcome::Replaced);
    const auto taken = exportFolder->SaveFile("Folder_1A.dvdid.xml", "new");
    EXPECT_EQ(taken.outcome, SaveOutcome::Taken);
    EXPECT_EQ(taken.takenBy, TakenBy::Folder);
    EXPECT_EQ(exportFolder->SaveFile("New_1A.dvdid.xml", "newer").outcome, SaveOutcome::Replaced);
    EXPECT_EQ(readFile(folder.path() / "Other_1A.dvdid.xml"), "new");
    EXPECT_EQ(readFile(folder.path() / "New_1A.dvdid.xml"), "newer");
    EXPECT_EQ(listFolder(folder.path()),
              "Folder_1A.dvdid.xml\nNew_1A.dvdid.xml\nOther_1A.dvdid.xml\nSame_1A.dvdid.xml");
}

// The read system calls that this process has made so far.
long readCallsSoFar()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long value = 0;
    while (io >> key >> value) {
        if (key == "syscr:")
            return value;
    }
    ADD_FAILURE() << "no syscr in /proc/self/io";
    return 0;
}

// A rerun reads the files that the folder held when it took it while its collection is read, so that
// the saves themselves compare with bytes in memory and read nothing; what they found is what a
// comparison at the save finds, identity included. A pipe is not opened, and a file too large to be a
// disc-ID file is compared at its save.
TEST_P(LocalFileSystemTest, ARerunComparesWithTheFilesReadWhenItTookTheFolder)
{
    const auto& root = folder.path();
    writeFile(root / "A_1A.dvdid.xml", "first");
    writeFile(root / "B_1B.dvdid.xml", "second");
    writeFile(root / "Changed_1A.dvdid.xml", "older");
    const std::string large(100 * 1024, 'x');
    writeFile(root / "Large_1A.dvdid.xml", large);
    ASSERT_EQ(::mkfifo((root / "Pipe_1A.dvdid.xml").c_str(), 0600), 0);
    const auto exportFolder = fileSystem.OpenExportFolder(folder.withSeparator());
    ASSERT_TRUE(exportFolder->TryToHold());
    EXPECT_EQ(exportFolder->SaveFile("New_1A.dvdid.xml", "new").outcome, SaveOutcome::Created);

    // Two readings of the count in a row show what one reading costs.
    const long firstLook = readCallsSoFar();
    const long costOfALook = readCallsSoFar() - firstLook;
    const long before = readCallsSoFar();
    const auto first = exportFolder->SaveFile("A_1A.dvdid.xml", "first");
    const auto second = exportFolder->SaveFile("B_1B.dvdid.xml", "second");
    EXPECT_EQ(readCallsSoFar() - before, costOfALook);
    EXPECT_EQ(first.outcome, SaveOutcome::Unchanged);
    EXPECT_EQ(first.identity, identityAt(root / "A_1A.dvdid.xml"));
    EXPECT_EQ(second.outcome, SaveOutcome::Unchanged);
    EXPECT_EQ(second.identity, identityAt(root / "B_1B.dvdid.xml"));

    EXPECT_EQ(exportFolder->SaveFile("Changed_1A.dvdid.xml", "newer").outcome, SaveOutcome::Replaced);
    EXPECT_EQ(exportFolder->SaveFile("Large_1A.dvdid.xml", large).outcome, SaveOutcome::Unchanged);
    EXPECT_EQ(exportFolder->SaveFile("Pipe_1A.dvdid.xml", "pipe").outcome, SaveOutcome::Replaced);
    EXPECT_EQ(readFile(root / "Changed_1A.dvdid.xml"), "newer");
    EXPECT_EQ(readFile(root / "Pipe_1A.dvdid.xml"), "pipe");
}

// What was read ahead stands for a name only while nothing has changed its entry since: a save of this
// run, or of a run nested in it at an event point, makes the next save of that name compare anew.
TEST_P(LocalFileSystemTest, AFileChangedSinceItWasReadAheadIsComparedAnew)
{
    const auto& root = folder.path();
    for (const auto* name : {"Own_1A.dvdid.xml", "Nested_1A.dvdid.xml", "NestedEarly_1A.dvdid.xml"})
        writeFile(root / name, "old");
    const auto exportFolder = fileSystem.OpenExportFolder(folder.withSeparator());
    ASSERT_TRUE(exportFolder->TryToHold());
    // A nested run before the first save of the run, while the folder may still be being read.
    {
        const auto nested = fileSystem.OpenExportFolder(folder.withSeparator());
        ASSERT_TRUE(nested->TryToHold());
        EXPECT_EQ(nested->SaveFile("NestedEarly_1A.dvdid.xml", "nested").outcome, SaveOutcome::Replaced);
    }
    EXPECT_EQ(exportFolder->SaveFile("Own_1A.dvdid.xml", "new").outcome, SaveOutcome::Replaced);
    EXPECT_EQ(exportFolder->SaveFile("Own_1A.dvdid.xml", "old").outcome, SaveOutcome::Replaced);
    EXPECT_EQ(exportFolder->SaveFile("NestedEarly_1A.dvdid.xml", "old").outcome, SaveOutcome::Replaced);
    {
        const auto nested = fileSystem.OpenExportFolder(folder.withSeparator());
        ASSERT_TRUE(nested->TryToHold());
        EXPECT_EQ(nested->SaveFile("Nested_1A.dvdid.xml", "nested").outcome, SaveOutcome::Replaced);
    }
    EXPECT_EQ(exportFolder->SaveFile("Nested_1A.dvdid.xml", "old").outcome, SaveOutcome::Replaced);
    for (const auto* name : {"Own_1A.dvdid.xml", "Nested_1A.dvdid.xml", "NestedEarly_1A.dvdid.xml"})
        EXPECT_EQ(readFile(root / name), "old") << name;
}

// A folder that takes no new entry, holding files that may be written: a file with one name is
// overwritten where it is; a file that also has a name elsewhere (a hard link, here outside the export
// folder) is refused, since the other name would change too; a file that holds its bytes already is left
// alone. Run as a user without rights of its own over the folder, since root's access ignores modes.
TEST_P(LocalFileSystemTest, AFolderThatTakesNoEntryHasOnlyItsSingleNamedWritableFilesOverwritten)
{
    const auto locked = folder.path() / "locked";
    const auto outside = folder.path() / "outside";
    fs::create_directory(locked);
    fs::create_directory(outside);
    writeFile(locked / "T_1A.dvdid.xml", "an older and longer content");
    writeFile(locked / "T_1B.dvdid.xml", "old");
    writeFile(outside / "precious", "outside content");
    fs::create_hard_link(outside / "precious", locked / "T_1C.dvdid.xml");
    writeFile(locked / "T_1D.dvdid.xml", "same");
    for (const auto* name : {"T_1A.dvdid.xml", "T_1C.dvdid.xml", "T_1D.dvdid.xml"})
        fs::permissions(locked / name, fs::perms(0666));
    fs::permissions(locked / "T_1B.dvdid.xml", fs::perms(0444));
    fs::permissions(locked, fs::perms(0555));
    constexpr uid_t kNobody = 65534;
    const auto route = GetParam();
    const auto output = outputOfChild([&] {
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            return std::string("cannot drop privileges");
        std::string report;
        auto unprivileged = fileSystemTaking(route);
        for (const auto& [name, bytes] :
             {std::pair{"T_1A.dvdid.xml", "new"}, std::pair{"T_1B.dvdid.xml", "new"},
              std::pair{"T_1C.dvdid.xml", "new"}, std::pair{"T_1D.dvdid.xml", "same"}}) {
            try {
                const auto saved = saveFile(unprivileged, text::fromPath(locked / name), bytes);
                report += std::string(name) + (saved.outcome == SaveOutcome::Unchanged  ? " unchanged\n"
                                               : saved.outcome == SaveOutcome::Replaced ? " replaced\n"
                                                                                        : " created\n");
            } catch (const ServiceError& failure) {
                report += std::string(name) + " failed: " + failure.what() + "\n";
            }
        }
        return report;
    });
    fs::permissions(locked, fs::perms(0755));
    const auto quotedPath = [&](const char* name) { return text::quoted(text::fromPath(locked / name)); };
    EXPECT_EQ(output, "T_1A.dvdid.xml replaced\n"
                      "T_1B.dvdid.xml failed: Could not write " +
                          quotedPath("T_1B.dvdid.xml") +
                          ": Permission denied\n"
                          "T_1C.dvdid.xml failed: Could not write " +
                          quotedPath("T_1C.dvdid.xml") +
                          ": the folder takes no new file, and the file there has other names (hard links) "
                          "that overwriting it in place would change too\n"
                          "T_1D.dvdid.xml unchanged\n");
    EXPECT_EQ(readFile(locked / "T_1A.dvdid.xml"), "new");
    EXPECT_EQ(readFile(locked / "T_1B.dvdid.xml"), "old");
    EXPECT_EQ(readFile(outside / "precious"), "outside content");
    EXPECT_EQ(readFile(locked / "T_1D.dvdid.xml"), "same");
    EXPECT_EQ(listFolder(locked), "T_1A.dvdid.xml\nT_1B.dvdid.xml\nT_1C.dvdid.xml\nT_1D.dvdid.xml");
}

// A named pipe, a socket or a link to a pipe where a disc-ID file belongs is never opened for reading (a
// pipe would block the run for ever): it is replaced, as a link is. A device node too, where the test may
// make one.
TEST_P(LocalFileSystemTest, AnEntryThatIsNoRegularFileIsReplacedWithoutBeingOpened)
{
    ASSERT_EQ(::mkfifo((folder.path() / "Pipe_1A.dvdid.xml").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((folder.path() / "pipe").c_str(), 0600), 0);
    fs::create_symlink(folder.path() / "pipe", folder.path() / "LinkToPipe_1A.dvdid.xml");
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const auto socketPath = (folder.path() / "Socket_1A.dvdid.xml").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::vector<std::string> names{"Pipe_1A.dvdid.xml", "LinkToPipe_1A.dvdid.xml", "Socket_1A.dvdid.xml"};
    // The null device reads as empty: were it read, the empty content would count as the same.
    if (::mknod((folder.path() / "Device_1A.dvdid.xml").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0)
        names.emplace_back("Device_1A.dvdid.xml");

    const auto output = outputOfChildWithin(20, [&] {
        std::string report;
        for (const auto& name : names) {
            const auto saved = saveFile(fileSystem, folder.pathOf(name), "");
            report += name + (saved.outcome == SaveOutcome::Replaced ? " replaced\n" : " not replaced\n");
        }
        return report;
    });
    ::close(socket);
    std::string expected;
    for (const auto& name : names) {
        expected += name + " replaced\n";
        // Read only once it is a regular file: reading a pipe would block the test itself.
        ASSERT_EQ(fs::symlink_status(folder.path() / name).type(), fs::file_type::regular) << name;
        EXPECT_EQ(readFile(folder.path() / name), "") << name;
    }
    EXPECT_EQ(output, expected);
    EXPECT_EQ(fs::status(folder.path() / "pipe").type(), fs::file_type::fifo);
}

// What each save reports, and the identity of the file that holds the bytes afterwards.
TEST_P(LocalFileSystemTest, ASaveTellsWhatItDidAndWhichFileHoldsTheBytes)
{
    const auto target = folder.path() / "T_1A.dvdid.xml";
    const auto created = saveFile(fileSystem, text::fromPath(target), "first");
    EXPECT_EQ(created.outcome, SaveOutcome::Created);
    EXPECT_EQ(created.identity, identityAt(target));
    const auto unchanged = saveFile(fileSystem, text::fromPath(target), "first");
    EXPECT_EQ(unchanged.outcome, SaveOutcome::Unchanged);
    EXPECT_EQ(unchanged.identity, identityAt(target));
    // Same length, other bytes; then another length.
    for (const auto* bytes : {"FIRST", "second and longer"}) {
        const auto replaced = saveFile(fileSystem, text::fromPath(target), bytes);
        EXPECT_EQ(replaced.outcome, SaveOutcome::Replaced);
        EXPECT_EQ(replaced.identity, identityAt(target));
        EXPECT_EQ(readFile(target), bytes);
    }
    const auto exportFolder = fileSystem.OpenExportFolder(folder.withSeparator());
    EXPECT_EQ(exportFolder->IdentityOf("T_1A.dvdid.xml"), identityAt(target));
    EXPECT_EQ(exportFolder->IdentityOf("missing.dvdid.xml"), std::nullopt);
    fs::create_symlink(target, folder.path() / "link.dvdid.xml");
    EXPECT_EQ(exportFolder->IdentityOf("link.dvdid.xml"), std::nullopt);
    // A name that leads out of the folder leads to no file of it.
    fs::create_directory(folder.path() / "sub");
    writeFile(folder.path() / "sub" / "T_1A.dvdid.xml", "inner");
    EXPECT_EQ(exportFolder->IdentityOf("sub/T_1A.dvdid.xml"), std::nullopt);
}

// What a save through SaveFileUnless did, as one line of text: whether `keep` was asked and with what,
// then what became of the name.
std::string keepReport(ExportFolder& exportFolder, const fs::path& folder, const std::string& name,
                       std::string_view bytes, bool keeps)
{
    // Looked at as the save must look: the entry itself, not what a link leads to.
    struct stat before
    {};
    const bool regularBefore = ::lstat((folder / name).c_str(), &before) == 0 && S_ISREG(before.st_mode);
    std::string asked = "not asked";
    const auto keep = [&](const FileIdentity& identity) {
        const bool sameFile =
            regularBefore && identity == FileIdentity{static_cast<std::uint64_t>(before.st_dev),
                                                      static_cast<std::uint64_t>(before.st_ino)};
        asked = sameFile ? "asked of the file there" : "asked of another file";
        return keeps;
    };
    std::string result;
    try {
        const auto saved = exportFolder.SaveFileUnless(name, bytes, keep);
        result = !saved                                     ? "kept"
                 : saved->outcome == SaveOutcome::Created   ? "created"
                 : saved->outcome == SaveOutcome::Replaced  ? "replaced"
                 : saved->outcome == SaveOutcome::Unchanged ? "unchanged"
                 : saved->takenBy == TakenBy::Folder        ? "taken by a folder"
                                                            : "taken by another user's entry";
    } catch (const ServiceError& failure) {
        result = std::string("failed: ") + failure.what();
    }
    // Read only a regular file: reading a pipe would block.
    const auto type = fs::symlink_status(folder / name).type();
    const auto content = type == fs::file_type::regular ? "\"" + readFile(folder / name) + "\"" : "no file";
    return name + ": " + asked + ", " + result + ", " + content + "\n";
}

// SaveFileUnless asks `keep` only of a regular file found at the name, with that file's identity: a new
// name never asks, and an entry that is no regular file is never passed on (nor opened: a pipe would
// block). A file that `keep` keeps is left as it is; otherwise the save goes on as SaveFile does.
TEST_P(LocalFileSystemTest, SaveFileUnlessAsksKeepOnlyOfARegularFileAtTheName)
{
    const auto& root = folder.path();
    TempFolder outside;
    writeFile(outside.path() / "precious", "outside");
    writeFile(root / "Kept_1A.dvdid.xml", "older");
    writeFile(root / "KeptSame_1A.dvdid.xml", "new");
    writeFile(root / "Replaced_1A.dvdid.xml", "older");
    ASSERT_EQ(::chmod((root / "Replaced_1A.dvdid.xml").c_str(), 0640), 0);
    writeFile(root / "Same_1A.dvdid.xml", "new");
    ASSERT_EQ(::mkfifo((root / "Pipe_1A.dvdid.xml").c_str(), 0600), 0);
    fs::create_symlink(outside.path() / "precious", root / "Link_1A.dvdid.xml");
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const auto socketPath = (root / "Socket_1A.dvdid.xml").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    fs::create_directory(root / "Folder_1A.dvdid.xml");
    // A name that leads out of the folder is refused before it is looked at, even where a file that
    // `keep` would keep lies at the end of it.
    fs::create_directory(root / "sub");
    writeFile(root / "sub" / "Inner_1A.dvdid.xml", "inner");
    const auto keptBefore = statusOf(root / "Kept_1A.dvdid.xml");

    const struct
    {
        std::string name;
        bool keeps;
        std::string expected;
    } cases[] = {
        {"New_1A.dvdid.xml", true, "not asked, created, \"new\""},
        {"Kept_1A.dvdid.xml", true, "asked of the file there, kept, \"older\""},
        {"KeptSame_1A.dvdid.xml", true, "asked of the file there, kept, \"new\""},
        {"Replaced_1A.dvdid.xml", false, "asked of the file there, replaced, \"new\""},
        {"Same_1A.dvdid.xml", false, "asked of the file there, unchanged, \"new\""},
        {"Pipe_1A.dvdid.xml", true, "not asked, replaced, \"new\""},
        {"Link_1A.dvdid.xml", true, "not asked, replaced, \"new\""},
        {"Socket_1A.dvdid.xml", true, "not asked, replaced, \"new\""},
        {"Folder_1A.dvdid.xml", true, "not asked, taken by a folder, no file"},
        {"sub/Inner_1A.dvdid.xml", true,
         "not asked, failed: Could not write " + text::quoted(folder.pathOf("sub/Inner_1A.dvdid.xml")) +
             ": Invalid argument, \"inner\""},
    };
    const auto output = outputOfChildWithin(20, [&] {
        const auto exportFolder = fileSystem.OpenExportFolder(folder.withSeparator());
        std::string report;
        for (const auto& c : cases)
            report += keepReport(*exportFolder, root, c.name, "new", c.keeps);
        return report;
    });
    ::close(socket);
    std::string expected;
    for (const auto& c : cases)
        expected += c.name + ": " + c.expected + "\n";
    EXPECT_EQ(output, expected);

    // The kept file is the same file, not written to; the replaced one keeps its permission bits; the
    // link's target is untouched.
    const auto keptAfter = statusOf(root / "Kept_1A.dvdid.xml");
    EXPECT_EQ(keptAfter.st_ino, keptBefore.st_ino);
    EXPECT_EQ(keptAfter.st_mtim.tv_sec, keptBefore.st_mtim.tv_sec);
    EXPECT_EQ(keptAfter.st_mtim.tv_nsec, keptBefore.st_mtim.tv_nsec);
    EXPECT_EQ(statusOf(root / "Replaced_1A.dvdid.xml").st_mode & 07777, 0640u);
    EXPECT_EQ(readFile(outside.path() / "precious"), "outside");
    EXPECT_EQ(listFolder(root), "Folder_1A.dvdid.xml\nKeptSame_1A.dvdid.xml\nKept_1A.dvdid.xml\n"
                                "Link_1A.dvdid.xml\nNew_1A.dvdid.xml\nPipe_1A.dvdid.xml\n"
                                "Replaced_1A.dvdid.xml\nSame_1A.dvdid.xml\nSocket_1A.dvdid.xml\nsub");
}

// Another program may put an entry at the name right after the save has looked at it: between the look
// and the create (the name was free), or between the look and the compare's open (a file of the same
// size was there). What it puts there is taken as if the look had found it: a link is replaced and not
// followed, a named pipe is replaced and never opened, `keep` is asked of a regular file that appeared,
// and only a file with exactly the bytes is left alone.
TEST_P(LocalFileSystemTest, AnEntryPutAtTheNameRightAfterTheLookIsTakenAsIfFoundThere)
{
    const auto& root = folder.path();
    TempFolder outside;
    writeFile(outside.path() / "precious", "outside");
    writeFile(outside.path() / "same", "new");
    const auto swapped = [&](const std::string& name, const std::function<void(const fs::path&)>& put) {
        return [&root, name, put] {
            fs::remove(root / name);
            put(root / name);
        };
    };
    const auto file = [](const char* bytes) { return [bytes](const fs::path& at) { writeFile(at, bytes); }; };
    const auto link = [](const fs::path& target) {
        return [target](const fs::path& at) { fs::create_symlink(target, at); };
    };
    const auto pipe = [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); };
    const struct
    {
        std::string name;
        const char* before; // what the look finds, or nothing
        std::function<void(const fs::path&)> put;
        bool keeps;
        std::string expected;
    } cases[] = {
        {"File_1A.dvdid.xml", nullptr, file("planted"), false, "asked of another file, replaced, \"new\""},
        {"KeptFile_1A.dvdid.xml", nullptr, file("planted"), true, "asked of another file, kept, \"planted\""},
        {"Link_1A.dvdid.xml", nullptr, link(outside.path() / "precious"), true,
         "not asked, replaced, \"new\""},
        {"DanglingLink_1A.dvdid.xml", nullptr, link(outside.path() / "missing"), true,
         "not asked, replaced, \"new\""},
        {"Pipe_1A.dvdid.xml", nullptr, pipe, true, "not asked, replaced, \"new\""},
        {"SwappedForLink_1A.dvdid.xml", "new", link(outside.path() / "same"), false,
         "asked of the file there, replaced, \"new\""},
        {"SwappedForPipe_1A.dvdid.xml", "new", pipe, false, "asked of the file there, replaced, \"new\""},
        {"SwappedForOther_1A.dvdid.xml", "new", file("old"), false,
         "asked of the file there, replaced, \"new\""},
        {"SwappedForSame_1A.dvdid.xml", "new", file("new"), false,
         "asked of the file there, unchanged, \"new\""},
    };
    std::map<std::string, std::function<void()>> puts;
    for (const auto& c : cases) {
        if (c.before != nullptr)
            writeFile(root / c.name, c.before);
        puts[c.name] = swapped(c.name, c.put);
    }
    auto racing = fileSystemTaking(GetParam(), [&](const std::string& name) {
        if (auto put = puts.extract(name))
            put.mapped()();
    });
    const auto output = outputOfChildWithin(20, [&] {
        const auto exportFolder = racing.OpenExportFolder(folder.withSeparator());
        std::string report;
        for (const auto& c : cases)
            report += keepReport(*exportFolder, root, c.name, "new", c.keeps);
        return report;
    });
    std::string expected;
    for (const auto& c : cases)
        expected += c.name + ": " + c.expected + "\n";
    EXPECT_EQ(output, expected);
    EXPECT_EQ(readFile(outside.path() / "precious"), "outside");
    EXPECT_EQ(readFile(outside.path() / "same"), "new");
    EXPECT_FALSE(fs::exists(fs::symlink_status(outside.path() / "missing")));
    EXPECT_EQ(listFolder(outside.path()), "precious\nsame");
    for (const auto& c : cases)
        EXPECT_EQ(fs::symlink_status(root / c.name).type(), fs::file_type::regular) << c.name;
}

// In a folder that takes no new entry, a file that `keep` keeps is not overwritten in place, not even
// refused for its other names; one that it does not keep goes the in-place way, with its refusal of a
// file that has other names.
TEST_P(LocalFileSystemTest, SaveFileUnlessInAFolderThatTakesNoEntry)
{
    const auto locked = folder.path() / "locked";
    const auto outside = folder.path() / "outside";
    fs::create_directory(locked);
    fs::create_directory(outside);
    writeFile(locked / "Single_1A.dvdid.xml", "older");
    writeFile(outside / "precious", "outside");
    fs::create_hard_link(outside / "precious", locked / "Linked_1A.dvdid.xml");
    for (const auto* name : {"Single_1A.dvdid.xml", "Linked_1A.dvdid.xml"})
        fs::permissions(locked / name, fs::perms(0666));
    fs::permissions(locked, fs::perms(0555));
    constexpr uid_t kNobody = 65534;
    const auto route = GetParam();
    const auto output = outputOfChild([&] {
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            return std::string("cannot drop privileges");
        auto unprivileged = fileSystemTaking(route);
        const auto exportFolder = unprivileged.OpenExportFolder(text::fromPath(locked) + "/");
        std::string report;
        for (const bool keeps : {true, false}) {
            for (const auto* name : {"Single_1A.dvdid.xml", "Linked_1A.dvdid.xml"})
                report += keepReport(*exportFolder, locked, name, "new", keeps);
        }
        return report;
    });
    fs::permissions(locked, fs::perms(0755));
    EXPECT_EQ(output, "Single_1A.dvdid.xml: asked of the file there, kept, \"older\"\n"
                      "Linked_1A.dvdid.xml: asked of the file there, kept, \"outside\"\n"
                      "Single_1A.dvdid.xml: asked of the file there, replaced, \"new\"\n"
                      "Linked_1A.dvdid.xml: asked of the file there, failed: Could not write " +
                          text::quoted(text::fromPath(locked / "Linked_1A.dvdid.xml")) +
                          ": the folder takes no new file, and the file there has other names (hard links) "
                          "that overwriting it in place would change too, \"outside\"\n");
    EXPECT_EQ(readFile(outside / "precious"), "outside");
    EXPECT_EQ(listFolder(locked), "Linked_1A.dvdid.xml\nSingle_1A.dvdid.xml");
}

// A disk with no room left: a rerun whose files hold their bytes already changes nothing and needs no
// room, so it succeeds; only a file that really changes fails.
TEST_P(LocalFileSystemTest, ARerunOnAFullDiskLeavesFilesThatHoldTheirBytes)
{
    const std::string content(64 * 1024, 'x');
    const auto same = folder.pathOf("Same_1A.dvdid.xml");
    const auto other = folder.pathOf("Other_1A.dvdid.xml");
    saveFile(fileSystem, same, content);
    saveFile(fileSystem, other, content);
    const auto output = outputOfChild(
        [&] {
            std::string report;
            for (const auto& [path, bytes] : {std::pair{same, content}, std::pair{other, content + "y"}}) {
                try {
                    const auto saved = saveFile(fileSystem, path, bytes);
                    report += saved.outcome == SaveOutcome::Unchanged ? "unchanged\n" : "written\n";
                } catch (const ServiceError& failure) {
                    report += std::string(failure.what()) + "\n";
                }
            }
            return report;
        },
        {.fileSize = 0});
    EXPECT_EQ(output, "unchanged\nCould not write " + text::quoted(other) + ": File too large\n");
    EXPECT_EQ(readFile(text::toPath(other)), content);
    EXPECT_EQ(listFolder(folder.path()), "Other_1A.dvdid.xml\nSame_1A.dvdid.xml");
}

// The folder is held from its opening: renamed, and replaced by a link to another folder, during a run,
// it still takes every file, and the other folder gets none.
TEST_P(LocalFileSystemTest, AFolderSwappedForALinkAfterItsOpeningStillTakesTheFiles)
{
    const auto out = folder.path() / "out";
    const auto other = folder.path() / "other";
    fs::create_directory(out);
    fs::create_directory(other);
    const auto exportFolder = fileSystem.OpenExportFolder(text::fromPath(out) + "/");
    exportFolder->SaveFile("First_1A.dvdid.xml", "first");
    fs::rename(out, folder.path() / "moved");
    fs::create_directory_symlink(other, out);
    writeFile(other / "Second_1A.dvdid.xml", "older");
    exportFolder->SaveFile("Second_1A.dvdid.xml", "second");
    exportFolder->SaveFile("First_1A.dvdid.xml", "first again");
    EXPECT_EQ(listFolder(folder.path() / "moved"), "First_1A.dvdid.xml\nSecond_1A.dvdid.xml");
    EXPECT_EQ(readFile(folder.path() / "moved" / "First_1A.dvdid.xml"), "first again");
    EXPECT_EQ(readFile(folder.path() / "moved" / "Second_1A.dvdid.xml"), "second");
    EXPECT_EQ(listFolder(other), "Second_1A.dvdid.xml");
    EXPECT_EQ(readFile(other / "Second_1A.dvdid.xml"), "older");
}

// A folder that cannot be opened fails each save with the file's whole path and the reason, as a save
// into a missing folder does; a run with nothing to write does not fail for it.
TEST_P(LocalFileSystemTest, AFolderThatCannotBeOpenedFailsEachSaveByName)
{
    const auto missing = folder.pathOf("missing/");
    const auto exportFolder = fileSystem.OpenExportFolder(missing);
    EXPECT_EQ(exportFolder->IdentityOf("T_1A.dvdid.xml"), std::nullopt);
    for (const auto* name : {"T_1A.dvdid.xml", "T_1B.dvdid.xml"}) {
        EXPECT_EQ(failureOf([&] { exportFolder->SaveFile(name, "bytes"); }),
                  "Could not write " + text::quoted(missing + name) + ": No such file or directory");
    }
    // A folder made after the opening is not the opened one: the run settled its folder before.
    fs::create_directory(folder.path() / "missing");
    EXPECT_EQ(failureOf([&] { exportFolder->SaveFile("T_1A.dvdid.xml", "bytes"); }),
              "Could not write " + text::quoted(missing + "T_1A.dvdid.xml") + ": No such file or directory");
    EXPECT_TRUE(fs::is_empty(folder.path() / "missing"));
}

// A system without /proc (a container, or a mount namespace with /proc unmounted, made real here in a
// child): files are saved through named temporary files, new and replaced alike.
// Runs `step` in a child that has a mount namespace of its own with /proc unmounted.
std::string outputWithoutProc(const std::function<std::string()>& step)
{
    return outputOfChild([&] {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::umount2("/proc", MNT_DETACH) != 0)
            return std::string("no mount namespace");
        if (::access("/proc/self/fd", F_OK) == 0)
            return std::string("/proc is still there");
        return step();
    });
}

TEST(LocalFileSystemWithoutProc, SavesNewAndOlderFiles)
{
    TempFolder folder;
    writeFile(folder.path() / "Old_1A.dvdid.xml", "older");
    const auto output = outputWithoutProc([&] {
        std::string report;
        LocalFileSystem fileSystem;
        for (const auto* name : {"New_1A.dvdid.xml", "Old_1A.dvdid.xml"}) {
            try {
                saveFile(fileSystem, folder.pathOf(name), "disc");
                report += std::string(name) + " saved\n";
            } catch (const ServiceError& failure) {
                report += std::string(failure.what()) + "\n";
            }
        }
        return report;
    });
    if (output == "no mount namespace")
        GTEST_SKIP() << "a mount namespace of its own needs CAP_SYS_ADMIN";
    EXPECT_EQ(output, "New_1A.dvdid.xml saved\nOld_1A.dvdid.xml saved\n");
    EXPECT_EQ(readFile(folder.path() / "New_1A.dvdid.xml"), "disc");
    EXPECT_EQ(readFile(folder.path() / "Old_1A.dvdid.xml"), "disc");
    EXPECT_EQ(listFolder(folder.path()), "New_1A.dvdid.xml\nOld_1A.dvdid.xml");
}

// Without /proc a kill in the middle of a new file's bytes leaves nothing under its name (once, the
// file was made under its name first and left empty or partial), and the next run clears the hidden
// temporary file that the kill left.
TEST(LocalFileSystemWithoutProc, AKillDuringANewFilesBytesLeavesNothingUnderItsName)
{
    TempFolder folder;
    const auto output = outputWithoutProc([&] {
        LocalFileSystem fileSystem;
        const int signal = killedWhileSaving(
            [&] { saveFile(fileSystem, folder.pathOf("Killed_1A.dvdid.xml"), std::string(64 * 1024, 'x')); },
            16);
        std::string report = signal == SIGXFSZ ? "killed\n" : "not killed\n";
        report += fs::exists(fs::symlink_status(folder.path() / "Killed_1A.dvdid.xml"))
                      ? "a file under the name\n"
                      : "nothing under the name\n";
        const auto nextRun = fileSystem.OpenExportFolder(folder.withSeparator());
        report += nextRun->TryToHold() ? "held\n" : "not held\n";
        return report + listFolder(folder.path());
    });
    if (output == "no mount namespace")
        GTEST_SKIP() << "a mount namespace of its own needs CAP_SYS_ADMIN";
    EXPECT_EQ(output, "killed\nnothing under the name\nheld\n");
}

TEST_P(LocalFileSystemTest, SaveReplacesASymbolicLinkWithoutWritingItsTarget)
{
    TempFolder outside;
    writeFile(outside.path() / "precious", "keep me");
    fs::create_symlink(outside.path() / "precious", folder.path() / "T_1A.dvdid.xml");
    saveFile(fileSystem, folder.pathOf("T_1A.dvdid.xml"), "disc");
    EXPECT_FALSE(fs::is_symlink(folder.path() / "T_1A.dvdid.xml"));
    EXPECT_EQ(readFile(folder.path() / "T_1A.dvdid.xml"), "disc");
    EXPECT_EQ(readFile(outside.path() / "precious"), "keep me");
}

TEST_P(LocalFileSystemTest, FailuresNameThePathAndTheReasonAndLeaveNoTrace)
{
    writeFile(folder.path() / "plain", "a file");
    fs::create_directory(folder.path() / "T_1A.dvdid.xml");
    struct Case
    {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {folder.pathOf("plain/T_1A.dvdid.xml"), "Not a directory"},
        {folder.pathOf("missing/T_1A.dvdid.xml"), "No such file or directory"},
        {folder.pathOf(std::string(300, 'x') + "_1A.dvdid.xml"), "File name too long"},
    };
    for (const auto& c : cases) {
        const auto message = failureOf([&] { saveFile(fileSystem, c.path, "bytes"); });
        EXPECT_EQ(message, "Could not write " + text::quoted(c.path) + ": " + c.reason);
    }
    // A NUL would make the C functions write to a shorter path.
    EXPECT_EQ(failureOf([&] { saveFile(fileSystem, folder.pathOf(std::string("plain\0x", 7)), "bytes"); }),
              "Could not write \"" + folder.pathOf("plain") + "\\0x\": Invalid argument");
    // A folder under the name is no failure but a name taken: the caller may take another.
    const auto taken = saveFile(fileSystem, folder.pathOf("T_1A.dvdid.xml"), "bytes");
    EXPECT_EQ(taken.outcome, SaveOutcome::Taken);
    EXPECT_EQ(taken.takenBy, TakenBy::Folder);
    EXPECT_EQ(readFile(folder.path() / "plain"), "a file");
    EXPECT_EQ(listFolder(folder.path()), "T_1A.dvdid.xml\nplain");
    EXPECT_TRUE(fs::is_empty(folder.path() / "T_1A.dvdid.xml"));
}

TEST_F(LocalFileSystemEntries, CreateFolderFailsWithThePathAndTheReason)
{
    writeFile(folder.path() / "plain", "a file");
    EXPECT_EQ(failureOf([&] { fileSystem.CreateFolder(folder.pathOf("plain")); }),
              "Could not create folder " + text::quoted(folder.pathOf("plain")) + ": File exists");
    EXPECT_EQ(failureOf([&] { fileSystem.CreateFolder(folder.pathOf("a/b")); }),
              "Could not create folder " + text::quoted(folder.pathOf("a/b")) +
                  ": No such file or directory");
    fileSystem.CreateFolder(folder.pathOf("new"));
    fileSystem.CreateFolder(folder.pathOf("new")); // an existing folder is no failure
    EXPECT_TRUE(fs::is_directory(folder.path() / "new"));
}

// Where a kill stops the writing of a new file's bytes, the name holds nothing: on the unnamed route the
// bytes had no name yet; on the named route they are in a hidden temporary file, which the next run into
// the folder removes, and only such files of this program's own kind.
TEST_P(LocalFileSystemTest, AKillDuringANewFilesBytesLeavesNothingUnderItsName)
{
    const auto target = folder.path() / "Killed_1A.dvdid.xml";
    EXPECT_EQ(killedWhileSaving(
                  [&] { saveFile(fileSystem, text::fromPath(target), std::string(64 * 1024, 'x')); }, 16),
              SIGXFSZ);
    EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        const auto name = text::fromPath(entry.path().filename());
        EXPECT_TRUE(name.starts_with(".tarnwick-") && name.ends_with(".tmp")) << name;
    }
    // What a killed save left before, and names that are no temporary file of this program.
    writeFile(folder.path() / ".tarnwick-1234.tmp", "left by a kill");
    writeFile(folder.path() / ".tarnwick-12ab.tmp", "another program's");
    writeFile(folder.path() / ".tarnwick-.tmp", "another program's");
    writeFile(folder.path() / "tarnwick-5.tmp", "another program's");
    fs::create_directory(folder.path() / ".tarnwick-7.tmp");
    fs::create_symlink(folder.path() / "tarnwick-5.tmp", folder.path() / ".tarnwick-8.tmp");
    const auto nextRun = fileSystem.OpenExportFolder(folder.withSeparator());
    ASSERT_TRUE(nextRun->TryToHold());
    EXPECT_EQ(listFolder(folder.path()),
              ".tarnwick-.tmp\n.tarnwick-12ab.tmp\n.tarnwick-7.tmp\n.tarnwick-8.tmp\n"
              "tarnwick-5.tmp");
    nextRun->SaveFile("Killed_1A.dvdid.xml", "whole");
    EXPECT_EQ(readFile(target), "whole");
}

// A run holds its folder against runs of other processes until its folder is released; runs of one
// process share the hold (a nested run goes on), and a folder elsewhere is free.
TEST_P(LocalFileSystemTest, ARunOfAnotherProcessHoldsTheFolderUntilItEnds)
{
    fs::create_directory(folder.path() / "sub");
    OtherProcess other(GetParam(), folder.withSeparator());
    ASSERT_TRUE(other.hold());
    const auto first = fileSystem.OpenExportFolder(folder.withSeparator());
    EXPECT_FALSE(first->TryToHold());
    EXPECT_FALSE(first->TryToHold());
    EXPECT_TRUE(fileSystem.OpenExportFolder(folder.pathOf("sub/"))->TryToHold());
    other.release();
    EXPECT_TRUE(first->TryToHold());
    EXPECT_FALSE(other.canHold());
    // Another spelling of the same folder, as a nested run may have it.
    auto nested = fileSystem.OpenExportFolder(folder.pathOf("sub/../"));
    EXPECT_TRUE(nested->TryToHold());
    nested->SaveFile("Nested_1A.dvdid.xml", "nested");
    nested.reset();
    EXPECT_FALSE(other.canHold());
    EXPECT_EQ(readFile(folder.path() / "Nested_1A.dvdid.xml"), "nested");
}

// A file that another user owns hands on no permission bits: a planted world-writable file gives a file
// of the mode that a new file gets, not one that anybody may change.
TEST_P(LocalFileSystemTest, AnotherUsersFileHandsOnNoPermissionBits)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting another user's file needs root";
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const auto target = folder.path() / "T_1A.dvdid.xml";
    for (const mode_t planted : {0666U, 0777U, 0600U}) {
        SCOPED_TRACE(std::to_string(planted));
        writeFile(target, "planted");
        ASSERT_EQ(::chmod(target.c_str(), planted), 0);
        ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
        saveFile(fileSystem, text::fromPath(target), "newer");
        EXPECT_EQ(readFile(target), "newer");
        EXPECT_EQ(statusOf(target).st_uid, 0U);
        EXPECT_EQ(statusOf(target).st_mode & 07777, 0666 & ~mask);
    }
}

// A disk that fills up half way through a file, made real with a file size limit in a child process.
TEST_P(LocalFileSystemTest, AWriteThatFailsHalfWayKeepsTheOlderFile)
{
    const auto target = folder.pathOf("Big_1A.dvdid.xml");
    writeFile(text::toPath(target), "older content");
    const std::string big(64 * 1024, 'x');

    const auto message = outputOfChild(
        [&] {
            try {
                saveFile(fileSystem, target, big);
            } catch (const ServiceError& failure) {
                return std::string(failure.what());
            }
            return std::string("the write did not fail");
        },
        {.fileSize = 4096});
    EXPECT_EQ(message, "Could not write " + text::quoted(target) + ": File too large");
    EXPECT_EQ(readFile(text::toPath(target)), "older content");
    EXPECT_EQ(listFolder(folder.path()), "Big_1A.dvdid.xml");
}

} // namespace
} // namespace tarnwick
