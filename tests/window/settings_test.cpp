/*
 * Checks where the two paths of the main window are stored, how they are read back and what the
 * user is told when the store is damaged, too large, a pipe or not writable. Cases either drive a
 * frmMain through setting its boxes and closing it, or call PathSettings directly, then compare
 * the values read back, the raw bytes on the disc and the messages. They share one settings file,
 * expectedSettingsFile(), which init() clears beforehand, so a case must remove whatever else it
 * leaves beside that file. Cases about environment variables or access rights use temporary
 * folders and child processes instead.
 */
#include "conversion/text.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"
#include "tests/window/window_test.h"
#include "window/frm_main.h"
#include "window/path_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using tarnwick::test::listFolder;
using tarnwick::test::TempFolder;
using tarnwick::window::frmMain;
using tarnwick::window::PathSettings;
using tarnwick::window::test::clearSettings;
using tarnwick::window::test::expectedSettingsFile;
using tarnwick::window::test::MessageLog;
using tarnwick::window::test::storeSetting;

// Qt Test runs the private slots as test functions. A slot ending in _data fills the table for the
// slot of the same name, which then runs once per row and reads the row with QFETCH.
class SettingsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again before every data row, so rows do
    // not see each other's settings.
    void init()
    {
        // A pipe or a folder that a case left would keep the cleaning itself from reading the file.
        QDir().rmdir(expectedSettingsFile());
        // Removing a pipe unlinks its name without opening it, so this cannot block. The results
        // of both removals are ignored because normally there is nothing of that kind to remove.
        QFile::remove(expectedSettingsFile());
        clearSettings();
    }

    void storeIsTheUsersOwnSettingsFile()
    {
        // Separators are brought to "/" first, as location() may return the platform's own form.
        QCOMPARE(QDir::fromNativeSeparators(PathSettings::location()), expectedSettingsFile());
        // Guards the settings of whoever runs the tests: the cases below overwrite and delete this
        // file, so it must not lie in the real ~/.config.
        QVERIFY(!expectedSettingsFile().startsWith(QDir::homePath() + QStringLiteral("/.config")));
    }

    // What one window stores at its close, the next one shows, character for character.
    void pathsComeBackAtTheNextStart_data()
    {
        // The rows hold text that an INI file treats specially, so a missing or doubled escape
        // shows up as a changed character.
        QTest::addColumn<QString>("profilerXml");
        QTest::addColumn<QString>("exportFolder");

        QTest::newRow("plain") << "/home/ann/collection.xml"
                               << "/home/ann/export/";
        QTest::newRow("empty") << ""
                               << "";
        // INI readers trim blanks around an unquoted value, so these survive only if the writer
        // protects them.
        QTest::newRow("blanks at both ends") << "  /a b/c.xml "
                                             << " /export  ";
        QTest::newRow("only blanks") << "   "
                                     << " ";
        // The backslash is the escape character of Qt's INI format. The second value also ends in
        // one, which unescaped would act on whatever follows it.
        QTest::newRow("backslashes") << "C:\\DVD\\collection.xml"
                                     << "\\\\server\\share\\export\\";
        // Qt's INI format marks typed values with a leading @ and doubles the @ of plain text.
        // "@@export" would come back as "@export" if it were written without that doubling.
        QTest::newRow("leading @") << "@collection.xml"
                                   << "@@export";
        QTest::newRow("@ that reads like a stored type") << "@Variant(AAAACgAAAAA=)"
                                                         << "@ByteArray(export)";
        // QSettings writes an invalid variant as @Invalid(), so this text taken literally would
        // read back as no value at all.
        QTest::newRow("@Invalid()") << "@Invalid()"
                                    << "@";
        QTest::newRow("quotes") << "\"/quoted path\".xml"
                                << "it's \"here\"";
        // Unquoted, the semicolon starts a comment and the comma splits a value into a list. The
        // second value looks like a section header.
        QTest::newRow("INI syntax") << "a=b; c, d # e"
                                    << "[Settings]";
        QTest::newRow("non-ASCII") << "/home/jürgen/Sammlung ü€.xml"
                                   << "/日本/エクスポート/";
        // In Qt's INI format the percent sign introduces escapes in keys, such as %20 for a blank;
        // in a value it must stay as typed.
        QTest::newRow("percent and tab") << "%20%U\t%"
                                         << "%%";
    }

    void pathsComeBackAtTheNextStart()
    {
        QFETCH(QString, profilerXml);
        QFETCH(QString, exportFolder);
        {
            // The first window is destroyed at the end of this block, before the second is built,
            // so the text can reach the second one only through the store.
            frmMain first;
            first.show();
            first.textProfilerXML->setText(profilerXml);
            first.textExportFolder->setText(exportFolder);
            QVERIFY(first.close());
        }
        // This window is never shown, so its constructor alone has to fill the boxes.
        frmMain second;
        QCOMPARE(second.textProfilerXML->text(), profilerXml);
        QCOMPARE(second.textExportFolder->text(), exportFolder);
    }

    void eachValueIsReadByItself()
    {
        // One key is stored and the other is absent. The absent one must read as empty without
        // spoiling the one that is there.
        storeSetting(QStringLiteral("Settings/ExportFolder"), QStringLiteral("/only/export/"));
        frmMain window;
        QCOMPARE(window.textProfilerXML->text(), QString());
        QCOMPARE(window.textExportFolder->text(), QStringLiteral("/only/export/"));
    }

    void closingStraightAfterStartKeepsTheStoredPaths()
    {
        // Both values need escaping (a leading blank before @, a trailing backslash), so a close
        // that rewrote them wrongly would change them.
        storeSetting(QStringLiteral("Settings/ProfilerXML"), QStringLiteral(" @c.xml"));
        storeSetting(QStringLiteral("Settings/ExportFolder"), QStringLiteral("e\\"));
        {
            frmMain window;
            window.show();
            QVERIFY(window.close());
        }
        // Read through PathSettings rather than a second window, which checks the store itself.
        QCOMPARE(PathSettings::profilerXml(), QStringLiteral(" @c.xml"));
        QCOMPARE(PathSettings::exportFolder(), QStringLiteral("e\\"));
    }

    // Emptying a box and closing stores the empty text, which reads back as an empty box.
    void anEmptiedBoxIsStoredEmpty()
    {
        // An old value is there to begin with, so the empty text has to replace something.
        storeSetting(QStringLiteral("Settings/ProfilerXML"), QStringLiteral("/old.xml"));
        {
            // The log is made before the window, so it also covers what is said while the window
            // starts and closes.
            MessageLog log;
            frmMain window;
            window.show();
            window.textProfilerXML->clear();
            QVERIFY(window.close());
            QCOMPARE(log.prompts(), QStringList());
        }
        // A missing file could also read as empty, so the file's presence is checked before the
        // value.
        QVERIFY(QFileInfo::exists(expectedSettingsFile()));
        QCOMPARE(PathSettings::profilerXml(), QString());
    }

    // A settings file that cannot be read as it stands: the paths are stored in a clean file, the old one
    // is kept beside it under a name that the message gives, and the message says what happened, not
    // that the paths were lost.
    void anUnreadableSettingsFileIsKeptBesideTheNewOne_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        // The broken section header stands between two good entries, so the file counts as
        // unreadable although part of it could be parsed.
        QTest::newRow("damaged line")
            << QByteArray("[Settings]\nProfilerXML=/old.xml\n[broken\nExportFolder=/e/\n")
            << QStringLiteral("it holds lines that are no settings");
        // Fixed noise, the same in every run: i = 0 gives 13, i = 1 gives 7932 % 256 = 252, i = 2
        // gives 235. As 7919 is odd, the first 256 steps pass through every byte value, zero
        // included.
        QByteArray noise;
        for (int i = 0; i < 600; ++i)
            noise += static_cast<char>((i * 7919 + 13) % 256);
        QTest::newRow("random bytes") << noise << QStringLiteral("it holds bytes that are no text");
        // The byte E9 is é in Latin-1. In UTF-8 it opens a three-byte sequence, which the "l"
        // after it breaks off.
        QTest::newRow("not UTF-8") << QByteArray(
                                          "[Settings]\nProfilerXML=/films/Am\xE9lie.xml\nExportFolder=/e/\n")
                                   << QStringLiteral(
                                          "it holds bytes that are not UTF-8, such as a path in another "
                                          "encoding, which would have been changed");
    }

    void anUnreadableSettingsFileIsKeptBesideTheNewOne()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        writeSettingsFile(content);
        MessageLog log;
        {
            frmMain window;
            window.show();
            // The boxes must differ from what was read, or closing would leave the file alone, as
            // the next test shows.
            window.textProfilerXML->setText(QStringLiteral("/new.xml"));
            window.textExportFolder->setText(QStringLiteral("/new/"));
            QVERIFY(window.close());
        }
        const auto copy = expectedSettingsFile() + QStringLiteral(".unreadable");
        // The whole list is compared, so a second message would fail too. The three-argument arg()
        // fills the places in one pass, so a percent sign inside a path is not taken for another
        // place.
        QCOMPARE(log.prompts(),
                 QStringList{QStringLiteral("The settings file \"%1\" could not be read (%2). It was "
                                            "kept as \"%3\", and the paths were stored in a new "
                                            "settings file.")
                                 .arg(QDir::toNativeSeparators(expectedSettingsFile()), reason,
                                      QDir::toNativeSeparators(copy))});
        QCOMPARE(fileBytes(copy), content);
        // The complete new file is expected, with the keys in alphabetical order and nothing
        // carried over from the damaged one.
        QCOMPARE(fileBytes(expectedSettingsFile()),
                 QByteArray("[Settings]\nExportFolder=/new/\nProfilerXML=/new.xml\n"));
        QCOMPARE(PathSettings::profilerXml(), QStringLiteral("/new.xml"));
        QCOMPARE(PathSettings::exportFolder(), QStringLiteral("/new/"));

        // A second one goes beside the first copy, which stays.
        writeSettingsFile(content);
        // The damaged content is back and the .unreadable name is taken, so the next free name
        // ends in "-2". store() returns the message that a closing window would show, or an empty
        // text when there is nothing to say.
        QVERIFY(PathSettings::store(QStringLiteral("/x.xml"), QStringLiteral("/x/"))
                    .contains(QDir::toNativeSeparators(copy + QStringLiteral("-2"))));
        QCOMPARE(fileBytes(copy), content);
        QCOMPARE(fileBytes(copy + QStringLiteral("-2")), content);
        // The next row expects its first copy under the plain .unreadable name, so both copies
        // must go.
        QFile::remove(copy);
        QFile::remove(copy + QStringLiteral("-2"));
    }

    // Paths that the boxes still hold as they were read need no writing: the file stays byte for byte,
    // also one with bytes that are not UTF-8 or a damaged line, and nothing is said.
    void pathsThatAreUnchangedLeaveTheFileAsItIs_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not UTF-8") << QByteArray(
            "[Settings]\nProfilerXML=/films/Am\xE9lie.xml\nExportFolder=/e/\n");
        // Both paths stand before the damaged line here, whereas the test above has the damage
        // between them.
        QTest::newRow("damaged line")
            << QByteArray("[Settings]\nProfilerXML=/c.xml\nExportFolder=/e/\n[broken\n");
    }

    void pathsThatAreUnchangedLeaveTheFileAsItIs()
    {
        QFETCH(QByteArray, content);
        writeSettingsFile(content);
        MessageLog log;
        {
            frmMain window;
            window.show();
            // No box was touched since the start, so this close has nothing to write.
            QVERIFY(window.close());
        }
        QCOMPARE(log.prompts(), QStringList());
        QCOMPARE(fileBytes(expectedSettingsFile()), content);
        QVERIFY(!QFileInfo::exists(expectedSettingsFile() + QStringLiteral(".unreadable")));
    }

    // A named pipe as the settings file is never opened: the window appears with empty boxes, its close
    // says why nothing was stored, and the pipe stays. A hang ends the test with the alarm.
    void aNamedPipeAsTheSettingsFileNeverBlocks()
    {
        QFile::remove(expectedSettingsFile());
        // mkfifo fails if the name exists, hence the removal above. Opening a pipe for reading
        // waits for a writer, and there is none, so the alarm set next ends the process after 60
        // seconds should anything open it.
        QVERIFY(::mkfifo(QFile::encodeName(expectedSettingsFile()).constData(), 0600) == 0);
        ::alarm(60);
        MessageLog log;
        {
            frmMain window;
            // The constructor has already tried to read the settings at this point, so getting
            // here shows that reading did not block.
            QCOMPARE(window.textProfilerXML->text(), QString());
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // A changed path makes the close try to save, which brings up the message checked
            // below.
            window.textProfilerXML->setText(QStringLiteral("/c.xml"));
            QVERIFY(window.close());
        }
        ::alarm(0);
        QCOMPARE(log.prompts(),
                 QStringList{QStringLiteral("Could not save the paths to \"%1\": it is a named pipe, "
                                            "not a regular file")
                                 .arg(QDir::toNativeSeparators(expectedSettingsFile()))});
        QVERIFY(QFileInfo(expectedSettingsFile()).isFile() == false);
        QFile::remove(expectedSettingsFile());
    }

    // Without HOME the home folder comes from the user database, never "/" (root's "/.config").
    void withoutHomeTheUserDatabaseGivesTheHomeFolder_data()
    {
        QTest::addColumn<bool>("unset");
        QTest::newRow("HOME unset") << true;
        QTest::newRow("HOME empty") << false;
    }

    void withoutHomeTheUserDatabaseGivesTheHomeFolder()
    {
        QFETCH(bool, unset);
        const struct passwd* user = ::getpwuid(::getuid());
        // The expected path is built from this entry, so the test needs a user with an absolute
        // home folder.
        QVERIFY(user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/');
        // The text is copied out before location() runs, because getpwuid returns static storage
        // that a later lookup may overwrite.
        const QString expected =
            QFile::decodeName(user->pw_dir) + QStringLiteral("/.config/Tarnwick/Tarnwick.conf");
        // No value unsets HOME, while an empty byte array sets it to nothing. These are different
        // states for a program, and both must lead to the user database.
        const Environment home("HOME", unset ? std::nullopt : std::optional<QByteArray>(""));
        // With XDG_CONFIG_HOME set, the home folder would not be asked for at all.
        const Environment config("XDG_CONFIG_HOME", std::nullopt);
        QCOMPARE(QDir::cleanPath(PathSettings::location()), expected);
    }

    // The XDG rules: a relative XDG_CONFIG_HOME is ignored, and ~/.config is used instead.
    void aRelativeConfigFolderIsIgnored()
    {
        TempFolder home;
        // Becomes the current folder, so a relative path that was used after all would leave its
        // entries here.
        TempFolder working;
        const auto homeFolder = QString::fromStdString(tarnwick::text::fromPath(home.path()));
        const Environment setHome("HOME", QFile::encodeName(homeFolder));
        const Environment config("XDG_CONFIG_HOME", QByteArray("relative-config"));
        const auto previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QString::fromStdString(tarnwick::text::fromPath(working.path()))));
        // The three results are gathered first and compared after the current folder is restored,
        // since a failing QCOMPARE returns at once and would leave later tests in a deleted
        // folder.
        const auto location = PathSettings::location();
        const auto stored = PathSettings::store(QStringLiteral("/c.xml"), QStringLiteral("/e/"));
        const auto read = PathSettings::profilerXml();
        QDir::setCurrent(previous);

        QCOMPARE(location, homeFolder + QStringLiteral("/.config/Tarnwick/Tarnwick.conf"));
        QCOMPARE(stored, QString());
        QCOMPARE(read, QStringLiteral("/c.xml"));
        QCOMPARE(fileBytes(location), QByteArray("[Settings]\nExportFolder=/e/\nProfilerXML=/c.xml\n"));
        // An empty listing shows that nothing was created under relative-config.
        QCOMPARE(QString::fromStdString(listFolder(working.path())), QString());
    }

    // A settings folder that takes no new entry (read-only, or not the user's): the message gives the
    // system's reason, also when the file itself could be opened for writing. Run as a user without
    // rights of its own, since root's access ignores modes.
    void aReadOnlySettingsFolderGivesTheSystemsReason_data()
    {
        QTest::addColumn<bool>("fileExists");
        QTest::newRow("no settings file yet") << false;
        QTest::newRow("a writable settings file") << true;
    }

    void aReadOnlySettingsFolderGivesTheSystemsReason()
    {
        QFETCH(bool, fileExists);
        TempFolder root;
        const auto folder = root.path() / "config" / "Tarnwick";
        std::filesystem::create_directories(folder);
        if (fileExists) {
            tarnwick::test::writeFile(folder / "Tarnwick.conf", "[Settings]\nProfilerXML=/old.xml\n");
            // Anyone may write the file itself, yet this row expects the same message as the row
            // without a file: the folder's mode decides.
            std::filesystem::permissions(folder / "Tarnwick.conf", std::filesystem::perms(0666));
        }
        // The user that the child changes to must be able to pass through the parent folders, or
        // the refusal would come from them and not from the settings folder.
        std::filesystem::permissions(root.path(), std::filesystem::perms(0755));
        std::filesystem::permissions(root.path() / "config", std::filesystem::perms(0755));
        // Read and search rights stay, but without write permission the folder takes no new or
        // renamed entry.
        std::filesystem::permissions(folder, std::filesystem::perms(0555));
        const Environment config("XDG_CONFIG_HOME", QFile::encodeName(QString::fromStdString(
                                                        tarnwick::text::fromPath(root.path() / "config"))));
        // The change of user happens in a child process because it cannot be undone; the test
        // process keeps its rights for cleaning up.
        const auto message = tarnwick::test::outputOfChild([] {
            constexpr uid_t kNobody = 65534;
            // The group goes first: once the user is no longer root, the process may not change
            // its group. A test run by an ordinary user skips this, as the modes already bind it.
            if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
                return std::string("cannot drop privileges");
            return PathSettings::store(QStringLiteral("/new.xml"), QStringLiteral("/new/")).toStdString();
        });
        // Write permission returns before the comparison, which may leave the function, so that
        // the temporary folder can be emptied.
        std::filesystem::permissions(folder, std::filesystem::perms(0755));
        QCOMPARE(QString::fromStdString(message),
                 QStringLiteral("Could not save the paths to \"%1\": Permission denied")
                     .arg(QString::fromStdString(tarnwick::text::fromPath(folder / "Tarnwick.conf"))));
    }

    // A file larger than a settings file can be is kept as unreadable, like a damaged one; one of exactly
    // the limit is read as usual.
    void aSettingsFileLargerThanOneMebibyteIsKeptAsUnreadable_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("readable");
        QTest::newRow("1 MiB") << qint64(1024 * 1024) << true;
        QTest::newRow("1 MiB and one byte") << qint64(1024 * 1024 + 1) << false;
    }

    void aSettingsFileLargerThanOneMebibyteIsKeptAsUnreadable()
    {
        QFETCH(qint64, size);
        QFETCH(bool, readable);
        // The entries are followed by a comment line that pads the file to the exact size. The
        // text so far has 50 bytes, so for 1048576 bytes the filler is 1048525 times "x", and the
        // line break makes up the last byte.
        QByteArray content("[Settings]\nProfilerXML=/big.xml\nExportFolder=/e/\n;");
        content.append(QByteArray(size - content.size() - 1, 'x'));
        content.append('\n');
        writeSettingsFile(content);

        // Reading a file over the limit gives an empty path and no error; the reason is told when
        // storing.
        QCOMPARE(PathSettings::profilerXml(), readable ? QStringLiteral("/big.xml") : QString());
        const auto message = PathSettings::store(QStringLiteral("/new.xml"), QStringLiteral("/new/"));
        const auto copy = expectedSettingsFile() + QStringLiteral(".unreadable");
        QCOMPARE(PathSettings::profilerXml(), QStringLiteral("/new.xml"));
        // At exactly 1 MiB the file is replaced silently and without a copy, so the checks on the
        // copy do not apply.
        if (readable) {
            QCOMPARE(message, QString());
            QVERIFY(!QFileInfo::exists(copy));
            return;
        }
        QCOMPARE(message, QStringLiteral("The settings file \"%1\" could not be read (it is larger than a "
                                         "settings file can be, 1 MiB). It was kept as \"%2\", and the "
                                         "paths were stored in a new settings file.")
                              .arg(expectedSettingsFile(), copy));
        QCOMPARE(fileBytes(copy), content);
        QCOMPARE(fileBytes(expectedSettingsFile()),
                 QByteArray("[Settings]\nExportFolder=/new/\nProfilerXML=/new.xml\n"));
        QFile::remove(copy);
    }

    // A huge settings file is never read into memory: in a process that has far less memory to spare
    // than the file is large, the window's values read as empty.
    void aHugeSettingsFileIsNeverRead()
    {
        {
            // The block closes the file before the child reads it. Its valid entry stands at the
            // very start, so even a partial read would show /huge.xml.
            QFile file(expectedSettingsFile());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(file.write("[Settings]\nProfilerXML=/huge.xml\n;") > 0);
            QVERIFY(file.resize(qint64(1) << 30)); // sparse: takes no room on the disc
        }
        tarnwick::test::ChildLimits limits;
        // 256 MiB of headroom against a file of 1 GiB, so loading the file whole could not
        // succeed.
        limits.addressSpaceHeadroom = 256U << 20U;
        const auto values = tarnwick::test::outputOfChild(
            [] {
                // The brackets tell two empty values, "[][]", from a child that ended without any
                // output.
                return "[" + PathSettings::profilerXml().toStdString() + "][" +
                       PathSettings::exportFolder().toStdString() + "]";
            },
            limits);
        QCOMPARE(QString::fromStdString(values), QStringLiteral("[][]"));
        QFile::remove(expectedSettingsFile());
    }

private:
    // Sets (or, with nothing, unsets) an environment variable for as long as it lives.
    class Environment
    {
    public:
        // The old value is taken in the initializer list, before set() replaces it. The name is
        // kept as a pointer, so it must outlive the object, as a string literal does.
        Environment(const char* name, const std::optional<QByteArray>& value)
            : name_(name),
              previous_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
        {
            set(value);
        }
        // Runs also when a failed check leaves the test early. A variable that was unset before is
        // unset again, not left empty.
        ~Environment() { set(previous_); }
        // A copy would put the old value back a second time, possibly while the first object
        // should still be in force.
        Environment(const Environment&) = delete;
        Environment& operator=(const Environment&) = delete;

    private:
        void set(const std::optional<QByteArray>& value) const
        {
            if (value)
                qputenv(name_, *value);
            else
                qunsetenv(name_);
        }
        const char* name_;
        std::optional<QByteArray> previous_;
    };

    // Replaces whatever the file held. By default a failed check here marks the running test as
    // failed but leaves only this helper, not its caller.
    static void writeSettingsFile(const QByteArray& content)
    {
        QFile file(expectedSettingsFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(content), content.size());
    }

    // A file that cannot be opened gives "<missing>", so it cannot pass for an empty one and the
    // comparison's output says what happened.
    static QByteArray fileBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};

// The class with Q_OBJECT is defined in a source file, so its generated meta-object code has to be
// included below, after the class.
TARNWICK_WINDOW_TEST_MAIN(SettingsTest, tarnwick::window::test::ConfigFolder::Writable)

#include "settings_test.moc"
