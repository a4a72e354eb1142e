/*
 * Checks the message box that frmMain::ShowMessage opens: its look, its answers, its width and
 * line breaks, the text copied from it, and what a session end does to it. ShowMessage blocks
 * while its box is open, so each test with a real box first queues a zero-delay timer; the
 * callback runs in the box's event loop, reads the live widgets and dismisses the box. What it
 * read goes into locals captured by reference, which the test compares once ShowMessage has
 * returned. The last test needs no timer, because a MessageLog takes the messages and supplies the
 * answers.
 */
#include "tests/window/window_test.h"
#include "window/frm_main.h"
#include "window/message_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

using tarnwick::MessageAnswer;
using tarnwick::MessageButtons;
using tarnwick::MessageId;
using tarnwick::messageOf;
using tarnwick::window::frmMain;
using tarnwick::window::MessageDialog;
using tarnwick::window::test::clearSettings;
using tarnwick::window::test::MessageLog;

// QTest::addColumn and QFETCH identify a column's type through Qt's meta-type system, so the enums
// used as columns are declared to it. The macro belongs at global scope, ahead of the first use.
Q_DECLARE_METATYPE(MessageButtons)
Q_DECLARE_METATYPE(MessageAnswer)
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

namespace {

// A copy of what the box looked like, so that the comparisons after ShowMessage need no pointer to
// a dismissed box.
struct SeenBox
{
    // Stays false when the callback never gets hold of a box.
    bool found = false;
    // Differs from the NoIcon the test expects, as AutoText below differs from PlainText, so a
    // snapshot that was never filled cannot match.
    QMessageBox::Icon icon = QMessageBox::Information;
    QString title;
    QString text;
    Qt::TextFormat textFormat = Qt::AutoText;
    QString informativeText;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Waits for the modal box to appear, notes how it looks, then presses `press` (or Escape).
void answerModalBox(SeenBox& seen, QMessageBox::StandardButton press)
{
    // The callback runs after this function has returned: `press` is copied, while `seen` is a
    // reference and must live until the box has been answered. Queue it before calling
    // ShowMessage, which does not return until then.
    QTimer::singleShot(0, [&seen, press] {
        // Keeps processing events until the box is up. On a timeout the macro returns from the
        // lambda only, not from the test function.
        QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        seen.found = true;
        seen.icon = box->icon();
        seen.title = box->windowTitle();
        // Invisible break marks aside, the box shows the prompt as given.
        seen.text = box->text().remove(QChar(0x200B));
        seen.textFormat = box->textFormat();
        QTextDocument shownDetail;
        // The informative text is read as HTML and turned back into plain text. Markup characters
        // that were not escaped would be taken as tags here and go missing from the result.
        shownDetail.setHtml(box->informativeText());
        seen.informativeText = shownDetail.toPlainText().remove(QChar(0x200B));
        seen.buttons = box->standardButtons();
        // defaultButton() returns a widget; mapping it back to its enum value makes it comparable
        // with the table.
        seen.defaultButton = box->standardButton(box->defaultButton());
        // NoButton stands for the keyboard way out: the box itself decides what Escape means. Any
        // other value must be among the box's buttons, since button() returns null for one that is
        // not there.
        if (press == QMessageBox::NoButton)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(press)->click();
    });
}

} // namespace

class MessageDialogTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row.
    void init() { clearSettings(); }

    // The one test with a real modal QMessageBox: its look, and what each answer returns.
    void realModalBox_data()
    {
        // Rows stream their cells in the order of these columns. QFETCH and QTEST find them by
        // name at run time, so names and types must agree exactly.
        QTest::addColumn<MessageButtons>("buttons");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QMessageBox::StandardButton>("press");
        QTest::addColumn<QMessageBox::StandardButtons>("expectedButtons");
        QTest::addColumn<QMessageBox::StandardButton>("expectedDefault");
        QTest::addColumn<MessageAnswer>("expectedAnswer");

        const QMessageBox::StandardButtons yesNo = QMessageBox::Yes | QMessageBox::No;
        // The explicit StandardButtons matters: a bare QMessageBox::Ok would stream as a
        // StandardButton and not match the column's type.
        QTest::newRow("OK") << MessageButtons::Ok << "" << QMessageBox::Ok
                            << QMessageBox::StandardButtons(QMessageBox::Ok) << QMessageBox::Ok
                            << MessageAnswer::Ok;
        // The tags and the two blanks in a row come back unchanged only if the detail is shown
        // literally; HTML rendering would drop <b> and collapse the blanks.
        QTest::newRow("OK with detail")
            << MessageButtons::Ok << "\"/x/<b>c  d</b>.xml\": line 7: tag mismatch" << QMessageBox::Ok
            << QMessageBox::StandardButtons(QMessageBox::Ok) << QMessageBox::Ok << MessageAnswer::Ok;
        QTest::newRow("Yes") << MessageButtons::YesNo << "" << QMessageBox::Yes << yesNo << QMessageBox::Yes
                             << MessageAnswer::Yes;
        // Yes remains the default while No is pressed, so an answer taken from the default button
        // would fail this row.
        QTest::newRow("No") << MessageButtons::YesNo << "" << QMessageBox::No << yesNo << QMessageBox::Yes
                            << MessageAnswer::No;
        QTest::newRow("Escape is No") << MessageButtons::YesNo << "" << QMessageBox::NoButton << yesNo
                                      << QMessageBox::Yes << MessageAnswer::No;
    }

    void realModalBox()
    {
        QFETCH(MessageButtons, buttons);
        QFETCH(QString, detail);
        QFETCH(QMessageBox::StandardButton, press);

        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        SeenBox seen;
        answerModalBox(seen, press);
        // The tags must reach the box as characters; together with the PlainText check this shows
        // that a prompt is not rendered as markup.
        const auto prompt = QStringLiteral("Export folder <b>does not</b> exist. Create it?");
        const auto answer =
            window.ShowMessage({MessageId::RunFailed, prompt.toStdString(), buttons, detail.toStdString()});

        // Comes first because the other fields mean nothing unless the callback reached the box.
        QVERIFY(seen.found);
        QCOMPARE(seen.icon, QMessageBox::NoIcon);
        QCOMPARE(seen.title, QStringLiteral("Tarnwick"));
        QCOMPARE(seen.text, prompt);
        QCOMPARE(seen.textFormat, Qt::PlainText);
        QCOMPARE(seen.informativeText, detail);
        // QTEST compares with the named column of the current row, which is why the expected
        // values are not fetched above.
        QTEST(seen.buttons, "expectedButtons");
        QTEST(seen.defaultButton, "expectedDefault");
        QTEST(answer, "expectedAnswer");
    }

    // A logout while a box is open: the box goes, the answer counts as No, the window closes.
    void sessionEndWhileABoxIsOpen()
    {
        // Declared before the window so that it outlives it: the second timer refers to this flag
        // and may still be pending until the window, its context object, is destroyed.
        bool boxAfterTheClose = false;
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTimer::singleShot(0, &window, [&window] {
            QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
            window.closeForSessionEnd();
        });
        // The callback presses no button. ShowMessage can return only because closing the window
        // also ends the box's event loop.
        QCOMPARE(window.ShowMessage(messageOf(MessageId::CreateExportFolder)), MessageAnswer::No);
        QVERIFY(window.isUnloaded());
        QVERIFY(!window.isVisible());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);

        // A run that goes on to its closing message shows nothing more.
        QTimer::singleShot(0, &window, [&boxAfterTheClose] {
            // Closing an unexpected box lets ShowMessage return, so the test fails on the flag
            // instead of hanging.
            if (auto* box = QApplication::activeModalWidget()) {
                boxAfterTheClose = true;
                box->close();
            }
        });
        QCOMPARE(window.ShowMessage(messageOf(MessageId::Finished)), MessageAnswer::Ok);
        QVERIFY(!boxAfterTheClose);
    }

    // Measured with the fonts the box really uses: every box is as wide as a comfortable line, no
    // wider, shows all of its text, and wraps a path between folder names where it can.
    void boxesKeepAReadableWidthAndShowAllTheirText_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("detail");
        // True where the text can wrap at slashes or blanks alone; false for rows with a run of
        // characters too long for one line, which has to break somewhere inside.
        QTest::addColumn<bool>("breaksOnlyAtSeparators");

        // 54 characters long; rows that double it get a 108-character path, more than the 90
        // average characters a box may be wide, so it has to wrap.
        const QString folders = QStringLiteral("/media/films/exports/2026/The Whole Family Collection/");
        QTest::newRow("short prompt") << "Please enter an export path!"
                                      << "" << true;
        QTest::newRow("short prompt, long path")
            << "Invalid collection file!"
            << "\"" + folders + "collection.xml\": line 1: Document is empty" << true;
        QTest::newRow("long path without blanks")
            << "Invalid collection file!"
            << "\"/media/films/exports/2026/TheWholeFamilyCollection/Backups/OlderOnes/collection.xml\""
            << true;
        QTest::newRow("finished") << "Finished!"
                                  << QString::fromStdString(tarnwick::finishedDetail(
                                         (folders + folders).toStdString(), {.created = 28468}))
                                  << true;
        // Fills in many more fields than the row above to get a long detail. Created, replaced and
        // unchanged add up to that row's count: 18468 + 9000 + 1000 = 28468.
        QTest::newRow("finished, every count")
            << "Finished!"
            << QString::fromStdString(tarnwick::finishedDetail(
                   (folders + folders).toStdString(),
                   {.created = 18468,
                    .replaced = 9000,
                    .unchanged = 1000,
                    .numbered = 212,
                    .firstNumberedName = "The Lord of the Rings - The Fellowship of the Ring (Extended "
                                         "Edition)_1A (2).dvdid.xml",
                    .titlesSharingAName = 190,
                    .sharingTitles = {"The Lord of the Rings: The Fellowship of the Ring (Extended Edition)",
                                      "Dr. Strangelove or: How I Learned to Stop Worrying and Love the Bomb",
                                      "Sabrina"},
                    .sharingTitlesShown = 3,
                    .repeated = 17,
                    .passedOver = 3,
                    .firstPassedOverTitle = "Dr. Strangelove or: How I Learned to Stop Worrying and Love "
                                            "the Bomb",
                    .firstPassedOverDisc = 2,
                    .firstPassedOverSide = "B",
                    .titles = 30000,
                    .titlesWithoutDiscs = 1200,
                    .sidesWithoutIdentifier = 25000}))
            << true;
        QTest::newRow("a failure among the titles")
            << "Could not write \"" + folders +
                   "The Lord of the Rings - The Return of the King_4A.dvdid.xml\": "
                   "No space left on device"
            << QString::fromStdString(tarnwick::stoppedDetail(
                   {.title = "The Lord of the Rings: The Return of the King (Special Extended "
                             "Edition)",
                    .converted = 12345,
                    .total = 28468}))
            << true;
        // The empty detail leaves the prompt as the only text to measure.
        QTest::newRow("300-character file name in the prompt")
            << "Could not write \"/x/" + QString(300, QLatin1Char('L')) +
                   "_1A.dvdid.xml\": File name too long"
            << "" << false;
        QTest::newRow("long unbroken detail")
            << "Invalid collection file!" << QString(500, QLatin1Char('W')) << false;
    }

    void boxesKeepAReadableWidthAndShowAllTheirText()
    {
        QFETCH(QString, prompt);
        QFETCH(QString, detail);
        QFETCH(bool, breaksOnlyAtSeparators);

        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        int boxWidth = 0;
        int averageCharacter = 0;
        // Findings are collected rather than verified on the spot: a failing QVERIFY would leave
        // the lambda before the click on OK, and ShowMessage would go on waiting.
        QStringList problems;
        QTimer::singleShot(0, &window, [&] {
            QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Sizes are read only after the box is visible, when its layout has been applied.
            QTRY_VERIFY(box->isVisible());
            boxWidth = box->width();
            averageCharacter = box->fontMetrics().averageCharWidth();
            // These are the object names QMessageBox gives its own labels for the text and the
            // informative text. A label that is absent or hidden, as with an empty detail, is
            // skipped.
            for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
                auto* label = box->findChild<QLabel*>(QLatin1String(name));
                if (label == nullptr || !label->isVisible())
                    continue;
                const auto area = label->contentsRect();
                // The wrapped text needs more height at this width than the label got, so its last
                // lines would be cut off.
                if (label->heightForWidth(label->width()) > label->height())
                    problems << QStringLiteral("%1 needs more height than it has").arg(name);
                // The minimum width follows the longest piece that cannot be wrapped; if that is
                // wider than the label, its end is hidden.
                if (label->minimumSizeHint().width() > label->width())
                    problems << QStringLiteral("%1 is cut at the right").arg(name);
                if (!box->rect().contains(label->geometry()))
                    problems << QStringLiteral("%1 reaches out of the box").arg(name);
                // Where the lines break, laid out as the label lays them out.
                QTextDocument laidOut;
                laidOut.setDefaultFont(label->font());
                // A QTextDocument has a margin by default, which would narrow the lines and move
                // the breaks away from where the label has them.
                laidOut.setDocumentMargin(0);
                if (label->textFormat() == Qt::PlainText)
                    laidOut.setPlainText(label->text());
                else
                    laidOut.setHtml(label->text());
                laidOut.setTextWidth(area.width());
                for (auto block = laidOut.begin(); block != laidOut.end(); block = block.next()) {
                    const auto* layout = block.layout();
                    // Stops before the last line of each paragraph, which ends with the text and
                    // not at a wrap. A paragraph of one line is not checked at all.
                    for (int line = 0; line + 1 < layout->lineCount(); ++line) {
                        const auto end = layout->lineAt(line).textStart() + layout->lineAt(line).textLength();
                        // Takes the paragraph up to the wrap and drops the break marks, so that
                        // `last` is the visible character before it. A line ending in "2026/" plus
                        // a mark yields "/", which is allowed.
                        auto before = block.text().left(end).remove(QChar(0x200B));
                        const QChar last = before.isEmpty() ? QChar() : before.back();
                        if (breaksOnlyAtSeparators && last != QLatin1Char('/') && !last.isSpace())
                            problems << QStringLiteral("%1 breaks after \"%2\"").arg(name, before.right(12));
                    }
                }
            }
            box->button(QMessageBox::Ok)->click();
        });
        window.ShowMessage(
            {MessageId::RunFailed, prompt.toStdString(), MessageButtons::Ok, detail.toStdString()});

        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1String("; "))));
        // Both limits are in average characters of the box's own font, so they hold for any font
        // size: at 7 pixels each, the box must be 350 to 630 pixels wide.
        QVERIFY2(boxWidth >= 50 * averageCharacter, qPrintable(QString::number(boxWidth)));
        QVERIFY2(boxWidth <= 90 * averageCharacter, qPrintable(QString::number(boxWidth)));
    }

    // What the user copies from a box is the text as given: Ctrl+C gives the prompt and the detail,
    // a selection in either gives the selected text, with no marks in it where lines may break.
    void copyingGivesTheTextAsGiven_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("detail");

        QTest::newRow("path in the detail")
            << "Please enter path to the Profiler XML!"
            << "\"/tmp/media/films/exports/2026/The Whole Family Collection/nope.xml\"";
        QTest::newRow("long file name in the prompt")
            << "Could not write \"/x/" + QString(300, QLatin1Char('L')) +
                   "_1A.dvdid.xml\": File name too long"
            << "";
        QTest::newRow("long unbroken detail") << "Invalid collection file!" << QString(500, QLatin1Char('W'));
    }

    void copyingGivesTheTextAsGiven()
    {
        QFETCH(QString, prompt);
        QFETCH(QString, detail);

        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Filled in a fixed order that `expected` repeats: the whole box, then the prompt label,
        // then the detail label.
        QStringList copies;
        QTimer::singleShot(0, &window, [&] {
            QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            auto* clipboard = QGuiApplication::clipboard();
            // Sent to the box and not to a label, so this copies the whole message.
            QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
            copies << clipboard->text();
            for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
                auto* label = box->findChild<QLabel*>(QLatin1String(name));
                if (label == nullptr || !label->isVisible())
                    continue;
                // Without this, a label that copied nothing would leave the previous text in place
                // and could seem to have worked.
                clipboard->clear();
                QTextDocument shown;
                shown.setHtml(label->text());
                // The selection is counted in shown characters. For rich text, label->text() is
                // the HTML source with its tags and entities, so the length comes from the
                // rendered text instead.
                label->setSelection(
                    0,
                    static_cast<int>(
                        (label->textFormat() == Qt::PlainText ? label->text() : shown.toPlainText()).size()));
                QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
                copies << clipboard->text();
            }
            box->button(QMessageBox::Ok)->click();
        });
        window.ShowMessage(
            {MessageId::RunFailed, prompt.toStdString(), MessageButtons::Ok, detail.toStdString()});

        // Prompt "P" with detail "D" gives "P\nD", "P", "D"; without a detail it gives "P", "P",
        // with no trailing line break. A label that was skipped by mistake makes the lists differ
        // in length.
        QStringList expected{detail.isEmpty() ? prompt : prompt + "\n" + detail, prompt};
        if (!detail.isEmpty())
            expected << detail;
        QCOMPARE(copies, expected);
    }

    // Every message of the window goes through the one seam, unchanged both ways.
    void windowMessagesGoThroughTheSeam()
    {
        MessageLog log;
        // Handed out in order, one for each of the two questions below.
        log.answers = {MessageAnswer::No, MessageAnswer::Yes};
        frmMain window;
        // The umlaut checks that text outside ASCII survives the way from std::string to QString.
        QCOMPARE(
            window.ShowMessage({MessageId::CreateExportFolder, "Question ü?", MessageButtons::YesNo, {}}),
            MessageAnswer::No);
        QCOMPARE(window.ShowMessage({MessageId::CreateExportFolder, "Again?", MessageButtons::YesNo, "why"}),
                 MessageAnswer::Yes);
        // Both queued answers are used up by now, and a message with just an OK button still
        // returns Ok.
        QCOMPARE(window.ShowMessage({MessageId::Finished, "Done", MessageButtons::Ok, {}}),
                 MessageAnswer::Ok);

        QCOMPARE(log.shown.size(), 3);
        QCOMPARE(log.shown[0].prompt, QStringLiteral("Question ü?"));
        QCOMPARE(log.shown[0].buttons, MessageButtons::YesNo);
        QCOMPARE(log.shown[1].detail, QStringLiteral("why"));
        QCOMPARE(log.shown[2].buttons, MessageButtons::Ok);
        // Nothing left over means that the two questions took their answers from the log.
        QVERIFY(log.answers.empty());
    }
};

TARNWICK_WINDOW_TEST_MAIN(MessageDialogTest, tarnwick::window::test::ConfigFolder::Writable)

#include "message_dialog_test.moc"
