#pragma once

#include <QIcon>
#include <QImage>
#include <QString>
#include <string_view>

namespace tarnwick::window {

// The program's name: the window caption, the title of every message box and the name under which
// the settings are stored.
inline QString programName()
{
    return QStringLiteral("Tarnwick");
}

// The program's name, version and icon, set once on the running application before any window
// opens; the window and its message boxes take the icon from there, and the font from the desktop.
// Qt's own texts follow the language in use (see useLanguage).
void configureApplication();

// Picks the language of every text the window shows: the program's own texts from its catalogues
// (i18n::useLanguage), and Qt's own (its file dialog, its standard buttons) from the translations that
// Qt keeps in QLibraryInfo::TranslationsPath, where the system has them; a Qt text without one stays
// Qt's. Called before any window opens; a later call replaces the earlier language.
void useLanguage(std::string_view language);

// The design's picture: 32 x 32 pixels in the 16 colours of the standard VGA palette, which the
// Windows icon keeps beside the drawing.
QImage iconImage();
// The program's icon: packaging/tarnwick.svg drawn at each size from 16 to 256 pixels, with a
// transparent background.
QIcon programIcon();

} // namespace tarnwick::window
