// Screenshots of the real window and of its two dialogs, grabbed from the X server (Xvfb) that the
// test runs in: at the desktop's font, wide, at twice the font and, in a second run with
// QT_FONT_DPI=144, on a screen of 144 DPI. Each check reads the pixels: every text of the window is
// drawn whole inside its control, the window and the dialogs have the size they say. With
// TARNWICK_SCREENSHOT_DIR set, the pictures are kept there.

#include "tests/support/temp_folder.h"
#include "tests/window/window_test.h"
#include "window/frm_main.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <cmath>

using tarnwick::test::TempFolder;
using tarnwick::test::writeFile;
using tarnwick::window::frmMain;
using tarnwick::window::test::ApplicationFont;
using tarnwick::window::test::clearSettings;
using tarnwick::window::test::withFileDialogOf;
using tarnwick::window::test::desktopFontTimes;

namespace {

// The pixels of `area` as dark as text is drawn (the frames and fills of the styles are lighter).
QRect darkInk(const QImage& picture, const QRect& area)
{
    const auto clipped = area & picture.rect();
    QRect ink;
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            if (qGray(picture.pixel(x, y)) < 110)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// The pixels of `area` that stand out from its most frequent colour (text on a selected row is light
// on dark).
QRect inkAgainstBackground(const QImage& picture, const QRect& area)
{
    const auto clipped = area & picture.rect();
    QHash<QRgb, int> counts;
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            ++counts[picture.pixel(x, y)];
    }
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    QRect ink;
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            if (std::abs(qGray(picture.pixel(x, y)) - qGray(background)) > 60)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

QRect onScreen(const QRect& rect, double ratio)
{
    return QRect(QPoint(static_cast<int>(std::floor(rect.left() * ratio)),
                        static_cast<int>(std::floor(rect.top() * ratio))),
                 QPoint(static_cast<int>(std::ceil((rect.right() + 1) * ratio)) - 1,
                        static_cast<int>(std::ceil((rect.bottom() + 1) * ratio)) - 1));
}

// The room inside a control's frame where its text is drawn, in the control's coordinates.
QRect textRoom(QWidget* control)
{
    if (auto* box = qobject_cast<QLineEdit*>(control)) {
        QStyleOptionFrame panel;
        panel.initFrom(box);
        panel.rect = box->rect();
        panel.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, box);
        return box->style()->subElementRect(QStyle::SE_LineEditContents, &panel, box);
    }
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        const auto frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        return button->rect().adjusted(frame, frame, -frame, -frame);
    }
    return control->rect();
}

// The ink of `text` drawn alone, unclipped, in `font` at the screen's density `ratio`: what a control
// that shows the text whole shows of it.
QSize inkOfTextAlone(const QString& text, const QFont& font, double ratio)
{
    const QFontMetrics metrics(font);
    QImage canvas((QSizeF(metrics.horizontalAdvance(text) + 20, metrics.height() + 20) * ratio).toSize(),
                  QImage::Format_RGB32);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(10, 10 + metrics.ascent()), text);
    }
    return darkInk(canvas, canvas.rect()).size();
}

QImage grab(QWidget* window)
{
    QCoreApplication::processEvents();
    QTest::qWait(150); // the server draws what the window sent
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

void keep(const QImage& picture, const QString& name)
{
    const auto folder = qEnvironmentVariable("TARNWICK_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QVERIFY(picture.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

QString suffix()
{
    return qEnvironmentVariableIsSet("QT_FONT_DPI")
               ? QStringLiteral("-") + qEnvironmentVariable("QT_FONT_DPI") + QStringLiteral("dpi")
               : QString();
}

} // namespace

class ScreenshotTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { clearSettings(); }

    void window_data()
    {
        QTest::addColumn<double>("fontFactor");
        QTest::addColumn<int>("extraWidth");
        QTest::newRow("default") << 1.0 << 0;
        QTest::newRow("wide") << 1.0 << 400;
        QTest::newRow("large-font") << 2.0 << 0;
    }

    void window()
    {
        QFETCH(double, fontFactor);
        QFETCH(int, extraWidth);
        const ApplicationFont font(desktopFontTimes(fontFactor));
        frmMain window;
        window.textProfilerXML->setText(QStringLiteral("/home/jo/Ägjy/collection.xml"));
        window.textExportFolder->setText(QStringLiteral("/home/jo/Ägjy/Export"));
        window.labelProgress->setText(QStringLiteral("Progress: 9999999/9999999"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto least = window.size();
        if (extraWidth > 0) {
            window.resize(least.width() + extraWidth, least.height());
            QTRY_COMPARE(window.width(), least.width() + extraWidth);
        }
        const auto shot = grab(&window);
        keep(shot, QStringLiteral("window-") + QString::fromLatin1(QTest::currentDataTag()) + suffix());

        const auto ratio = window.devicePixelRatioF();
        QCOMPARE(shot.size(), (QSizeF(window.size()) * ratio).toSize());
        if (qEnvironmentVariableIsSet("QT_FONT_DPI"))
            QCOMPARE(ratio, qEnvironmentVariableIntValue("QT_FONT_DPI") / 96.0);

        const auto controls = window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(controls.size(), 9);
        for (auto* control : controls) {
            const auto text = control->property("text").toString();
            const auto room = onScreen(textRoom(control).translated(control->pos()), ratio);
            const auto ink = darkInk(shot, room);
            const auto expected = inkOfTextAlone(text, control->font(), ratio);
            const auto what =
                QStringLiteral("%1 \"%2\": ink %3x%4 at %5,%6 in %7x%8 at %9,%10, the text alone %11x%12")
                    .arg(control->objectName(), text)
                    .arg(ink.width())
                    .arg(ink.height())
                    .arg(ink.x())
                    .arg(ink.y())
                    .arg(room.width())
                    .arg(room.height())
                    .arg(room.x())
                    .arg(room.y())
                    .arg(expected.width())
                    .arg(expected.height());
            QVERIFY2(!ink.isNull(), qPrintable(what));
            // Drawn whole: as wide and as high as the text drawn alone, inside the room.
            QVERIFY2(ink.width() >= expected.width() - 1 && ink.height() >= expected.height() - 1,
                     qPrintable(what));
            QVERIFY2(ink.right() <= room.right() && ink.bottom() <= room.bottom(), qPrintable(what));
            QVERIFY2(ink.left() >= room.left() && ink.top() >= room.top(), qPrintable(what));
        }
        // Wide, the choosers sit at the right as at the least width.
        const auto chooserRight = window.cbChooseExportFolder->geometry().right();
        QCOMPARE(window.width() - chooserRight, least.width() - (chooserRight - extraWidth));
    }

    // Each dialog as it opens: the size it says, and its list shows the entry of the box's folder.
    void dialogs_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("collection-dialog") << false;
        QTest::newRow("export-dialog") << true;
    }

    void dialogs()
    {
        QFETCH(bool, folder);
        const TempFolder root;
        writeFile(root.path() / "collection.xml", "<Collection/>");
        std::filesystem::create_directories(root.path() / "Export");
        frmMain window;
        window.textProfilerXML->setText(QString::fromStdString((root.path() / "collection.xml").string()));
        window.textExportFolder->setText(QString::fromStdString(root.path().string()));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        withFileDialogOf(
            folder ? window.cbChooseExportFolder : window.cbChooseProfilerXML, [&](QFileDialog* dialog) {
                QVERIFY(QTest::qWaitForWindowExposed(dialog));
                // The list or the detail view, whichever the dialog shows, and the row of the entry.
                QAbstractItemView* list = nullptr;
                for (auto* view : dialog->findChildren<QAbstractItemView*>()) {
                    if (view->isVisible() && view->objectName().endsWith(QLatin1String("View")) &&
                        view->objectName() != QLatin1String("sidebar"))
                        list = view;
                }
                QVERIFY(list != nullptr);
                const auto name = QString::fromLatin1(folder ? "Export" : "collection.xml");
                const auto rowOf = [&] {
                    const auto top = list->rootIndex();
                    for (int row = 0; row < list->model()->rowCount(top); ++row) {
                        const auto index = list->model()->index(row, 0, top);
                        if (index.data().toString() == name)
                            return index;
                    }
                    return QModelIndex();
                };
                QTRY_VERIFY(rowOf().isValid());
                const auto shot = grab(dialog);
                keep(shot, QString::fromLatin1(QTest::currentDataTag()) + suffix());
                const auto ratio = dialog->devicePixelRatioF();
                QCOMPARE(shot.size(), (QSizeF(dialog->size()) * ratio).toSize());
                const auto cell = list->visualRect(rowOf());
                const auto where =
                    onScreen(QRect(list->viewport()->mapTo(dialog, cell.topLeft()), cell.size()), ratio);
                const auto ink = inkAgainstBackground(shot, where);
                const QFontMetrics metrics(list->font());
                QVERIFY2(
                    ink.width() >= metrics.tightBoundingRect(name).width() * ratio,
                    qPrintable(QStringLiteral("the entry %1 shows %2 px of ink").arg(name).arg(ink.width())));
            });
    }
};

TARNWICK_WINDOW_TEST_MAIN(ScreenshotTest, tarnwick::window::test::ConfigFolder::Writable)

#include "screenshot_test.moc"
