#include "tests/support/temp_folder.h"
#include "tests/window/window_test.h"
#include "window/frm_main.h"
#include "window/path_box.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <filesystem>

using tarnwick::MessageAnswer;
using tarnwick::window::frmMain;
using tarnwick::window::test::clearSettings;
using tarnwick::window::test::MessageLog;
using namespace tarnwick::test;

namespace {

QString qPath(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

// Drops `urls` (or, when empty, the plain text) on the box as a file manager would; returns
// whether the box took the drop.
bool drop(QLineEdit* box, const QList<QUrl>& urls, const QString& plainText = {})
{
    QMimeData data;
    if (!urls.isEmpty())
        data.setUrls(urls);
    if (!plainText.isEmpty())
        data.setText(plainText);
    const QPointF where(5, 5);
    QDragEnterEvent enter(where.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &dropped);
    return dropped.isAccepted();
}

// Pastes all but the last character of `prefix` into the box and types the last one.
void typeInto(QLineEdit* box, const QString& prefix)
{
    box->setFocus();
    box->clear();
    box->insert(prefix.chopped(1));
    QTest::keyClicks(box, prefix.right(1));
}

// What the box's completer offers for the text typed, in alphabetical order.
QStringList completionsOf(QLineEdit* box, const QString& prefix)
{
    auto* completer = box->completer();
    completer->setCompletionPrefix(prefix);
    QStringList found;
    for (int row = 0; completer->setCurrentRow(row); ++row)
        found.push_back(completer->currentCompletion());
    found.sort();
    return found;
}

} // namespace

class PathBoxTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { clearSettings(); }

    // A dropped file sets the collection box, a dropped folder the export box; the wrong kind, a
    // remote URL or several URLs leave the box as it was.
    void dropsSetThePath_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("taken");

        QTest::newRow("file on the collection box") << "textProfilerXML"
                                                    << "file" << true;
        QTest::newRow("folder on the export box") << "textExportFolder"
                                                  << "folder" << true;
        QTest::newRow("folder on the collection box") << "textProfilerXML"
                                                      << "folder" << false;
        QTest::newRow("file on the export box") << "textExportFolder"
                                                << "file" << false;
        QTest::newRow("remote URL") << "textExportFolder"
                                    << "remote" << false;
        QTest::newRow("two files") << "textProfilerXML"
                                   << "two" << false;
    }

    void dropsSetThePath()
    {
        QFETCH(QString, box);
        QFETCH(QString, entry);
        QFETCH(bool, taken);

        TempFolder root;
        writeFile(root.path() / "c d.xml", "<Collection/>");
        std::filesystem::create_directory(root.path() / "ex port");
        const QMap<QString, QList<QUrl>> urls{
            {"file", {QUrl::fromLocalFile(qPath(root.path() / "c d.xml"))}},
            {"folder", {QUrl::fromLocalFile(qPath(root.path() / "ex port"))}},
            {"remote", {QUrl(QStringLiteral("https://example.org/export"))}},
            {"two",
             {QUrl::fromLocalFile(qPath(root.path() / "c d.xml")),
              QUrl::fromLocalFile(qPath(root.path() / "c d.xml"))}},
        };
        frmMain window;
        auto* target = window.findChild<QLineEdit*>(box);
        target->setText(QStringLiteral("before"));

        QCOMPARE(drop(target, urls[entry]), taken);
        QCOMPARE(target->text(), taken ? urls[entry].constFirst().toLocalFile() : QStringLiteral("before"));
    }

    // Plain text still drops as Qt's text boxes take it.
    void plainTextDropsAsText()
    {
        frmMain window;
        QVERIFY(drop(window.textProfilerXML, {}, QStringLiteral("/typed/elsewhere.xml")));
        QCOMPARE(window.textProfilerXML->text(), QStringLiteral("/typed/elsewhere.xml"));
    }

    // Both boxes complete paths from the file system; the export box offers folders only.
    void completesPathsFromTheFileSystem()
    {
        TempFolder root;
        writeFile(root.path() / "sub-file.xml", "");
        std::filesystem::create_directory(root.path() / "sub-folder");
        const auto prefix = qPath(root.path() / "sub");
        frmMain window;
        window.show();

        typeInto(window.textProfilerXML, prefix);
        QTRY_COMPARE(completionsOf(window.textProfilerXML, prefix),
                     (QStringList{prefix + "-file.xml", prefix + "-folder"}));
        typeInto(window.textExportFolder, prefix);
        QTRY_COMPARE(completionsOf(window.textExportFolder, prefix), QStringList{prefix + "-folder"});
    }

    // A leading "~" completes from the home folder, as a run takes it, and the entries keep the "~".
    void completesBelowTheHomeFolder()
    {
        TempFolder home;
        std::filesystem::create_directory(home.path() / "Documents-x");
        std::filesystem::create_directory(home.path() / "Docs two");
        writeFile(home.path() / "Documentary.xml", "");
        const auto savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(qPath(home.path())));
        frmMain window;
        window.show();

        typeInto(window.textProfilerXML, QStringLiteral("~/Doc"));
        QTRY_COMPARE(completionsOf(window.textProfilerXML, QStringLiteral("~/Doc")),
                     (QStringList{"~/Docs two", "~/Documentary.xml", "~/Documents-x"}));
        typeInto(window.textExportFolder, QStringLiteral("~/Docs"));
        QTRY_COMPARE(completionsOf(window.textExportFolder, QStringLiteral("~/Docs")),
                     QStringList{"~/Docs two"});
        qputenv("HOME", savedHome);
    }

    // With the list open: Tab and Shift+Tab close it and move the focus at once, Escape closes it
    // only, and the text is the typed one unless an entry is picked with Enter; an entry that is
    // only highlighted does not replace it.
    void keysWithTheListOpen_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("focusAfter");
        QTest::addColumn<bool>("picked");

        QTest::newRow("Tab") << QList<int>{Qt::Key_Tab} << "textExportFolder" << false;
        QTest::newRow("Shift+Tab") << QList<int>{Qt::Key_Backtab} << "cbChooseExportFolder" << false;
        QTest::newRow("Escape") << QList<int>{Qt::Key_Escape} << "textProfilerXML" << false;
        QTest::newRow("highlighted, then Tab")
            << QList<int>{Qt::Key_Down, Qt::Key_Tab} << "textExportFolder" << false;
        QTest::newRow("highlighted, then Escape")
            << QList<int>{Qt::Key_Down, Qt::Key_Escape} << "textProfilerXML" << false;
        QTest::newRow("picked with Enter")
            << QList<int>{Qt::Key_Down, Qt::Key_Return} << "textProfilerXML" << true;
    }

    void keysWithTheListOpen()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, focusAfter);
        QFETCH(bool, picked);

        TempFolder root;
        writeFile(root.path() / "collection.xml", "");
        writeFile(root.path() / "collection.xml.old", "");
        const auto typed = qPath(root.path() / "coll");
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        typeInto(window.textProfilerXML, typed);
        auto* list = window.textProfilerXML->completer()->popup();
        QTRY_VERIFY(list->isVisible());

        for (const int key : keys) {
            const auto modifiers = key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
            QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
        }
        QVERIFY(!list->isVisible());
        QCOMPARE(QApplication::focusWidget()->objectName(), focusAfter);
        QCOMPARE(window.textProfilerXML->text(), picked ? qPath(root.path() / "collection.xml") : typed);
        // Every key after them goes to the control that has the focus.
        if (focusAfter == QLatin1String("textExportFolder")) {
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("XYZ"));
            QCOMPARE(window.textExportFolder->text(), QStringLiteral("XYZ"));
            QCOMPARE(window.textProfilerXML->text(), typed);
        }
        // A folder read later does not open the list in a box that the focus has left, nor after
        // Escape.
        QTest::qWait(200);
        QVERIFY(!list->isVisible());
    }

    // With the list open, a click acts at once where it lands and closes the list; the text stays as
    // typed.
    void clicksWithTheListOpen_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("focusAfter");
        QTest::addColumn<bool>("runStarted");

        QTest::newRow("on the export box") << "textExportFolder"
                                           << "textExportFolder" << false;
        QTest::newRow("on Go!") << "cbStart"
                                << "cbStart" << true;
        QTest::newRow("on a label") << "labelExportFolder"
                                    << "textProfilerXML" << false;
    }

    void clicksWithTheListOpen()
    {
        QFETCH(QString, target);
        QFETCH(QString, focusAfter);
        QFETCH(bool, runStarted);

        MessageLog log;
        TempFolder root;
        writeFile(root.path() / "collection.xml", "");
        writeFile(root.path() / "collection.xml.old", "");
        const auto typed = qPath(root.path() / "coll");
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        typeInto(window.textProfilerXML, typed);
        auto* list = window.textProfilerXML->completer()->popup();
        QTRY_VERIFY(list->isVisible());

        QTest::mouseClick(window.findChild<QWidget*>(target), Qt::LeftButton);
        QVERIFY(!list->isVisible());
        QCOMPARE(QApplication::focusWidget()->objectName(), focusAfter);
        QCOMPARE(window.textProfilerXML->text(), typed);
        // Go! ran at the first click: the run asked for the export folder that is missing.
        QCOMPARE(!log.shown.isEmpty(), runStarted);
    }

    // A path longer than Qt's default limit of 32,767 characters is kept whole, and a run appends
    // its separator to it.
    void longPathsAreKeptWhole()
    {
        MessageLog log;
        const QString folder = QLatin1Char('/') + QString(40000, QLatin1Char('x'));
        frmMain window;
        window.textExportFolder->setText(folder);
        window.textProfilerXML->setText(folder);
        QCOMPARE(window.textExportFolder->text(), folder);

        log.answers = {MessageAnswer::No};
        QTest::mouseClick(window.cbStart, Qt::LeftButton);
        QCOMPARE(log.prompts(), QStringList{"Export folder does not exist. Create it?"});

        const auto exactlyAtTheOldLimit = QString(32767, QLatin1Char('y'));
        window.textExportFolder->setText(exactlyAtTheOldLimit);
        QCOMPARE(window.textExportFolder->maxLength(), std::numeric_limits<int>::max());
        window.SetText(tarnwick::TextBox::textExportFolder, exactlyAtTheOldLimit.toStdString() + "/");
        QCOMPARE(window.textExportFolder->text().size(), 32768);
        QCOMPARE(window.GetText(tarnwick::TextBox::textProfilerXML), folder.toStdString());
    }
};

TARNWICK_WINDOW_TEST_MAIN(PathBoxTest, tarnwick::window::test::ConfigFolder::Writable)

#include "path_box_test.moc"
