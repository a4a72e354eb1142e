#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

namespace tarnwick::window {

// The program's name: the window caption, the title of every message box and the name under which
// the settings are stored.
inline QString programName()
{
    return QStringLiteral("Tarnwick");
}

// The program's name, version and icon, set once on the running application before any window
// opens; the window and its message boxes take the icon from there, and the font from the desktop.
void configureApplication();

// The program's picture: 32 x 32 pixels in the 16 colours of the standard VGA palette.
QImage iconImage();
QIcon programIcon();

} // namespace tarnwick::window
