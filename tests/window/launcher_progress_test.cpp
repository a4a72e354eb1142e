// The launcher progress that docks read, on a session bus of the test's own (dbus-run-session): the
// real window's run sends its progress, a failure asks for attention, the end clears it; without a
// bus nothing is sent.

#include "tests/support/temp_folder.h"
#include "tests/window/window_test.h"
#include "window/frm_main.h"
#include "window/launcher_progress.h"

#include <QDBusConnection>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVariantMap>

using tarnwick::test::TempFolder;
using tarnwick::test::writeFile;
using tarnwick::window::frmMain;
using tarnwick::window::LauncherProgress;
using tarnwick::window::test::clearSettings;
using tarnwick::window::test::MessageLog;

// Keeps every launcher update that the bus carries.
class LauncherUpdates : public QObject
{
    Q_OBJECT

public:
    struct Update
    {
        QString application;
        // A fraction of the run, from 0 to 1.
        double progress;
        bool visible;
        bool urgent;
    };
    QList<Update> updates;

public slots:
    void update(const QString& application, const QVariantMap& properties)
    {
        // A property that the update leaves out reads as 0 or false, so an update that does not
        // mention "urgent" counts as not urgent.
        updates.push_back({application, properties.value(QStringLiteral("progress")).toDouble(),
                           properties.value(QStringLiteral("progress-visible")).toBool(),
                           properties.value(QStringLiteral("urgent")).toBool()});
    }
};

// Qt Test runs the slots in the order they are declared, and all of them share one listener.
// withoutABusNothingIsSent comes last and relies on that: it first waits for what the others sent.
class LauncherProgressTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "the test runs on a session bus of its own");
        // The empty service name accepts the signal from any sender. The signature in SLOT must
        // match the slot's, or connect returns false and no test is run.
        QVERIFY(QDBusConnection::sessionBus().connect(
            QString(), LauncherProgress::objectPath(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
            QStringLiteral("Update"), &seen, SLOT(update(QString, QVariantMap))));
    }

    void init()
    {
        clearSettings();
        seen.updates.clear();
    }

    void aRunShowsItsProgressAndTheEndClearsIt()
    {
        const TempFolder root;
        std::string collection = "<Collection>";
        // 400 titles are four for each hundredth, so one update for every title would go over the
        // limit of 101 checked below.
        for (int i = 0; i < 400; ++i)
            collection += "<DVD><Title>T" + std::to_string(i) + "</Title><Discs/></DVD>";
        writeFile(root.path() / "collection.xml", collection + "</Collection>");
        std::filesystem::create_directories(root.path() / "export");
        frmMain window;
        window.textProfilerXML->setText(QString::fromStdString((root.path() / "collection.xml").string()));
        window.textExportFolder->setText(QString::fromStdString((root.path() / "export").string()));
        MessageLog log;
        // qWait keeps the event loop running, so updates from the bus are received while the
        // message is open.
        log.whileShown = [](const auto&) { QTest::qWait(300); };
        QTest::mouseClick(window.cbStart, Qt::LeftButton);
        // Signals arrive some time after they are sent, so this waits for the one that hides the
        // progress, the last of the run.
        QTRY_VERIFY(!seen.updates.isEmpty() && !seen.updates.back().visible);

        QCOMPARE(log.prompts(), QStringList{QStringLiteral("Finished!")});
        // Taken off the list, so that the loop below sees only updates with the progress showing.
        const auto last = seen.updates.takeLast();
        QCOMPARE(last.application, QStringLiteral("application://org.tarnwick.Tarnwick.desktop"));
        // One update a hundredth at most, rising to the whole.
        QVERIFY2(seen.updates.size() >= 50 && seen.updates.size() <= 101,
                 qPrintable(QString::number(seen.updates.size())));
        // Below any fraction, so a first update of 0 counts as a rise too.
        double before = -1;
        for (const auto& update : seen.updates) {
            QVERIFY(update.visible);
            QVERIFY(!update.urgent);
            QVERIFY(update.progress > before);
            before = update.progress;
        }
        QCOMPARE(before, 1.0);
    }

    void aFailureAsksForAttentionWhileItsMessageIsOpen()
    {
        const TempFolder root;
        // The second title has more discs than a disc number can count: the run fails there.
        std::string discs;
        // Both ends are included, which makes 32768 discs, one more than 32767.
        for (int disc = 0; disc <= 32767; ++disc)
            discs += "<Disc/>";
        writeFile(root.path() / "collection.xml",
                  "<Collection><DVD><Title>A</Title><Discs/></DVD><DVD><Title>Many"
                  "</Title><Discs>" +
                      discs + "</Discs></DVD></Collection>");
        std::filesystem::create_directories(root.path() / "export");
        frmMain window;
        window.textProfilerXML->setText(QString::fromStdString((root.path() / "collection.xml").string()));
        window.textExportFolder->setText(QString::fromStdString((root.path() / "export").string()));
        MessageLog log;
        // Noted in the lambda and checked after the run; it stays false if no message opens or no
        // update has come by then.
        bool urgentWhileOpen = false;
        log.whileShown = [&](const auto&) {
            QTest::qWait(300);
            urgentWhileOpen =
                !seen.updates.isEmpty() && seen.updates.back().urgent && seen.updates.back().visible;
        };
        QTest::mouseClick(window.cbStart, Qt::LeftButton);
        QCOMPARE(log.shown.size(), 1);
        QVERIFY2(log.prompts().front().startsWith(QStringLiteral("The title \"Many\" has more than")),
                 qPrintable(log.prompts().front()));
        QVERIFY(urgentWhileOpen);
        // The check before has shown that there is an update, so back() is valid. The clearing one
        // may still be on its way.
        QTRY_VERIFY(!seen.updates.back().visible && !seen.updates.back().urgent);
    }

    void withoutABusNothingIsSent()
    {
        // What the earlier tests sent has arrived.
        QTest::qWait(300);
        seen.updates.clear();
        // The name "absent" keeps this connection apart from the session bus, on which the
        // listener stays connected and would see a stray update.
        LauncherProgress progress(QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/tarnwick-bus"), QStringLiteral("absent")));
        QVERIFY(!progress.active());
        progress.show(1, 2);
        progress.showFailure();
        progress.clear();
        // Time for a wrongly sent update to arrive; without it the count could be 0 merely because
        // it was taken too early.
        QTest::qWait(200);
        QCOMPARE(seen.updates.size(), 0);
    }

private:
    LauncherUpdates seen;
};

TARNWICK_WINDOW_TEST_MAIN(LauncherProgressTest, tarnwick::window::test::ConfigFolder::Writable)

#include "launcher_progress_test.moc"
