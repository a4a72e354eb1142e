/*
 * Holds the built icon files and the icons in the program against each other. Two helpers walk the
 * pixels and return a description of the first mismatch, or an empty string, and the tests hand
 * that text to QVERIFY2 as the failure message. The picture from iconImage is checked against the
 * VGA palette and must come back as the first image of the .ico. The later images of the .ico and
 * the pictures of programIcon are compared with PNG files of the same size. The files under
 * TARNWICK_ICON_BUILD_DIR must have been built before the tests run.
 */
#include "tests/window/window_test.h"
#include "window/application.h"

#include <QFile>
#include <QImageReader>
#include <QSet>
#include <QTest>
#include <cstdlib>

namespace {

// The standard 16-colour (VGA) palette.
const QSet<QRgb> kVgaPalette{
    qRgb(0x00, 0x00, 0x00), qRgb(0x00, 0x00, 0x80), qRgb(0x00, 0x80, 0x00), qRgb(0x00, 0x80, 0x80),
    qRgb(0x80, 0x00, 0x00), qRgb(0x80, 0x00, 0x80), qRgb(0x80, 0x80, 0x00), qRgb(0xC0, 0xC0, 0xC0),
    qRgb(0x80, 0x80, 0x80), qRgb(0x00, 0x00, 0xFF), qRgb(0x00, 0xFF, 0x00), qRgb(0x00, 0xFF, 0xFF),
    qRgb(0xFF, 0x00, 0x00), qRgb(0xFF, 0x00, 0xFF), qRgb(0xFF, 0xFF, 0x00), qRgb(0xFF, 0xFF, 0xFF),
};

// The first pixel that is not opaque or not a VGA colour, described; empty when there is none.
QString firstPixelOutsideThePalette(const QImage& picture)
{
    // One format for whatever comes in, so that pixel() gives plain, not premultiplied, colours. A
    // picture without pixels skips both loops and counts as having no problem, so callers check
    // the size themselves.
    const auto image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const auto pixel = image.pixel(x, y);
            // qRgb sets alpha to 255, so a translucent pixel would miss the palette anyway;
            // testing it first gives it a message of its own.
            if (qAlpha(pixel) != 255)
                return QStringLiteral("pixel %1,%2 is not opaque").arg(x).arg(y);
            if (!kVgaPalette.contains(pixel))
                return QStringLiteral("pixel %1,%2 is #%3, no VGA colour").arg(x).arg(y).arg(pixel, 8, 16);
        }
    }
    return {};
}

// Whether two pictures look the same: as they are drawn over anything (premultiplied), to within the
// rounding of a premultiplication; a transparent pixel is transparent whatever colour it keeps.
QString firstDifference(const QImage& actual, const QImage& expected)
{
    // The loops below take their bounds from the first picture and read the second at the same
    // places, so the sizes must agree first. A picture that failed to load is 0 x 0 and is
    // reported here.
    if (actual.size() != expected.size())
        return QStringLiteral("%1 x %2 is not %3 x %4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    // Premultiplied, 0x00FF0000 and 0x00000000 both become 0, so the colour kept under a
    // transparent pixel makes no difference.
    const auto a = actual.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const auto b = expected.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const auto p = a.pixel(x, y);
            const auto q = b.pixel(x, y);
            // One step either way passes in each channel: 127 against 128 is near, 126 against 128
            // is not.
            const auto near = [](int u, int v) { return std::abs(u - v) <= 1; };
            if (!near(qAlpha(p), qAlpha(q)) || !near(qRed(p), qRed(q)) || !near(qGreen(p), qGreen(q)) ||
                !near(qBlue(p), qBlue(q)))
                return QStringLiteral("%1 px: pixel %2,%3 is #%4, not #%5")
                    .arg(a.width())
                    .arg(x)
                    .arg(y)
                    .arg(p, 8, 16)
                    .arg(q, 8, 16);
        }
    }
    return {};
}

// A drawing on a transparent background: clear corners, and a disc that covers the middle.
void expectTheDrawing(const QImage& image)
{
    // The picture is taken to be square, so one number serves for the right column and the bottom
    // row. The QVERIFY2 calls here leave only this function when they fail; the calling test goes
    // on, but is marked as failed.
    const auto last = image.width() - 1;
    for (const QPoint corner : {QPoint(0, 0), QPoint(last, 0), QPoint(0, last)})
        QVERIFY2(qAlpha(image.pixel(corner)) == 0,
                 qPrintable(QStringLiteral("%1 px: the corner %2,%3 is not transparent")
                                .arg(image.width())
                                .arg(corner.x())
                                .arg(corner.y())));
    // Only full opacity counts, not smoothed edges. The division is in whole numbers: at 16 px the
    // limit is 256 / 3 = 85, so 86 opaque pixels are needed.
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            opaque += qAlpha(image.pixel(x, y)) == 255 ? 1 : 0;
    }
    // The disc and the file cover about half of the square.
    QVERIFY2(opaque > image.width() * image.height() / 3, qPrintable(QString::number(image.width())));
}

} // namespace

class IconTest : public QObject
{
    Q_OBJECT

private slots:
    void pictureIs32By32OpaqueVgaColours()
    {
        const auto image = tarnwick::window::iconImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(32, 32));
        const auto problem = firstPixelOutsideThePalette(image);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // A picture of one flat palette colour would pass the check above, so at least two colours
        // must occur.
        QSet<QRgb> used;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                used.insert(image.pixel(x, y));
        }
        QVERIFY(used.size() > 1);
    }

    // The Windows .ico: the design's 16-colour picture, then the drawing at each size that Windows
    // asks for, with a transparent background.
    void windowsIconHoldsBothPictures()
    {
        QImageReader reader(QStringLiteral(TARNWICK_ICON_BUILD_DIR "/Tarnwick.ico"));
        QList<int> sizes;
        QList<QImage> pictures;
        // A file that cannot be read may give no images at all; the loop is then skipped and the
        // comparison of the sizes fails.
        for (int index = 0; index < reader.imageCount(); ++index) {
            QVERIFY(reader.jumpToImage(index));
            const auto image = reader.read();
            QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
            QCOMPARE(image.width(), image.height());
            sizes << image.width();
            pictures << image.convertToFormat(QImage::Format_ARGB32);
        }
        // The order matters as well as the sizes: 32 stands here twice, first for the VGA picture
        // and later for the drawing. This check also makes sure that there is a first picture to
        // take.
        QCOMPARE(sizes, (QList<int>{32, 16, 20, 24, 32, 40, 48, 64, 256}));
        const auto vga = pictures.takeFirst();
        const auto problem = firstPixelOutsideThePalette(vga);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // QImage equality also looks at the format, hence ARGB32 on both sides.
        QCOMPARE(vga, tarnwick::window::iconImage().convertToFormat(QImage::Format_ARGB32));
        for (const auto& picture : pictures) {
            expectTheDrawing(picture);
            const QImage drawn(
                QStringLiteral(TARNWICK_ICON_BUILD_DIR "/ico/tarnwick-%1.png").arg(picture.width()));
            const auto difference = firstDifference(picture, drawn);
            QVERIFY2(difference.isEmpty(), qPrintable(difference));
        }
    }

    // The hicolor theme: the drawing itself and a PNG of each size.
    void themeIcons_data()
    {
        // Qt Test runs themeIcons once for each row, so a failure at one size is reported under
        // that size and the others still run.
        QTest::addColumn<int>("size");
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }

    void themeIcons()
    {
        QFETCH(int, size);
        QImageReader reader(
            QStringLiteral(TARNWICK_ICON_BUILD_DIR "/hicolor/%1x%1/apps/tarnwick.png").arg(size));
        const auto image = reader.read();
        // Checked before the size, so that a missing or broken file is reported with its name and
        // the reader's reason, not as a wrong size.
        QVERIFY2(!image.isNull(), qPrintable(reader.fileName() + ": " + reader.errorString()));
        QCOMPARE(image.size(), QSize(size, size));
        expectTheDrawing(image.convertToFormat(QImage::Format_ARGB32));
    }

    void scalableThemeIconIsTheSourceDrawing()
    {
        // Compared byte for byte: neither file is opened in text mode, so even a changed line
        // ending counts.
        QFile installed(QStringLiteral(TARNWICK_ICON_BUILD_DIR "/hicolor/scalable/apps/tarnwick.svg"));
        QFile source(QStringLiteral(TARNWICK_SOURCE_DIR "/packaging/tarnwick.svg"));
        QVERIFY(installed.open(QIODevice::ReadOnly));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QCOMPARE(installed.readAll(), source.readAll());
    }

    // The window's icon is the drawing at every size, the same pictures as the theme's.
    void windowIconIsTheDrawing()
    {
        const auto icon = tarnwick::window::programIcon();
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            // QIcon can scale a larger picture down to the size asked for, so the size itself must
            // be among those it holds before the pixels are compared.
            QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
            const QImage theme(
                QStringLiteral(TARNWICK_ICON_BUILD_DIR "/hicolor/%1x%1/apps/tarnwick.png").arg(size));
            const auto difference = firstDifference(icon.pixmap(size, size).toImage(), theme);
            QVERIFY2(difference.isEmpty(), qPrintable(difference));
        }
    }
};

TARNWICK_WINDOW_TEST_MAIN(IconTest, tarnwick::window::test::ConfigFolder::Writable)

#include "icon_test.moc"
