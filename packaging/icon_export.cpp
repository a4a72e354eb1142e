// Writes the program icon, kept as XPM text, as the PNGs of the hicolor icon theme, one per size:
// SIZE/apps/tarnwick.png under HICOLOR-FOLDER. (The Windows .ico comes from tarnwick_ico_from_xpm,
// which needs no Qt.)
//   tarnwick_icon_export ICON.xpm HICOLOR-FOLDER SIZE...

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <cstdio>

namespace {

bool save(const QImage& image, const QString& path, const char* format)
{
    QImageWriter writer(path, format);
    if (writer.write(image))
        return true;
    std::fprintf(stderr, "tarnwick_icon_export: cannot write %s: %s\n", qPrintable(path),
                 qPrintable(writer.errorString()));
    return false;
}

bool saveThemeIcon(const QImage& icon, const QString& hicolorFolder, int size)
{
    const auto folder = QStringLiteral("%1/%2x%2/apps").arg(hicolorFolder).arg(size);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "tarnwick_icon_export: cannot create %s\n", qPrintable(folder));
        return false;
    }
    // Each pixel of the drawing becomes a block of whole pixels: smoothing would blur its hard
    // edges and bring in colours outside the 16 it is drawn in.
    const auto scaled = icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return save(scaled, folder + QStringLiteral("/tarnwick.png"), "png");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv); // image format plug-ins need it
    if (argc < 4) {
        std::fprintf(stderr, "usage: tarnwick_icon_export ICON.xpm HICOLOR-FOLDER SIZE...\n");
        return 2;
    }
    const QImage icon(QString::fromLocal8Bit(argv[1]), "XPM");
    if (icon.isNull()) {
        std::fprintf(stderr, "tarnwick_icon_export: cannot read %s as XPM\n", argv[1]);
        return 1;
    }
    // Opaque pixels only, so the PNGs store no transparency.
    const auto opaque = icon.convertToFormat(QImage::Format_RGB32);
    bool saved = true;
    const auto hicolorFolder = QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i < argc; ++i) {
        bool isNumber = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&isNumber);
        if (!isNumber || size <= 0) {
            std::fprintf(stderr, "tarnwick_icon_export: '%s' is no icon size\n", argv[i]);
            return 2;
        }
        saved = saveThemeIcon(opaque, hicolorFolder, size) && saved;
    }
    return saved ? 0 : 1;
}
