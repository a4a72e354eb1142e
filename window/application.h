#pragma once

#include <QFont>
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

// The program's name, version, icon and font, set once on the running application before any window
// opens; the window and its message boxes take the icon and the font from there.
void configureApplication();

// The font of every text in the program's window and message boxes.
//
// A pixel size rather than a point size, and a family that the program's build set-up installs, so
// that every label shows its whole text at its fixed size whatever the desktop's font settings are.
QFont interfaceFont();

// The program's picture: 32 x 32 pixels in the 16 colours of the standard VGA palette.
QImage iconImage();
QIcon programIcon();

} // namespace tarnwick::window
