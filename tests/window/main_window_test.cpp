/*
 * Builds the real main window and checks what a user meets: texts, fixed geometry, fonts,
 * accessible names, keyboard handling and icons. Each test creates its own frmMain after the
 * stored settings are cleared, so no test depends on what an earlier one left behind. Layout is
 * checked in two ways: exact rectangles from a table, then the measured size of each text against
 * the room its control offers. Tests that involve the keyboard wait until the window is active,
 * while those that only need it on screen wait for exposure.
 */
#include "tests/window/window_test.h"
#include "window/application.h"
#include "window/frm_main.h"

#include <QAccessible>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

using tarnwick::window::frmMain;
using tarnwick::window::test::clearSettings;
using tarnwick::window::test::MessageLog;

// Qt Test runs the private slots in the order declared. A slot ending in _data supplies the rows
// for its namesake, which then runs once for each row. Q_OBJECT in a .cpp file is why the
// generated .moc file has to be included at the end.
class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    // Called before each test function and each data row, not once for the class. Tests that
    // expect empty boxes, or the prompt for a missing export path, rely on it.
    void init() { clearSettings(); }

    // Assistive technology names each box by the label above it, and the labels keep their text.
    void boxesAreNamedByTheirLabels()
    {
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QList<QPair<QLineEdit*, QString>> boxes{
            {window.textProfilerXML, QStringLiteral("Enter Path to DVD Profiler 3 XML file:")},
            {window.textExportFolder,
             QStringLiteral("Enter Path of folder where DVDXML Files should be created:")},
        };
        for (const auto& [box, name] : boxes) {
            auto* accessible = QAccessible::queryAccessibleInterface(box);
            QVERIFY(accessible != nullptr);
            QCOMPARE(accessible->text(QAccessible::Name), name);
        }
        QCOMPARE(window.labelProfilerXML->text(), boxes[0].second);
        QCOMPARE(window.labelExportFolder->text(), boxes[1].second);
        // With no accessible name set on a box, Qt takes the name from the label whose buddy it
        // is. Dropping a buddy link would therefore leave the box unnamed although the label still
        // looks right.
        QCOMPARE(window.labelProfilerXML->buddy(), window.textProfilerXML);
        QCOMPARE(window.labelExportFolder->buddy(), window.textExportFolder);
    }

    void windowIdentity()
    {
        frmMain window;
        QCOMPARE(window.objectName(), QStringLiteral("frmMain"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Tarnwick"));
        // Equal minimum and maximum sizes are what fix the window. The size is compared again once
        // it is shown, because only then has the window system had its say.
        QCOMPARE(window.minimumSize(), QSize(379, 197));
        QCOMPARE(window.maximumSize(), QSize(379, 197));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), QSize(379, 197));
        QCOMPARE(QApplication::applicationName(), QStringLiteral("Tarnwick"));
        QCOMPARE(QApplication::applicationVersion(), QStringLiteral("0.02.0004"));
        QVERIFY(window.labelCopyright->text().contains(QStringLiteral("0.02.0004")));
    }

    void control_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("geometry");

        // Rectangles are relative to the window's 379 by 197 area. The widest label ends at 24 +
        // 345 = 369 and the credit line at 176 + 17 = 193, so both stay inside.
        QTest::newRow("labelProfilerXML")
            << "labelProfilerXML"
            << "QLabel"
            << "Enter Path to DVD Profiler 3 XML file:" << QRect(24, 16, 265, 17);
        QTest::newRow("textProfilerXML") << "textProfilerXML"
                                         << "QLineEdit"
                                         << "" << QRect(24, 32, 265, 19);
        QTest::newRow("labelExportFolder")
            << "labelExportFolder"
            << "QLabel"
            << "Enter Path of folder where DVDXML Files should be created:" << QRect(24, 72, 345, 17);
        QTest::newRow("textExportFolder") << "textExportFolder"
                                          << "QLineEdit"
                                          << "" << QRect(24, 88, 265, 19);
        QTest::newRow("cbStart") << "cbStart"
                                 << "QPushButton"
                                 << "Go!" << QRect(32, 128, 89, 33);
        QTest::newRow("labelProgress") << "labelProgress"
                                       << "QLabel"
                                       << "" << QRect(152, 128, 201, 25);
        // The expected credit comes from the window class itself, so this row checks that the
        // label shows it; windowIdentity checks the version number within it.
        QTest::newRow("labelCopyright") << "labelCopyright"
                                        << "QLabel" << frmMain::creditText() << QRect(16, 176, 353, 17);
    }

    void control()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QRect, geometry);

        frmMain window;
        // Ties each object name to the member of the same name, so a control created under
        // another's name is noticed. A row whose name is not in the map makes at() throw.
        const std::map<QString, QWidget*> members{{"labelProfilerXML", window.labelProfilerXML},
                                                  {"textProfilerXML", window.textProfilerXML},
                                                  {"labelExportFolder", window.labelExportFolder},
                                                  {"textExportFolder", window.textExportFolder},
                                                  {"cbStart", window.cbStart},
                                                  {"labelProgress", window.labelProgress},
                                                  {"labelCopyright", window.labelCopyright}};
        auto* control = members.at(name);
        QCOMPARE(control->objectName(), name);
        QCOMPARE(control->parentWidget(), &window);
        // inherits() also accepts a subclass, so a control may be specialised without changing its
        // row.
        QVERIFY2(control->inherits(qPrintable(kind)), control->metaObject()->className());
        QCOMPARE(control->geometry(), geometry);
        // Labels, line edits and push buttons all have a "text" property, so one generic read
        // serves every row.
        QCOMPARE(control->property("text").toString(), text);
        // The map has seven entries, so an eighth widget placed directly on the window fails every
        // row. A new control needs a map entry as well as a row.
        QCOMPARE(window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), members.size());
    }

    // Every text must show whole at the fixed sizes, measured with the font the window really uses.
    void textFitsItsControl_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");

        // An empty text means that the control's own text is measured. The progress label starts
        // empty, so its rows have to supply captions it can show during a run.
        QTest::newRow("collection label") << "labelProfilerXML"
                                          << "";
        QTest::newRow("export folder label") << "labelExportFolder"
                                             << "";
        QTest::newRow("credit") << "labelCopyright"
                                << "";
        QTest::newRow("button") << "cbStart"
                                << "";
        QTest::newRow("loading caption") << "labelProgress"
                                         << "Loading Profiler XML...";
        QTest::newRow("large progress caption") << "labelProgress"
                                                << "Progress: 99999/99999";
    }

    void textFitsItsControl()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);

        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* control = window.findChild<QWidget*>(name);
        QVERIFY(control);
        if (text.isEmpty())
            text = control->property("text").toString();

        // QFontInfo reports the font actually matched, where QFont only repeats the request.
        // Checking it first keeps a substituted font from quietly changing the measurements below.
        QCOMPARE(QFontInfo(control->font()).family(), QStringLiteral("DejaVu Sans"));
        const QFontMetrics metrics(control->font());
        const auto needed = metrics.size(Qt::TextSingleLine, text);
        auto room = control->contentsRect().size();
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            // A button draws its frame and margin inside its own rectangle, so they are taken off
            // the room. Width loses both on each side, height only the frame: a margin of 4 and a
            // frame of 1 would leave 79 by 31 of the 89 by 33 button.
            const auto margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
            const auto frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
            room -= QSize(2 * (margin + frame), 2 * frame);
        }
        QVERIFY2(needed.width() <= room.width(), qPrintable(QStringLiteral("\"%1\" needs %2 px, has %3")
                                                                .arg(text)
                                                                .arg(needed.width())
                                                                .arg(room.width())));
        QVERIFY2(needed.height() <= room.height(), qPrintable(QStringLiteral("\"%1\" is %2 px high, has %3")
                                                                  .arg(text)
                                                                  .arg(needed.height())
                                                                  .arg(room.height())));
    }

    void startFocusAndTabOrder()
    {
        frmMain window;
        window.show();
        // Exposure is not enough here: focusWidget() returns null until the window is active.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(QApplication::focusWidget(), window.textProfilerXML);

        // Starts with the second stop because the first already has the focus. The third Tab must
        // return to the first box, which proves that the cycle closes and that no label is in it.
        const QList<QWidget*> cycle{window.textExportFolder, window.cbStart, window.textProfilerXML};
        for (auto* expected : cycle) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected);
        }
        for (auto* label :
             {window.labelProfilerXML, window.labelExportFolder, window.labelProgress, window.labelCopyright})
            QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    }

    // With an empty export folder a run would say so at once; Enter must not start one.
    void enterInATextBoxStartsNothing()
    {
        MessageLog log;
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Either property could let Enter press the button in a dialog, so both must be off.
        QVERIFY(!window.cbStart->isDefault());
        QVERIFY(!window.cbStart->autoDefault());

        for (auto* box : {window.textProfilerXML, window.textExportFolder}) {
            box->setFocus();
            // Key_Return is the main key and Key_Enter the one on the numeric pad; both are tried
            // in both boxes.
            QTest::keyClick(box, Qt::Key_Return);
            QTest::keyClick(box, Qt::Key_Enter);
        }
        QCOMPARE(log.prompts(), QStringList());

        // The click shows that the silence above means something: a run started with these empty
        // boxes does reach the log, with exactly one prompt.
        QTest::mouseClick(window.cbStart, Qt::LeftButton);
        QCOMPARE(log.prompts(), QStringList{"Please enter an export path!"});
    }

    void firstStartIsEmpty()
    {
        frmMain window;
        QCOMPARE(window.textProfilerXML->text(), QString());
        QCOMPARE(window.textExportFolder->text(), QString());
        QCOMPARE(window.labelProgress->text(), QString());
    }

    // The same picture on the window and as the program icon.
    void windowAndProgramIcon()
    {
        frmMain window;
        const auto expected = tarnwick::window::iconImage().convertToFormat(QImage::Format_ARGB32);
        for (const auto& icon : {window.windowIcon(), QApplication::windowIcon()}) {
            // An icon does not scale a pixmap up, so a missing 32 by 32 size could yield a smaller
            // picture. Checking the sizes first makes that failure clear.
            QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
            QCOMPARE(icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32), expected);
        }
    }
};

TARNWICK_WINDOW_TEST_MAIN(MainWindowTest, tarnwick::window::test::ConfigFolder::Writable)

#include "main_window_test.moc"
