/*
 * Checks the main window as a user and a screen reader meet it: names, places, fonts, resizing,
 * keyboard and icons. Nearly every test builds its own frmMain, and those that depend on size or
 * focus first show it and wait until it is exposed or active. The application's font is the state
 * they share: an ApplicationFont object sets it for a scope, and is made before the window when
 * the window should open with that font. The exact places of all the controls are checked only
 * with the design's font; with others the tests check how the controls relate to each other.
 */
#include "tests/window/window_test.h"
#include "window/application.h"
#include "frontend/form_layout.h"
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
#include <algorithm>
#include <map>

using tarnwick::window::frmMain;
using tarnwick::window::test::ApplicationFont;
using tarnwick::window::test::clearSettings;
using tarnwick::window::test::desktopFontTimes;
using tarnwick::window::test::MessageLog;
using tarnwick::window::test::textsThatDoNotFit;

namespace {

// A font that the design's 379 x 197 window holds: the one the window used to force.
QFont designedFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // In pixels and not points, so that the size does not depend on the screen's resolution.
    font.setPixelSize(11);
    return font;
}

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    // Paths stored by an earlier test would otherwise fill the boxes, and firstStartIsEmpty needs
    // them empty.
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
            // This is the interface that a screen reader asks. Qt names a box without a name of
            // its own after the label whose buddy it is, which is why the buddies are checked
            // below as well.
            auto* accessible = QAccessible::queryAccessibleInterface(box);
            QVERIFY(accessible != nullptr);
            QCOMPARE(accessible->text(QAccessible::Name), name);
        }
        QCOMPARE(window.labelProfilerXML->text(), boxes[0].second);
        QCOMPARE(window.labelExportFolder->text(), boxes[1].second);
        QCOMPARE(window.labelProfilerXML->buddy(), window.textProfilerXML);
        QCOMPARE(window.labelExportFolder->buddy(), window.textExportFolder);
    }

    void windowIdentity()
    {
        frmMain window;
        QCOMPARE(window.objectName(), QStringLiteral("frmMain"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Tarnwick"));
        QCOMPARE(QApplication::applicationName(), QStringLiteral("Tarnwick"));
        QCOMPARE(QApplication::applicationVersion(), QStringLiteral("0.02.0004"));
        QVERIFY(window.labelCopyright->text().contains(QStringLiteral("0.02.0004")));
        // The window takes the desktop's font: none of its own, none forced on the application.
        QCOMPARE(window.font(), desktopFontTimes(1));
        // Goes through nested children too, so a control given a font of its own anywhere in the
        // window is found.
        for (auto* control : window.findChildren<QWidget*>())
            QCOMPARE(control->font(), window.font());
    }

    // At a font that the design holds (as DejaVu Sans at 11 px does), the window is the design: every
    // control where the design puts it, the choosers in the free room right of the boxes.
    void control_data()
    {
        // The row's name is used again as the first column, since the test looks the control up by
        // it. The rectangles are left, top, width and height in pixels.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("geometry");

        QTest::newRow("labelProfilerXML")
            << "labelProfilerXML"
            << "QLabel"
            << "Enter Path to DVD Profiler 3 XML file:" << QRect(24, 16, 265, 17);
        QTest::newRow("textProfilerXML") << "textProfilerXML"
                                         << "QLineEdit"
                                         << "" << QRect(24, 32, 265, 19);
        // Its rows run from 72 to 88 and the box below starts at 88, so the two share one row of
        // pixels. everyTextFits allows for this overlap.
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
        // Taken from creditText, so a new version number does not have to be repeated here.
        QTest::newRow("labelCopyright") << "labelCopyright"
                                        << "QLabel" << frmMain::creditText() << QRect(16, 176, 353, 17);
        // The box to its left ends at 24 + 265 = 289, which leaves a gap of 4 before 293.
        QTest::newRow("cbChooseProfilerXML") << "cbChooseProfilerXML"
                                             << "QPushButton"
                                             << "..." << QRect(293, 32, 32, 19);
        QTest::newRow("cbChooseExportFolder") << "cbChooseExportFolder"
                                              << "QPushButton"
                                              << "..." << QRect(293, 88, 32, 19);
    }

    void control()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QRect, geometry);

        // Before the window, which would otherwise be laid out for the desktop's font and not
        // match the design's numbers.
        const ApplicationFont designFont(designedFont());
        frmMain window;
        const std::map<QString, QWidget*> members{{"labelProfilerXML", window.labelProfilerXML},
                                                  {"textProfilerXML", window.textProfilerXML},
                                                  {"labelExportFolder", window.labelExportFolder},
                                                  {"textExportFolder", window.textExportFolder},
                                                  {"cbStart", window.cbStart},
                                                  {"labelProgress", window.labelProgress},
                                                  {"labelCopyright", window.labelCopyright},
                                                  {"cbChooseProfilerXML", window.cbChooseProfilerXML},
                                                  {"cbChooseExportFolder", window.cbChooseExportFolder}};
        // A row whose name is not in the map throws here, so a new control needs both a row and an
        // entry.
        auto* control = members.at(name);
        QCOMPARE(control->objectName(), name);
        QCOMPARE(control->parentWidget(), &window);
        QVERIFY2(control->inherits(qPrintable(kind)), control->metaObject()->className());
        // Read as a property, because labels, line edits and buttons all have a "text" but no
        // common base class that offers it.
        QCOMPARE(control->property("text").toString(), text);
        // Counts the direct children, so a control added to the window without an entry in the map
        // fails every row.
        QCOMPARE(window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), members.size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), QSize(379, 197));
        QCOMPARE(window.minimumSize(), QSize(379, 197));
        // Only the height is capped: together with the minimum this fixes it at 197, while the
        // width may grow.
        QCOMPARE(window.maximumHeight(), 197);
        QCOMPARE(control->geometry(), geometry);
    }

    // Every text shows whole, measured in the font the window really uses: the desktop's, twice its
    // size, and the one the design was drawn for. The seven controls keep their places at the
    // desktop's font (a wider text widens its control and the window), and a larger font gives a
    // larger window.
    void everyTextFits_data()
    {
        // A multiple of the desktop's font size, except that 0 stands for the design's font.
        QTest::addColumn<double>("factor");
        QTest::newRow("desktop's font") << 1.0;
        QTest::newRow("twice the desktop's font") << 2.0;
        QTest::newRow("the design's font") << 0.0;
    }

    void everyTextFits()
    {
        QFETCH(double, factor);
        const ApplicationFont font(factor > 0 ? desktopFontTimes(factor) : designedFont());
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto cut = textsThatDoNotFit(&window);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
        // The window opens at the least size that holds its texts, with no room to spare.
        QCOMPARE(window.size(), window.minimumSize());
        // For the factors 0, 1 and 2 the least width is 379, 379 and 758. A wider text may take it
        // further.
        QVERIFY(window.width() >= 379 * std::max(factor, 1.0));
        if (factor == 1.0) {
            for (const auto& layout : tarnwick::frontend::kControls) {
                auto* control = window.findChild<QWidget*>(QString::fromUtf8(layout.name.data()));
                // The width is left out, because a text wider than the design's widens its
                // control; left, top and height must not move.
                QCOMPARE(control->pos(), QPoint(layout.left, layout.top));
                QCOMPARE(control->height(), layout.height);
            }
        }
        if (factor == 2.0) {
            // The smaller window is only a measure and is never shown. Each side of the large one
            // must be more than one and a half times as long.
            const ApplicationFont desktop(desktopFontTimes(1));
            frmMain smaller;
            QVERIFY(window.height() > 1.5 * smaller.height());
            QVERIFY(window.width() > 1.5 * smaller.width());
        }
        // Nothing lies outside the window or over another control.
        const auto children = window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        // Compares each control with every other, both ways round, so a failure names the pair.
        for (auto* control : children) {
            QVERIFY2(window.rect().contains(control->geometry()), qPrintable(control->objectName()));
            for (auto* other : children) {
                // The export folder label's last row lies on its box's frame, as designed.
                const auto overlap = control->geometry() & other->geometry();
                // Controls that do not meet give an empty rectangle of height 0. The shared row
                // grows with the font: one pixel is allowed at the factors 0 and 1, two at 2.
                QVERIFY2(control == other || overlap.height() <= std::max(1.0, factor),
                         qPrintable(control->objectName() + QStringLiteral(" over ") + other->objectName()));
            }
        }
    }

    // A change of the desktop's font while the window is open lays it out again.
    void aFontChangeLaysTheWindowOutAgain()
    {
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto before = window.size();
        {
            // The window exists already, so this tests its answer to the change. The end of the
            // block brings the earlier font back.
            const ApplicationFont larger(desktopFontTimes(2));
            // The new layout may come only with later events, so the height is polled, not read
            // once.
            QTRY_VERIFY(window.height() > before.height());
            const auto cut = textsThatDoNotFit(&window);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
        }
        // It is the least size that must return to what it was; the window's present size is not
        // checked.
        QTRY_COMPARE(window.minimumSize(), before);
    }

    // Wider, the labels and the boxes grow and the choosers keep to the right; narrower than the
    // least size is the least size; the height is the font's.
    void resizing()
    {
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto least = window.size();
        std::map<QWidget*, QRect> before;
        // Direct children only, so that every rectangle is in the window's own coordinates.
        for (auto* control : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            before[control] = control->geometry();
        window.resize(least.width() + 300, least.height());
        QTRY_COMPARE(window.width(), least.width() + 300);
        // With 300 pixels more, a box 265 wide must become 565 and a chooser at 293 must move to
        // 593. A control that matches neither branch, such as the start button, must stay exactly
        // where it was.
        for (const auto& [control, rect] : before) {
            auto expected = rect;
            if (qobject_cast<QLabel*>(control) || qobject_cast<QLineEdit*>(control))
                expected.setWidth(rect.width() + 300);
            else if (control == window.cbChooseProfilerXML || control == window.cbChooseExportFolder)
                expected.translate(300, 0);
            QCOMPARE(control->geometry(), expected);
        }
        // right() is the last column inside the chooser on both sides of the comparison, so that
        // offset cancels out and the margins are compared.
        QCOMPARE(window.width() - window.cbChooseExportFolder->geometry().right(),
                 least.width() - before[window.cbChooseExportFolder].right());
        QCOMPARE(window.maximumHeight(), least.height());
        // Still the first size: being made wider must not raise the minimum, or the window could
        // not be made narrow again.
        QCOMPARE(window.minimumSize(), least);
    }

    // The Part's order of the first three, then the choosers; each chooser named for a screen reader.
    void startFocusAndTabOrder()
    {
        frmMain window;
        window.show();
        // Active and not just exposed, because a widget has the keyboard focus only in the active
        // window.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(QApplication::focusWidget(), window.textProfilerXML);

        // Starts with the second control, since the first has the focus already, and ends with the
        // first to show that the order closes into a circle.
        const QList<QWidget*> cycle{window.textExportFolder, window.cbStart, window.cbChooseProfilerXML,
                                    window.cbChooseExportFolder, window.textProfilerXML};
        for (auto* expected : cycle) {
            // Sent to whatever has the focus now, so every step goes on from the real state.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected);
        }
        for (auto* label :
             {window.labelProfilerXML, window.labelExportFolder, window.labelProgress, window.labelCopyright})
            QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        const QList<QPair<QPushButton*, QString>> choosers{
            {window.cbChooseProfilerXML, QStringLiteral("Choose the collection file")},
            {window.cbChooseExportFolder, QStringLiteral("Choose the export folder")},
        };
        for (const auto& [button, name] : choosers) {
            auto* accessible = QAccessible::queryAccessibleInterface(button);
            QVERIFY(accessible != nullptr);
            QCOMPARE(accessible->text(QAccessible::Name), name);
            // A default or auto-default button can be pressed by Enter from another control, which
            // would open a file dialog by surprise.
            QVERIFY(!button->isDefault());
            QVERIFY(!button->autoDefault());
        }
    }

    // With an empty export folder a run would say so at once; Enter must not start one.
    void enterInATextBoxStartsNothing()
    {
        // Collects the messages that are shown, which is how a run started by mistake would be
        // noticed.
        MessageLog log;
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(!window.cbStart->isDefault());
        QVERIFY(!window.cbStart->autoDefault());

        for (auto* box : {window.textProfilerXML, window.textExportFolder}) {
            box->setFocus();
            // Return is the main key and Enter the one on the keypad; Qt has a code for each, so
            // both are tried.
            QTest::keyClick(box, Qt::Key_Return);
            QTest::keyClick(box, Qt::Key_Enter);
        }
        QCOMPARE(log.prompts(), QStringList());

        // The counter-check: a real click does bring the message, so the empty log above means
        // that no run was started.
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
            // Checked first, because an icon without this size could answer with a larger picture
            // scaled down.
            QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
            // Both sides in ARGB32, since images in different formats do not compare as equal even
            // when they look alike.
            QCOMPARE(icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32), expected);
        }
    }
};

TARNWICK_WINDOW_TEST_MAIN(MainWindowTest, tarnwick::window::test::ConfigFolder::Writable)

#include "main_window_test.moc"
