#include "frm_main.h"
#include "path_settings.h"
#include "window_test.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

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
    void init() { clearSettings(); }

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
        QTest::newRow("blanks at both ends") << "  /a b/c.xml "
                                             << " /export  ";
        QTest::newRow("only blanks") << "   "
                                     << " ";
        QTest::newRow("backslashes") << "C:\\DVD\\collection.xml"
                                     << "\\\\server\\share\\export\\";
        QTest::newRow("leading @") << "@collection.xml"
                                   << "@@export";
        QTest::newRow("@ that reads like a stored type") << "@Variant(AAAACgAAAAA=)"
                                                         << "@ByteArray(export)";
        QTest::newRow("@Invalid()") << "@Invalid()"
                                    << "@";
        QTest::newRow("quotes") << "\"/quoted path\".xml"
                                << "it's \"here\"";
        QTest::newRow("INI syntax") << "a=b; c, d # e"
                                    << "[Settings]";
        QTest::newRow("non-ASCII") << "/home/jürgen/Sammlung ü€.xml"
                                   << "/日本/エクスポート/";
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
        frmMain second;
        QCOMPARE(second.textProfilerXML->text(), profilerXml);
        QCOMPARE(second.textExportFolder->text(), exportFolder);
    }

    void eachValueIsReadByItself()
    {
        storeSetting(QStringLiteral("Settings/ExportFolder"), QStringLiteral("/only/export/"));
        frmMain window;
        QCOMPARE(window.textProfilerXML->text(), QString());
        QCOMPARE(window.textExportFolder->text(), QStringLiteral("/only/export/"));
    }

    void closingStraightAfterStartKeepsTheStoredPaths()
    {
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
};

TARNWICK_WINDOW_TEST_MAIN(SettingsTest, tarnwick::window::test::ConfigFolder::Writable)

#include "settings_test.moc"
