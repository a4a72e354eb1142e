// Writes the program icon, kept as XPM text, as the PNG that desktops install and as the .ico that
// the Windows version resource embeds.
//   tarnwick_icon_export ICON.xpm OUT.png OUT.ico

#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>
#include <cstdio>

namespace {

bool save(const QImage& image, const char* path, const char* format)
{
    QImageWriter writer(QString::fromLocal8Bit(path), format);
    if (writer.write(image))
        return true;
    std::fprintf(stderr, "tarnwick_icon_export: cannot write %s: %s\n", path,
                 qPrintable(writer.errorString()));
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv); // image format plug-ins (.ico) need it
    if (argc != 4) {
        std::fprintf(stderr, "usage: tarnwick_icon_export ICON.xpm OUT.png OUT.ico\n");
        return 2;
    }
    const QImage icon(QString::fromLocal8Bit(argv[1]), "XPM");
    if (icon.isNull()) {
        std::fprintf(stderr, "tarnwick_icon_export: cannot read %s as XPM\n", argv[1]);
        return 1;
    }
    // Opaque pixels only, so the formats store no transparency.
    const auto opaque = icon.convertToFormat(QImage::Format_RGB32);
    return save(opaque, argv[2], "png") && save(opaque, argv[3], "ico") ? 0 : 1;
}
