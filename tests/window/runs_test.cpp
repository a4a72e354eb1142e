#include "conversion/text.h"
#include "tests/support/collection_text.h"
#include "tests/support/temp_folder.h"
#include "tests/window/window_test.h"
#include "window/frm_main.h"
#include "window/path_settings.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <map>

using tarnwick::MessageAnswer;
using tarnwick::window::frmMain;
using tarnwick::window::PathSettings;
using tarnwick::window::test::clearSettings;
using tarnwick::window::test::MessageLog;
using namespace tarnwick::test;
namespace text = tarnwick::text;

namespace {

// The real window, with a note of every caption that a run sets and a hook to act right then
// (the next event point of the run handles what the hook posts).
class ObservedWindow : public frmMain
{
public:
    QStringList captions;
    std::map<QString, std::function<void()>> onCaption;

    void SetCaption(const std::string& text) override
    {
        const auto caption = QString::fromStdString(text);
        captions.push_back(caption);
        frmMain::SetCaption(text);
        if (auto action = onCaption.extract(caption))
            action.mapped()();
    }

    void clickLater() { QTimer::singleShot(0, cbStart, &QPushButton::click); }
    void closeLater() { QTimer::singleShot(0, this, &QWidget::close); }
};

// Titles called "T1", "T2", ..., each with one disc whose side A has a 16-character identifier.
std::string numberedTitles(int count)
{
    std::string titles;
    for (int title = 1; title <= count; ++title)
        titles += titleOf("T" + std::to_string(title), discOf(kIdA));
    return titles;
}

QString discIdFilesOf(std::initializer_list<int> titles)
{
    QStringList names;
    for (const int title : titles)
        names.push_back(QStringLiteral("T%1_1A.dvdid.xml").arg(title));
    return names.join(QLatin1Char('\n'));
}

QString listed(const std::filesystem::path& folder)
{
    return QString::fromStdString(listFolder(folder));
}

// The texts that a widget showed each time it was drawn.
class PaintLog : public QObject
{
public:
    explicit PaintLog(QLabel* label) : label_(label) { label->installEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            texts.push_back(label_->text());
        return false;
    }

private:
    QLabel* label_;
};

// Counts the events of one type that reach an object.
class EventCount : public QObject
{
public:
    EventCount(QObject* watched, QEvent::Type type) : type_(type) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == type_)
            ++count;
        return false;
    }

private:
    QEvent::Type type_;
};

// A window whose two boxes point at a collection of three titles and an existing, empty export folder.
struct ThreeTitleRun
{
    TempFolder input;
    TempFolder exportFolder;
    ObservedWindow window;

    ThreeTitleRun()
    {
        writeFile(input.path() / "c.xml", collectionOf(numberedTitles(3)));
        window.textProfilerXML->setText(QString::fromStdString(input.pathOf("c.xml")));
        window.textExportFolder->setText(QString::fromStdString(exportFolder.withSeparator()));
        window.show();
    }
};

} // namespace

class RunsTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { clearSettings(); }

    void endToEndWithTheSampleCollection()
    {
        const auto sample = samplePath("collection-4-titles.xml");
        if (sample.empty()) {
            if (!qEnvironmentVariableIsEmpty("CI"))
                QFAIL("the sample collection-4-titles.xml is missing, and CI is set");
            QSKIP("the sample collection-4-titles.xml is not there");
        }
        TempFolder output;
        const auto exportFolder = output.pathOf("new export");

        MessageLog log;
        log.answers = {MessageAnswer::Yes};
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClicks(window.textProfilerXML, QString::fromStdString(sample.string()));
        QTest::keyClicks(window.textExportFolder, QString::fromStdString(exportFolder));
        QTest::mouseClick(window.cbStart, Qt::LeftButton);

        QCOMPARE(log.prompts(), (QStringList{"Export folder does not exist. Create it?", "Finished!"}));
        QCOMPARE(log.shown[0].detail, QString::fromStdString(text::quoted(exportFolder)));
        QCOMPARE(log.shown[1].detail,
                 QString::fromStdString("4 disc-ID files are in " + text::quoted(exportFolder + "/") +
                                        ": 4 new, 0 updated, 0 already up to date.\n3 titles list no disc "
                                        "and 4 disc sides have no disc identifier: they have no disc-ID "
                                        "file."));
        QCOMPARE(window.textExportFolder->text(), QString::fromStdString(exportFolder + "/"));
        QCOMPARE(window.labelProgress->text(), QStringLiteral("Progress: 4/4"));
        QCOMPARE(listed(exportFolder), QStringLiteral("The Lord of the Rings - The Two Towers_1A.dvdid.xml\n"
                                                      "The Lord of the Rings - The Two Towers_2A.dvdid.xml\n"
                                                      "The Lord of the Rings - The Two Towers_3A.dvdid.xml\n"
                                                      "The Lord of the Rings - The Two Towers_4A.dvdid.xml"));
        const std::map<std::string, std::string> ids{{"1", "3482D756|24A7364D"},
                                                     {"2", "90EAD374|D2D93874"},
                                                     {"3", "42D7ED9D|2C1CAFCF"},
                                                     {"4", "1D7BDFDE|50A80756"}};
        for (const auto& [disc, id] : ids) {
            QCOMPARE(
                readFile(exportFolder + "/The Lord of the Rings - The Two Towers_" + disc + "A.dvdid.xml"),
                "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Disc>\r\n"
                "  <Name>The Lord of the Rings: The Two Towers</Name>\r\n  <ID>" +
                    id + "</ID>\r\n</Disc>\r\n");
        }
    }

    // A click at the outer run's first event point runs a whole second run, closing message and
    // all, before the outer run loads its file.
    void clickDuringARunStartsANestedRun()
    {
        MessageLog log;
        ThreeTitleRun run;
        QStringList captionsAtMessages;
        log.whileShown = [&](const auto&) { captionsAtMessages.push_back(run.window.captions.join(',')); };
        run.window.onCaption["Loading Profiler XML..."] = [&] { run.window.clickLater(); };

        QTest::mouseClick(run.window.cbStart, Qt::LeftButton);

        const QString loading = QStringLiteral("Loading Profiler XML...");
        const QString progress = QStringLiteral("Progress: 1/3,Progress: 2/3,Progress: 3/3");
        QCOMPARE(log.prompts(), (QStringList{"Finished!", "Finished!"}));
        QCOMPARE(captionsAtMessages,
                 (QStringList{loading + ',' + loading + ',' + progress,
                              loading + ',' + loading + ',' + progress + ',' + progress}));
        QCOMPARE(listed(run.exportFolder.path()), discIdFilesOf({1, 2, 3}));
    }

    // Closing at a run's event point: the paths are stored, every run in progress ends there, and
    // nothing more is written or shown.
    void closeDuringARun_data()
    {
        QTest::addColumn<QString>("closeAt");
        QTest::addColumn<bool>("nested");
        QTest::addColumn<QString>("files");

        QTest::newRow("while loading") << "Loading Profiler XML..." << false << "";
        QTest::newRow("after the first title") << "Progress: 1/3" << false << discIdFilesOf({1});
        QTest::newRow("after the last title") << "Progress: 3/3" << false << discIdFilesOf({1, 2, 3});
        QTest::newRow("inside a nested run") << "Progress: 2/3" << true << discIdFilesOf({1, 2});
    }

    void closeDuringARun()
    {
        QFETCH(QString, closeAt);
        QFETCH(bool, nested);

        MessageLog log;
        ThreeTitleRun run;
        if (nested)
            run.window.onCaption["Loading Profiler XML..."] = [&] { run.window.clickLater(); };
        run.window.onCaption[closeAt] = [&] { run.window.closeLater(); };

        QTest::mouseClick(run.window.cbStart, Qt::LeftButton);

        QVERIFY(run.window.isUnloaded());
        QVERIFY(!run.window.isVisible());
        QCOMPARE(log.prompts(), QStringList());
        QTEST(listed(run.exportFolder.path()), "files");
        QCOMPARE(run.window.captions.last(), closeAt);
        QCOMPARE(PathSettings::profilerXml(), run.window.textProfilerXML->text());
        QCOMPARE(PathSettings::exportFolder(), QString::fromStdString(run.exportFolder.withSeparator()));
        QVERIFY(!run.window.ProcessPendingEvents());
    }

    // End and two BackSpaces in the export box while a run goes on: the run keeps writing into the
    // folder it started with; the edited text is for the next run.
    void anEditDuringARunIsForTheNextRun()
    {
        MessageLog log;
        ThreeTitleRun run;
        auto* box = run.window.textExportFolder;
        const auto started = box->text();
        run.window.onCaption["Progress: 1/3"] = [&] {
            QTimer::singleShot(0, box, [box] {
                QTest::keyClick(box, Qt::Key_End);
                QTest::keyClick(box, Qt::Key_Backspace);
                QTest::keyClick(box, Qt::Key_Backspace);
            });
        };

        QTest::mouseClick(run.window.cbStart, Qt::LeftButton);

        QCOMPARE(box->text(), started.chopped(2));
        QCOMPARE(log.prompts(), QStringList{"Finished!"});
        QCOMPARE(listed(run.exportFolder.path()), discIdFilesOf({1, 2, 3}));
        QCOMPARE(log.shown[0].detail,
                 QString::fromStdString("3 disc-ID files are in " + text::quoted(started.toStdString()) +
                                        ": 3 new, 0 updated, 0 already up to date."));
    }

    // The label takes every title's text at once but is drawn at most once a frame (a redraw is a
    // round trip to the display), and the last text of a burst is drawn when its frame is over.
    void progressIsDrawnAtMostOnceAFrame()
    {
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        PaintLog paints(window.labelProgress);
        QElapsedTimer clock;
        clock.start();
        constexpr int kTitles = 3000;
        for (int title = 1; title <= kTitles; ++title) {
            const auto caption = "Progress: " + std::to_string(title) + "/" + std::to_string(kTitles);
            window.SetCaption(caption);
            QCOMPARE(window.labelProgress->text(), QString::fromStdString(caption));
            QVERIFY(window.ProcessPendingEvents());
        }
        const auto frames = clock.elapsed() / 16 + 1;
        const auto drawnDuringTheBurst = paints.texts.size();
        QTRY_COMPARE(paints.texts.value(paints.texts.size() - 1), QStringLiteral("Progress: 3000/3000"));
        QVERIFY2(drawnDuringTheBurst <= frames + 1,
                 qPrintable(QStringLiteral("%1 draws in %2 frames").arg(drawnDuringTheBurst).arg(frames)));
        // It moves: a burst that lasts several frames is drawn more than once on the way.
        if (frames >= 4)
            QVERIFY2(drawnDuringTheBurst >= 2, qPrintable(QString::number(drawnDuringTheBurst)));
    }

    // A new progress text after every title asks the window for no new layout: the window places its
    // controls itself, for the widest progress text, and each such request would be an event posted
    // and an event pass woken for nothing.
    void aNewProgressTextAsksForNoNewLayout()
    {
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        EventCount layoutRequests(&window, QEvent::LayoutRequest);
        const auto placed = window.labelProgress->geometry();
        for (const auto* caption : {"Loading Profiler XML...", "Progress: 1/100000", "Progress: 99999/100000",
                                    "Progress: 100000/100000"}) {
            window.SetCaption(caption);
            QCoreApplication::processEvents();
        }
        QCOMPARE(layoutRequests.count, 0);
        QCOMPARE(window.labelProgress->geometry(), placed);
        QCOMPARE(window.labelProgress->text(), QStringLiteral("Progress: 100000/100000"));
    }

    // A logout while the create question is open: the close wins, no folder is made.
    void closeWhileTheCreateQuestionIsOpen()
    {
        MessageLog log;
        ThreeTitleRun run;
        const auto missing = run.exportFolder.pathOf("missing");
        run.window.textExportFolder->setText(QString::fromStdString(missing));
        log.answers = {MessageAnswer::Yes};
        log.whileShown = [&](const auto&) { run.window.close(); };

        QTest::mouseClick(run.window.cbStart, Qt::LeftButton);

        QCOMPARE(log.prompts(), QStringList{"Export folder does not exist. Create it?"});
        QVERIFY(!std::filesystem::exists(missing));
        QCOMPARE(PathSettings::exportFolder(), QString::fromStdString(missing));
    }

    // A run that fails says why; the window stays and the next click runs again.
    void failureIsShownAndTheWindowGoesOn()
    {
        MessageLog log;
        ThreeTitleRun run;
        const auto blocker = run.exportFolder.pathOf("a file");
        writeFile(blocker, "");
        const auto blocked = blocker + "/export";
        run.window.textExportFolder->setText(QString::fromStdString(blocked));
        log.answers = {MessageAnswer::Yes, MessageAnswer::Yes};

        QTest::mouseClick(run.window.cbStart, Qt::LeftButton);
        QTest::mouseClick(run.window.cbStart, Qt::LeftButton);

        QCOMPARE(log.shown.size(), 4);
        QCOMPARE(log.shown[0].prompt, QStringLiteral("Export folder does not exist. Create it?"));
        QVERIFY2(log.shown[1].prompt.contains(QString::fromStdString(text::quoted(blocker))),
                 qPrintable(log.shown[1].prompt));
        QCOMPARE(log.shown[2].prompt, log.shown[0].prompt);
        QCOMPARE(log.shown[3].prompt, log.shown[1].prompt);
        QVERIFY(run.window.isVisible());
        QVERIFY(!run.window.isUnloaded());
    }
};

TARNWICK_WINDOW_TEST_MAIN(RunsTest, tarnwick::window::test::ConfigFolder::Writable)

#include "runs_test.moc"
