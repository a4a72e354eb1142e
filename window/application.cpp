#include "window/application.h"

#include "version.h"

#include <QApplication>
#include <QPixmap>

namespace tarnwick::window {

namespace {
#include "packaging/tarnwick.xpm"
} // namespace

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
    return QIcon(QPixmap::fromImage(iconImage()));
}

} // namespace tarnwick::window
