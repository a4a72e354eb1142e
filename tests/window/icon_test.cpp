#include "application.h"
#include "window_test.h"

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

} // namespace

class IconTest : public QObject
{
    Q_OBJECT

private slots:
    void pictureIs32By32OpaqueVgaColours()
    {
        const auto image = tarnwick::window::iconImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(32, 32));
        QSet<QRgb> used;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const auto pixel = image.pixel(x, y);
                QVERIFY2(qAlpha(pixel) == 255,
                         qPrintable(QStringLiteral("pixel %1,%2 is not opaque").arg(x).arg(y)));
                QVERIFY2(
                    kVgaPalette.contains(pixel),
                    qPrintable(
                        QStringLiteral("pixel %1,%2 is #%3, no VGA colour").arg(x).arg(y).arg(pixel, 8, 16)));
                used.insert(pixel);
            }
        }
        QVERIFY(used.size() > 1);
    }

    // The desktop's PNG and the Windows .ico are made at build time and must show the same picture.
    void installedFormatsShowTheSamePicture_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("png") << "tarnwick.png";
        QTest::newRow("ico") << "Tarnwick.ico";
    }

    void installedFormatsShowTheSamePicture()
    {
        QFETCH(QString, fileName);
        QImageReader reader(QStringLiteral(TARNWICK_ICON_BUILD_DIR "/") + fileName);
        const auto image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.fileName() + ": " + reader.errorString()));
        QCOMPARE(image.convertToFormat(QImage::Format_ARGB32),
                 tarnwick::window::iconImage().convertToFormat(QImage::Format_ARGB32));
    }
};

TARNWICK_WINDOW_TEST_MAIN(IconTest, tarnwick::window::test::ConfigFolder::Writable)

#include "icon_test.moc"
