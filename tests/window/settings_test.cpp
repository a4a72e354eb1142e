/*
 * Checks that the two paths in the main window's boxes travel through the settings file from one
 * window to the next, and that a file which cannot be used as settings is kept or left alone and
 * reported. A typical case first puts the file into a known state, through storeSetting or as raw
 * bytes. It then runs a frmMain through show, edit and close in an inner block, and afterwards
 * compares the file, the values from PathSettings and the messages that MessageLog caught. The
 * cases share one settings file, so init empties it before each case and each data row.
 */
#include "tests/window/window_test.h"
#include "window/frm_main.h"
#include "window/path_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using tarnwick::window::frmMain;
using tarnwick::window::PathSettings;
using tarnwick::window::test::clearSettings;
using tarnwick::window::test::expectedSettingsFile;
using tarnwick::window::test::MessageLog;
using tarnwick::window::test::storeSetting;

class SettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A pipe or a folder that a case left would keep the cleaning itself from reading the file.
        QDir().rmdir(expectedSettingsFile());
        QFile::remove(expectedSettingsFile());
        // QSettings keeps parsed files cached within the process, so clearing through it also
        // drops values that an earlier case left in memory.
        clearSettings();
    }

    void storeIsTheUsersOwnSettingsFile()
    {
        QCOMPARE(QDir::fromNativeSeparators(PathSettings::location()), expectedSettingsFile());
        QVERIFY(!expectedSettingsFile().startsWith(QDir::homePath() + QStringLiteral("/.config")));
    }

    // What one window stores at its close, the next one shows, character for character.
    void pathsComeBackAtTheNextStart_data()
    {
        QTest::addColumn<QString>("profilerXml");
        QTest::addColumn<QString>("exportFolder");

        QTest::newRow("plain") << "/home/ann/collection.xml"
                               << "/home/ann/export/";
        QTest::newRow("empty") << ""
                               << "";
        // An INI reader drops blanks around a bare value, so these survive only if the value is
        // stored quoted or escaped.
        QTest::newRow("blanks at both ends") << "  /a b/c.xml "
                                             << " /export  ";
        QTest::newRow("only blanks") << "   "
                                     << " ";
        QTest::newRow("backslashes") << "C:\\DVD\\collection.xml"
                                     << "\\\\server\\share\\export\\";
        // QSettings marks typed values with a leading @ and stores a plain text that starts with
        // one behind a second: @collection.xml becomes @@collection.xml, and reading takes one off
        // again.
        QTest::newRow("leading @") << "@collection.xml"
                                   << "@@export";
        QTest::newRow("@ that reads like a stored type") << "@Variant(AAAACgAAAAA=)"
                                                         << "@ByteArray(export)";
        // QSettings writes an invalid QVariant as @Invalid(), so without the extra @ this text
        // would come back empty.
        QTest::newRow("@Invalid()") << "@Invalid()"
                                    << "@";
        QTest::newRow("quotes") << "\"/quoted path\".xml"
                                << "it's \"here\"";
        // Unquoted, a comma would split the value into a list and a semicolon would start a
        // comment.
        QTest::newRow("INI syntax") << "a=b; c, d # e"
                                    << "[Settings]";
        QTest::newRow("non-ASCII") << "/home/jürgen/Sammlung ü€.xml"
                                   << "/日本/エクスポート/";
        // QSettings uses percent escapes in keys but not in values, so %20 must not turn into a
        // blank.
        QTest::newRow("percent and tab") << "%20%U\t%"
                                         << "%%";
    }

    void pathsComeBackAtTheNextStart()
    {
        QFETCH(QString, profilerXml);
        QFETCH(QString, exportFolder);
        {
            frmMain first;
            first.show();
            first.textProfilerXML->setText(profilerXml);
            first.textExportFolder->setText(exportFolder);
            QVERIFY(first.close());
        }
        // The first window is already destroyed, so these texts can only come from the store. The
        // second is never shown: its boxes must be filled by the end of construction.
        frmMain second;
        QCOMPARE(second.textProfilerXML->text(), profilerXml);
        QCOMPARE(second.textExportFolder->text(), exportFolder);
    }

    void eachValueIsReadByItself()
    {
        storeSetting(QStringLiteral("Settings/ExportFolder"), QStringLiteral("/only/export/"));
        frmMain window;
        // A null QString compares equal to an empty one, so this asks only for an empty box.
        QCOMPARE(window.textProfilerXML->text(), QString());
        QCOMPARE(window.textExportFolder->text(), QStringLiteral("/only/export/"));
    }

    void closingStraightAfterStartKeepsTheStoredPaths()
    {
        // Both values need care in the file, a blank before an @ and a backslash at the end, so a
        // close that rewrote them carelessly would show here.
        storeSetting(QStringLiteral("Settings/ProfilerXML"), QStringLiteral(" @c.xml"));
        storeSetting(QStringLiteral("Settings/ExportFolder"), QStringLiteral("e\\"));
        {
            frmMain window;
            window.show();
            QVERIFY(window.close());
        }
        QCOMPARE(PathSettings::profilerXml(), QStringLiteral(" @c.xml"));
        QCOMPARE(PathSettings::exportFolder(), QStringLiteral("e\\"));
    }

    // Emptying a box and closing stores the empty text, which reads back as an empty box.
    void anEmptiedBoxIsStoredEmpty()
    {
        // An old value makes the empty box a change that has to be written, rather than the state
        // of a fresh store.
        storeSetting(QStringLiteral("Settings/ProfilerXML"), QStringLiteral("/old.xml"));
        {
            MessageLog log;
            frmMain window;
            window.show();
            window.textProfilerXML->clear();
            QVERIFY(window.close());
            QCOMPARE(log.prompts(), QStringList());
        }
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
        QTest::newRow("damaged line")
            << QByteArray("[Settings]\nProfilerXML=/old.xml\n[broken\nExportFolder=/e/\n")
            << QStringLiteral("it holds lines that are no settings");
        QByteArray noise;
        // The low byte starts at 13 and moves on by 239 modulo 256 (13, 252, 235, ...). As 239 is
        // odd, 256 rounds give every byte value once, so 600 bytes hold each at least twice, zero
        // included, and are the same on each run.
        for (int i = 0; i < 600; ++i)
            noise += static_cast<char>((i * 7919 + 13) % 256);
        QTest::newRow("random bytes") << noise << QStringLiteral("it holds bytes that are no text");
        // The escape \xE9 ends before the l, which is no hex digit, and gives one byte, é in
        // Latin-1. In UTF-8 it would have to be followed by continuation bytes. The lines are
        // well-formed otherwise, so only the encoding is at fault.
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
            // New texts in both boxes force the close to write; with unchanged ones the file would
            // stay as it is.
            window.textProfilerXML->setText(QStringLiteral("/new.xml"));
            window.textExportFolder->setText(QStringLiteral("/new/"));
            QVERIFY(window.close());
        }
        const auto copy = expectedSettingsFile() + QStringLiteral(".unreadable");
        // Comparing the whole list also proves that no second message came. The three-argument
        // arg() replaces all places in one pass, so a percent sign in a path is not taken for a
        // place.
        QCOMPARE(log.prompts(),
                 QStringList{QStringLiteral("The settings file \"%1\" could not be read (%2). It was "
                                            "kept as \"%3\", and the paths were stored in a new "
                                            "settings file.")
                                 .arg(QDir::toNativeSeparators(expectedSettingsFile()), reason,
                                      QDir::toNativeSeparators(copy))});
        QCOMPARE(fileBytes(copy), content);
        // The new file holds just the two keys in sorted order, with nothing carried over from the
        // old content.
        QCOMPARE(fileBytes(expectedSettingsFile()),
                 QByteArray("[Settings]\nExportFolder=/new/\nProfilerXML=/new.xml\n"));
        QCOMPARE(PathSettings::profilerXml(), QStringLiteral("/new.xml"));
        QCOMPARE(PathSettings::exportFolder(), QStringLiteral("/new/"));

        // A second one goes beside the first copy, which stays.
        writeSettingsFile(content);
        // Called without a window, store returns the message text itself. The name ending in
        // .unreadable is taken by now, so this copy must end in .unreadable-2.
        QVERIFY(PathSettings::store(QStringLiteral("/x.xml"), QStringLiteral("/x/"))
                    .contains(QDir::toNativeSeparators(copy + QStringLiteral("-2"))));
        QCOMPARE(fileBytes(copy), content);
        QCOMPARE(fileBytes(copy + QStringLiteral("-2")), content);
        // init does not remove the copies. One left here would push the next row's copy to another
        // name and break the later check that no copy exists.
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
        QTest::newRow("damaged line")
            << QByteArray("[Settings]\nProfilerXML=/c.xml\nExportFolder=/e/\n[broken\n");
    }

    void pathsThatAreUnchangedLeaveTheFileAsItIs()
    {
        QFETCH(QByteArray, content);
        writeSettingsFile(content);
        MessageLog log;
        {
            // No box is edited here, which is the whole difference from the case above that gets a
            // copy and a message.
            frmMain window;
            window.show();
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
        // mkfifo fails if anything already has the name.
        QFile::remove(expectedSettingsFile());
        // Opening a pipe to read waits until a writer opens it, which never happens here. The
        // alarm is set before the window is built because the constructor already looks at the
        // settings; its signal ends the process by default.
        QVERIFY(::mkfifo(QFile::encodeName(expectedSettingsFile()).constData(), 0600) == 0);
        ::alarm(60);
        MessageLog log;
        {
            frmMain window;
            QCOMPARE(window.textProfilerXML->text(), QString());
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // The changed path makes the close try to store, and so reach the pipe a second time.
            window.textProfilerXML->setText(QStringLiteral("/c.xml"));
            QVERIFY(window.close());
        }
        ::alarm(0);
        QCOMPARE(log.prompts(),
                 QStringList{QStringLiteral("Could not save the paths to \"%1\": it is a named pipe, "
                                            "not a regular file")
                                 .arg(QDir::toNativeSeparators(expectedSettingsFile()))});
        // isFile is false for a pipe but would be true for a regular file put in its place.
        QVERIFY(QFileInfo(expectedSettingsFile()).isFile() == false);
        QFile::remove(expectedSettingsFile());
    }

private:
    static void writeSettingsFile(const QByteArray& content)
    {
        // Writes the bytes past QSettings, so nothing is escaped or re-encoded. The file is
        // flushed and closed on return, before a window reads it.
        QFile file(expectedSettingsFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(content), content.size());
    }

    static QByteArray fileBytes(const QString& path)
    {
        QFile file(path);
        // The marker keeps a file that cannot be opened apart from an empty one in a failed
        // comparison.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};

TARNWICK_WINDOW_TEST_MAIN(SettingsTest, tarnwick::window::test::ConfigFolder::Writable)

#include "settings_test.moc"
