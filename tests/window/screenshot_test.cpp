// Screenshots of the real window, of its two dialogs and of the "Finished!" box, grabbed from the X
// server (Xvfb) that the test runs in: at the desktop's font, wide, at twice the font, in English,
// German and French and, in a second run with QT_FONT_DPI=144, on a screen of 144 DPI. Each check
// reads the pixels: every text of the window and of the box is drawn whole inside its control, the
// window and the dialogs have the size they say. With TARNWICK_SCREENSHOT_DIR set, the pictures are
// kept there.

#include "conversion/translation.h"
#include "frontend/form_layout.h"
#include "tests/support/collection_text.h"
#include "tests/support/temp_folder.h"
#include "tests/window/window_test.h"
#include "window/frm_main.h"
#include "window/message_dialog.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTimer>
#include <cmath>

using tarnwick::test::TempFolder;
using tarnwick::test::writeFile;
using tarnwick::window::frmMain;
using tarnwick::window::MessageDialog;
using tarnwick::window::test::ApplicationFont;
using tarnwick::window::test::clearSettings;
using tarnwick::window::test::desktopFontTimes;
using tarnwick::window::test::MessageLog;
using tarnwick::window::test::WindowLanguage;
using tarnwick::window::test::withFileDialogOf;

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

// The widest of the texts that the progress label shows in the language in use, in `font`.
QString widestProgressText(const QFont& font)
{
    const QFontMetrics metrics(font);
    QString widest;
    for (const auto& sample : tarnwick::frontend::kProgressSamples) {
        const auto text = QString::fromStdString(sample);
        if (metrics.horizontalAdvance(text) > metrics.horizontalAdvance(widest))
            widest = text;
    }
    return widest;
}

// What a control shows against what its text shows drawn alone: empty when the text is whole.
QString cutText(const QImage& shot, QWidget* window, QWidget* control, const QString& text, double ratio)
{
    const auto room = onScreen(textRoom(control).translated(control->mapTo(window, QPoint())), ratio);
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
    // Drawn whole: as wide and as high as the text drawn alone, inside the room.
    if (ink.isNull() || ink.width() < expected.width() - 1 || ink.height() < expected.height() - 1 ||
        ink.right() > room.right() || ink.bottom() > room.bottom() || ink.left() < room.left() ||
        ink.top() < room.top())
        return what;
    return {};
}

// A collection whose run has something to tell in every part of the "Finished!" box: files new,
// two titles of one name, an identifier of the wrong length, a title without discs.
std::string collectionWithEverythingToTell()
{
    using namespace tarnwick::test;
    return collectionOf(titleOf("Ägjy", discOf(kIdA)) + titleOf("Ägjy", discOf(kIdB)) +
                        titleOf("The Lord of the Rings: The Fellowship of the Ring (Extended Edition)",
                                discOf(kIdA, "0123456789ABCDE")) +
                        titleOf("Nothing on it", ""));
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
        QTest::addColumn<QString>("language");
        QTest::newRow("default") << 1.0 << 0 << "en";
        QTest::newRow("wide") << 1.0 << 400 << "en";
        QTest::newRow("large-font") << 2.0 << 0 << "en";
        for (const char* language : {"de", "fr"}) {
            QTest::addRow("%s", language) << 1.0 << 0 << language;
            QTest::addRow("%s-wide", language) << 1.0 << 400 << language;
            QTest::addRow("%s-large-font", language) << 2.0 << 0 << language;
        }
    }

    void window()
    {
        QFETCH(double, fontFactor);
        QFETCH(int, extraWidth);
        QFETCH(QString, language);
        const WindowLanguage inUse(language);
        const ApplicationFont font(desktopFontTimes(fontFactor));
        frmMain window;
        window.textProfilerXML->setText(QStringLiteral("/home/jo/Ägjy/collection.xml"));
        window.textExportFolder->setText(QStringLiteral("/home/jo/Ägjy/Export"));
        window.labelProgress->setText(widestProgressText(window.labelProgress->font()));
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
            const auto problem = cutText(shot, &window, control, control->property("text").toString(), ratio);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        // Wide, the choosers sit at the right as at the least width.
        const auto chooserRight = window.cbChooseExportFolder->geometry().right();
        QCOMPARE(window.width() - chooserRight, least.width() - (chooserRight - extraWidth));
    }

    void finishedBox_data()
    {
        QTest::addColumn<double>("fontFactor");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("prompt");
        for (const auto& [language, prompt] :
             {std::pair{"en", "Finished!"}, std::pair{"de", "Fertig!"}, std::pair{"fr", "Terminé\u00a0!"}}) {
            QTest::addRow("finished-%s", language) << 1.0 << language << QString::fromUtf8(prompt);
            QTest::addRow("finished-%s-large-font", language) << 2.0 << language << QString::fromUtf8(prompt);
        }
    }

    // The box at the end of a real run, as it opens: every line of its prompt and of its detail is
    // drawn whole inside the box, and so is its button's text.
    void finishedBox()
    {
        QFETCH(double, fontFactor);
        QFETCH(QString, language);
        const WindowLanguage inUse(language);
        const ApplicationFont font(desktopFontTimes(fontFactor));
        const TempFolder root;
        writeFile(root.path() / "collection.xml", collectionWithEverythingToTell());
        std::filesystem::create_directories(root.path() / "Export");
        frmMain window;
        window.textProfilerXML->setText(QString::fromStdString((root.path() / "collection.xml").string()));
        window.textExportFolder->setText(QString::fromStdString((root.path() / "Export").string()));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        tarnwick::Message finished{};
        {
            MessageLog log;
            QTest::mouseClick(window.cbStart, Qt::LeftButton);
            QCOMPARE(log.shown.size(), 1);
            const auto& shown = log.shown.front();
            QCOMPARE(shown.id, tarnwick::MessageId::Finished);
            finished = {shown.id, shown.prompt.toStdString(), shown.buttons, shown.detail.toStdString()};
        }
        QTEST(QString::fromStdString(finished.prompt), "prompt");
        QVERIFY(!finished.detail.empty());

        QStringList problems;
        bool seen = false;
        QTimer::singleShot(0, &window, [&] {
            QMessageBox* box = nullptr;
            QTRY_VERIFY((box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) != nullptr);
            QVERIFY(QTest::qWaitForWindowExposed(box));
            const auto shot = grab(box);
            keep(shot, QString::fromLatin1(QTest::currentDataTag()) + suffix());
            seen = true;
            const auto ratio = box->devicePixelRatioF();
            for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
                auto* label = box->findChild<QLabel*>(QLatin1String(name));
                if (label == nullptr || !label->isVisible()) {
                    problems << QStringLiteral("%1 is not shown").arg(name);
                    continue;
                }
                if (label->heightForWidth(label->width()) > label->height() ||
                    label->minimumSizeHint().width() > label->width() ||
                    !box->rect().contains(QRect(label->mapTo(box, QPoint()), label->size())))
                    problems << QStringLiteral("%1 has less room than its text needs").arg(name);
                // The label's text laid out alone, at the width it has, without a bound below.
                QLabel alone;
                alone.setFont(label->font());
                alone.setTextFormat(label->textFormat());
                alone.setWordWrap(label->wordWrap());
                alone.setText(label->text());
                alone.setContentsMargins(label->contentsMargins());
                alone.resize(label->width(), alone.heightForWidth(label->width()) + 40);
                alone.setAttribute(Qt::WA_DontShowOnScreen);
                alone.show();
                const auto whole = darkInk(alone.grab().toImage().convertToFormat(QImage::Format_RGB32),
                                           QRect(QPoint(), alone.size() * ratio));
                const auto area = onScreen(QRect(label->mapTo(box, QPoint()), label->size()), ratio);
                const auto ink = darkInk(shot, area);
                if (ink.isNull() || ink.width() < whole.width() - 1 || ink.height() < whole.height() - 1 ||
                    !area.contains(ink))
                    problems << QStringLiteral("%1: ink %2x%3 in %4x%5, the text alone %6x%7")
                                    .arg(name)
                                    .arg(ink.width())
                                    .arg(ink.height())
                                    .arg(area.width())
                                    .arg(area.height())
                                    .arg(whole.width())
                                    .arg(whole.height());
            }
            for (auto* button : box->buttons()) {
                if (const auto problem =
                        cutText(shot, box, button, button->text().remove(QLatin1Char('&')), ratio);
                    !problem.isEmpty())
                    problems << problem;
            }
            box->buttons().front()->click();
        });
        MessageDialog::show(&window, finished);
        QVERIFY(seen);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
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
