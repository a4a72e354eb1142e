/*
 * Closes the program's window while its settings file cannot be written and checks where the
 * reason is told. An ordinary close gives one message with an Ok button, which the MessageLog
 * answers; a close for the end of the session writes to standard error, which the test diverts
 * into a temporary file. Either way the window must end hidden and unloaded.
 */
#include "tests/window/window_test.h"
#include "window/frm_main.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryFile>
#include <QTest>
#include <cstdio>
#include <unistd.h>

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
        // Declared before the window, so destroyed after it: a message during the window's
        // destruction would still be answered here.
        MessageLog log;
        frmMain window;
        QCOMPARE(window.textProfilerXML->text(), QString());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.textProfilerXML->setText(QStringLiteral("/c.xml"));

        QVERIFY(window.close());
        QVERIFY(!window.isVisible());
        QVERIFY(window.isUnloaded());

        // A wrong count returns from the test here, before front() could read an empty list.
        QCOMPARE(log.shown.size(), 1);
        const auto& message = log.shown.front();
        QCOMPARE(message.buttons, MessageButtons::Ok);
        QVERIFY2(message.prompt.contains(QDir::toNativeSeparators(expectedSettingsFile())),
                 qPrintable(message.prompt));
        QVERIFY2(message.prompt.contains(QStringLiteral("Not a directory")), qPrintable(message.prompt));
    }

    // A logout, SIGTERM or SIGHUP closes the window without waiting for anyone: the notice goes to
    // standard error instead of a box, also one that is on screen when the request comes.
    void aStopRequestDoesNotWaitForTheNotice_data()
    {
        QTest::addColumn<bool>("whileShown");
        QTest::newRow("stop request first") << false;
        QTest::newRow("while the notice of a close is shown") << true;
    }

    void aStopRequestDoesNotWaitForTheNotice()
    {
        QFETCH(bool, whileShown);
        MessageLog log;
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTemporaryFile errors;
        QVERIFY(errors.open());
        // Text buffered earlier goes to the real standard error, so that it cannot land in the
        // file.
        std::fflush(stderr);
        const int savedStderr = ::dup(STDERR_FILENO);
        ::dup2(errors.handle(), STDERR_FILENO);
        // No check stands between the two dup2 calls: a failing one would return and leave
        // standard error diverted.
        if (whileShown) {
            log.whileShown = [&](const auto&) { window.closeForSessionEnd(); };
            window.close();
        } else {
            window.closeForSessionEnd();
        }
        std::fflush(stderr);
        ::dup2(savedStderr, STDERR_FILENO);
        ::close(savedStderr);

        QVERIFY(!window.isVisible());
        QVERIFY(window.isUnloaded());
        QCOMPARE(log.shown.size(), whileShown ? 1 : 0);
        // The duplicated descriptor shares the file's position, which now stands behind the
        // written text.
        errors.seek(0);
        const auto written = QString::fromUtf8(errors.readAll());
        QVERIFY2(written.startsWith(QStringLiteral("Tarnwick: Could not save the paths to \"%1\": ")
                                        .arg(QDir::toNativeSeparators(expectedSettingsFile()))),
                 qPrintable(written));
        QVERIFY2(written.contains(QStringLiteral("Not a directory")), qPrintable(written));
    }
};

TARNWICK_WINDOW_TEST_MAIN(UnwritableSettingsTest, tarnwick::window::test::ConfigFolder::BlockedByFile)

#include "unwritable_settings_test.moc"
