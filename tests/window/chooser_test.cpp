/*
 * Tests how the main window picks a start folder for its two file choosers and what a pick or a
 * cancel does to the text boxes. The first test calls the folder rule directly with a table of
 * texts; the others show a real window, open a dialog through its button with withFileDialogOf,
 * and act on that dialog inside a callback. Each test builds its files in its own temporary folder
 * and then compares the boxes with the paths it made. The last test does this from a timer while a
 * run is in progress.
 */
#include "tests/support/temp_folder.h"
#include "tests/window/window_test.h"
#include "window/frm_main.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

using tarnwick::test::TempFolder;
using tarnwick::test::writeFile;
using tarnwick::window::frmMain;
using tarnwick::window::test::clearSettings;
using tarnwick::window::test::withFileDialogOf;
using tarnwick::window::test::MessageLog;

namespace {

QString qPath(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

// The fallback the tests expect when a text leads to no folder. writableLocation can name a folder
// that was never created, so its existence is checked before the home folder is chosen instead.
QString documentsOrHome()
{
    const auto documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

// Puts `path` into the dialog's file name box and clicks its Open button, as a person who pastes a
// path would (typed key by key, the box's own completion list could take the Enter).
void typeAndAccept(QFileDialog* dialog, const QString& path)
{
    // These object names belong to the widgets of Qt's own dialog. A native platform dialog has no
    // such children, and the check below would then fail.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // A failed QVERIFY returns from this helper only; the calling test goes on to its own
    // comparisons.
    QVERIFY(name != nullptr);
    name->setFocus();
    name->setText(path);
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QVERIFY(buttons != nullptr);
    auto* open = buttons->button(QDialogButtonBox::Open);
    // A click on a disabled button does nothing, so the dialog would stay open with no pick made.
    QVERIFY(open != nullptr && open->isEnabled());
    QTest::mouseClick(open, Qt::LeftButton);
}

} // namespace

// Qt Test runs the private slots as tests, except init. The class is declared in a .cpp file, so
// its generated meta-object code has to be included at the end of this file.
class ChooserTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function, so settings stored by one test do not fill
    // the boxes of the next.
    void init() { clearSettings(); }

    void startFolder()
    {
        const TempFolder root;
        writeFile(root.path() / "collection.xml", "<Collection/>");
        const auto folder = qPath(root.path());
        // A missing path counts through its direct parent only: folder/missing.xml gives folder,
        // but folder/missing/deeper gives the fallback, because folder/missing does not exist
        // either. A line break at the end is ignored, while one inside the path stays part of it
        // and so names no existing folder.
        const struct
        {
            const char* what;
            QString text;
            QString expected;
        } cases[] = {
            {"a folder", folder, folder},
            {"a folder with its separator", folder + "/", folder},
            {"a file: its folder", folder + "/collection.xml", folder},
            {"a missing file in a folder", folder + "/missing.xml", folder},
            {"a file URL", "file://" + folder + "/collection.xml", folder},
            {"a missing folder's missing child", folder + "/missing/deeper", documentsOrHome()},
            {"nothing", "", documentsOrHome()},
            {"a relative name: the working folder, as a run takes it", "collection.xml", QDir::currentPath()},
            {"a line break after the path, as a paste gives", folder + "/collection.xml\n", folder},
            {"a line break inside", folder + "\n/collection.xml", documentsOrHome()},
        };
        for (const auto& c : cases)
            QVERIFY2(frmMain::startFolderFor(c.text) == c.expected,
                     qPrintable(QStringLiteral("%1: %2").arg(c.what, frmMain::startFolderFor(c.text))));
        QCOMPARE(frmMain::startFolderFor(QStringLiteral("~")), QDir::homePath());
    }

    // The collection dialog opens in the box's folder with its file chosen, offers XML files first and
    // all files second; a pick replaces the text with the path, Cancel keeps it.
    void collectionFile()
    {
        const TempFolder root;
        writeFile(root.path() / "collection.xml", "<Collection/>");
        // The dialog accepts existing files only, so the file picked later must be on disk.
        writeFile(root.path() / "other.xml", "<Collection/>");
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto typed = qPath(root.path() / "collection.xml");
        window.textProfilerXML->setText(typed);

        withFileDialogOf(window.cbChooseProfilerXML, [&](QFileDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Choose the collection file"));
            QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
            QCOMPARE(dialog->directory().absolutePath(), qPath(root.path()));
            QCOMPARE(dialog->nameFilters(),
                     (QStringList{QStringLiteral("XML files (*.xml)"), QStringLiteral("All files (*)")}));
            QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("XML files (*.xml)"));
            QCOMPARE(dialog->selectedFiles(), QStringList{typed});
            dialog->reject();
        });
        QCOMPARE(window.textProfilerXML->text(), typed);

        withFileDialogOf(window.cbChooseProfilerXML,
                     [&](QFileDialog* dialog) { typeAndAccept(dialog, qPath(root.path() / "other.xml")); });
        QCOMPARE(window.textProfilerXML->text(), qPath(root.path() / "other.xml"));
        // focusWidget() gives the child that has the focus within this window, even if the window
        // itself is not active.
        QCOMPARE(window.focusWidget(), window.textProfilerXML);
        // A pick for one box must not reach the other.
        QCOMPARE(window.textExportFolder->text(), QString());
    }

    void exportFolder()
    {
        const TempFolder root;
        std::filesystem::create_directories(root.path() / "export" / "inner");
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The trailing slash makes the text differ from the folder the dialog reports, so the
        // comparison after Escape also shows that the text was not rewritten in a tidied form.
        const auto typed = qPath(root.path() / "export") + "/";
        window.textExportFolder->setText(typed);

        withFileDialogOf(window.cbChooseExportFolder, [&](QFileDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Choose the export folder"));
            QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
            QVERIFY(dialog->testOption(QFileDialog::ShowDirsOnly));
            QCOMPARE(dialog->directory().absolutePath(), qPath(root.path() / "export"));
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QCOMPARE(window.textExportFolder->text(), typed);

        withFileDialogOf(window.cbChooseExportFolder, [&](QFileDialog* dialog) {
            typeAndAccept(dialog, qPath(root.path() / "export" / "inner"));
        });
        QCOMPARE(window.textExportFolder->text(), qPath(root.path() / "export" / "inner"));
        QCOMPARE(window.textProfilerXML->text(), QString());
    }

    // A box with nothing usable opens the dialog in the documents folder; Cancel leaves the text.
    void nothingUsableOpensTheDocumentsFolder()
    {
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.textProfilerXML->setText(QStringLiteral("/nonexistent-tarnwick-folder/deeper/c.xml"));
        withFileDialogOf(window.cbChooseProfilerXML, [&](QFileDialog* dialog) {
            // absolutePath() on both sides compares the two folders in the same form.
            QCOMPARE(dialog->directory().absolutePath(), QDir(documentsOrHome()).absolutePath());
            dialog->reject();
        });
        QCOMPARE(window.textProfilerXML->text(), QStringLiteral("/nonexistent-tarnwick-folder/deeper/c.xml"));
    }

    // During a run the choosers act as the boxes do: nothing is disabled, and a pick is for the box
    // that the next run reads.
    void aChooserWorksDuringARun()
    {
        const TempFolder root;
        std::filesystem::create_directories(root.path() / "export");
        std::filesystem::create_directories(root.path() / "later");
        std::string collection = "<Collection>";
        for (int i = 0; i < 3; ++i)
            collection += "<DVD><Title>T" + std::to_string(i) + "</Title><Discs/></DVD>";
        writeFile(root.path() / "collection.xml", collection + "</Collection>");
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.textProfilerXML->setText(qPath(root.path() / "collection.xml"));
        window.textExportFolder->setText(qPath(root.path() / "export"));
        MessageLog log;
        bool enabledDuringTheRun = false;
        // At the run's first event point, a chooser is used.
        bool used = false;
        QTimer probe;
        // A zero interval fires whenever the event loop is processed, so the probe gets its turn
        // as soon as the run lets events through.
        probe.setInterval(0);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (used || !window.runInProgress())
                return;
            // Set before the dialog opens, so that a timeout delivered while it is open cannot
            // open a second one.
            used = true;
            enabledDuringTheRun = window.cbChooseExportFolder->isEnabled();
            withFileDialogOf(window.cbChooseExportFolder,
                         [&](QFileDialog* dialog) { typeAndAccept(dialog, qPath(root.path() / "later")); });
        });
        probe.start();
        // The run takes place inside this click: the probe is stopped right after it, and the
        // checks below expect the run to have finished.
        QTest::mouseClick(window.cbStart, Qt::LeftButton);
        probe.stop();
        // Without this, a run that never processed events would leave the chooser untried.
        QVERIFY(used);
        QVERIFY(enabledDuringTheRun);
        // The run began with "export" in the box; finding "later" afterwards shows that the run
        // did not put its own folder back.
        QCOMPARE(window.textExportFolder->text(), qPath(root.path() / "later"));
        QVERIFY(log.prompts().contains(QStringLiteral("Finished!")));
    }
};

TARNWICK_WINDOW_TEST_MAIN(ChooserTest, tarnwick::window::test::ConfigFolder::Writable)

#include "chooser_test.moc"
