// README.md shows docs/tarnwick-window.png: the picture that the build draws of the window
// (tarnwick_window_picture) must be the one in the repository, pixel for pixel.

#include <QGuiApplication>
#include <QImage>
#include <QTest>

class ReadmePictureTest : public QObject
{
    Q_OBJECT

private slots:
    void theRepositorysPictureIsTheBuilds()
    {
        const QImage built(QStringLiteral(TARNWICK_BUILT_PICTURE));
        const QImage kept(QStringLiteral(TARNWICK_SOURCE_DIR "/docs/tarnwick-window.png"));
        QVERIFY2(!built.isNull(), "the build drew no picture of the window");
        QVERIFY2(!kept.isNull(), "docs/tarnwick-window.png is missing");
        const auto advice =
            QStringLiteral("docs/tarnwick-window.png is not the window as the build draws it; copy %1 "
                           "there")
                .arg(QStringLiteral(TARNWICK_BUILT_PICTURE));
        QVERIFY2(built.size() == kept.size(), qPrintable(advice));
        QVERIFY2(built.convertToFormat(QImage::Format_RGB32) == kept.convertToFormat(QImage::Format_RGB32),
                 qPrintable(advice));
    }
};

QTEST_GUILESS_MAIN(ReadmePictureTest)

#include "readme_picture_test.moc"
