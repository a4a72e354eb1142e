#include "application.h"

#include <QApplication>
#include <QPixmap>

namespace tarnwick::window {

namespace {
#include "tarnwick.xpm"
} // namespace

void configureApplication(QApplication& application)
{
    QApplication::setApplicationName(programName());
    QApplication::setOrganizationName(programName());
    QApplication::setApplicationVersion(QStringLiteral(TARNWICK_DISPLAY_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.tarnwick.Tarnwick"));
    QApplication::setWindowIcon(programIcon());
    QApplication::setFont(interfaceFont());
    // The window closing ends the program; a close during a run lets that run end on its own first.
    application.setQuitOnLastWindowClosed(true);
}

QFont interfaceFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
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
