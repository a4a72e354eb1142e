/*
 * Runs the main window where its settings can be neither read nor written, and checks that closing
 * reports the reason in a single message with only an OK button and still closes and unloads the
 * window.
 */
#include "tests/window/window_test.h"
#include "window/frm_main.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>

using tarnwick::MessageButtons;
using tarnwick::window::frmMain;
using tarnwick::window::test::expectedSettingsFile;
using tarnwick::window::test::MessageLog;

// The configuration folder lies below a regular file, so no settings can be written at all.
class UnwritableSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void closeSaysWhyAndClosesAnyway()
    {
        MessageLog log;
        frmMain window;
        // Reading from the impossible path must leave the box empty without a message, as the
        // count of one below includes the start.
        QCOMPARE(window.textProfilerXML->text(), QString());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.textProfilerXML->setText(QStringLiteral("/c.xml"));

        QVERIFY(window.close());
        QVERIFY(!window.isVisible());
        QVERIFY(window.isUnloaded());

        QCOMPARE(log.shown.size(), 1);
        const auto& message = log.shown.front();
        QCOMPARE(message.buttons, MessageButtons::Ok);
        QVERIFY2(message.prompt.contains(QDir::toNativeSeparators(expectedSettingsFile())),
                 qPrintable(message.prompt));
        // This is the system's English text for ENOTDIR, the error for a path that runs through a
        // regular file.
        QVERIFY2(message.prompt.contains(QStringLiteral("Not a directory")), qPrintable(message.prompt));
    }
};

TARNWICK_WINDOW_TEST_MAIN(UnwritableSettingsTest, tarnwick::window::test::ConfigFolder::BlockedByFile)

#include "unwritable_settings_test.moc"
