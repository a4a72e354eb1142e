/*
 * Checks the program icon twice: as the picture the program supplies, and as the image files made
 * from it by the build. Both go through the same pixel scan, which accepts opaque palette colours
 * only and describes the first offender for the failure message. The files are then scaled back to
 * 32 by 32 and compared pixel by pixel with the program's picture, so that picture is the
 * reference for every format.
 */
#include "tests/window/window_test.h"
#include "window/application.h"

#include <QImageReader>
#include <QSet>
#include <QTest>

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
    const auto image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const auto pixel = image.pixel(x, y);
            if (qAlpha(pixel) != 255)
                return QStringLiteral("pixel %1,%2 is not opaque").arg(x).arg(y);
            // qRgb sets alpha to 255, so the lookup compares all 32 bits. A transparent pixel
            // would miss the palette too; testing alpha first gives it the right message.
            if (!kVgaPalette.contains(pixel))
                return QStringLiteral("pixel %1,%2 is #%3, no VGA colour").arg(x).arg(y).arg(pixel, 8, 16);
        }
    }
    return {};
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
        QSet<QRgb> used;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                used.insert(image.pixel(x, y));
        }
        // A picture filled with one palette colour would pass the scan above, so at least two
        // colours are required.
        QVERIFY(used.size() > 1);
    }

    // The Windows .ico and the theme's PNGs are made at build time. Each shows the same picture, at
    // its size in whole pixels: no smoothing, so still the 16 colours, and back at 32 x 32 the source.
    void installedFormatsShowTheSamePicture_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("size");
        QTest::newRow("ico") << "Tarnwick.ico" << 32;
        // 48 is the one size here that is no multiple of 32: scaling back steps 1.5 pixels at a
        // time, where 64 steps 2.
        for (const int size : {32, 48, 64, 128, 256}) {
            const auto name = QStringLiteral("hicolor/%1x%1/apps/tarnwick.png").arg(size);
            QTest::newRow(qPrintable(name)) << name << size;
        }
    }

    void installedFormatsShowTheSamePicture()
    {
        QFETCH(QString, fileName);
        QFETCH(int, size);
        // The reader is kept as an object because its error text explains a missing or unreadable
        // file, which a null image alone could not.
        QImageReader reader(QStringLiteral(TARNWICK_ICON_BUILD_DIR "/") + fileName);
        const auto image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.fileName() + ": " + reader.errorString()));
        QCOMPARE(image.size(), QSize(size, size));
        const auto problem = firstPixelOutsideThePalette(image);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Fast transformation picks existing pixels and blends none, so exact equality is
        // possible. Both sides are converted to one format so that a different pixel layout does
        // not count as a difference.
        QCOMPARE(image.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                     .convertToFormat(QImage::Format_ARGB32),
                 tarnwick::window::iconImage().convertToFormat(QImage::Format_ARGB32));
    }
};

TARNWICK_WINDOW_TEST_MAIN(IconTest, tarnwick::window::test::ConfigFolder::Writable)

#include "icon_test.moc"
