#include "window/application.h"

#include "version.h"

#include <QApplication>
#include <QPixmap>
#include <cstddef>
#include <utility>

namespace tarnwick::window {

namespace {
#include "packaging/tarnwick.xpm"
} // namespace

// The drawing at each size, as the build made it (window_icon_data.cpp).
namespace icon_data {
#define TARNWICK_ICON_SIZE(size)                                                                             \
    extern const unsigned char icon_##size[];                                                                \
    extern const std::size_t icon_##size##_size;
TARNWICK_ICON_SIZE(16)
TARNWICK_ICON_SIZE(22)
TARNWICK_ICON_SIZE(24)
TARNWICK_ICON_SIZE(32)
TARNWICK_ICON_SIZE(48)
TARNWICK_ICON_SIZE(64)
TARNWICK_ICON_SIZE(128)
TARNWICK_ICON_SIZE(256)
#undef TARNWICK_ICON_SIZE
} // namespace icon_data

void configureApplication()
{
    QApplication::setApplicationName(programName());
    QApplication::setOrganizationName(programName());
    QApplication::setApplicationVersion(QStringLiteral(TARNWICK_DISPLAY_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.tarnwick.Tarnwick"));
    QApplication::setWindowIcon(programIcon());
    // The font stays the desktop's (the platform theme's): the window lays itself out from it.
}

QImage iconImage()
{
    return QImage(tarnwick_xpm);
}

QIcon programIcon()
{
    using namespace icon_data;
    const std::pair<const unsigned char*, std::size_t> pictures[] = {
        {icon_16, icon_16_size},   {icon_22, icon_22_size},   {icon_24, icon_24_size},
        {icon_32, icon_32_size},   {icon_48, icon_48_size},   {icon_64, icon_64_size},
        {icon_128, icon_128_size}, {icon_256, icon_256_size},
    };
    QIcon icon;
    for (const auto& [bytes, size] : pictures) {
        QPixmap picture;
        picture.loadFromData(bytes, static_cast<uint>(size), "PNG");
        icon.addPixmap(picture);
    }
    return icon;
}

} // namespace tarnwick::window
