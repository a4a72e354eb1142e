// Draws the program's window, as it opens at the desktop's font, with two example paths, into a PNG:
// the picture that README.md shows (docs/tarnwick-window.png is a copy, which a test compares).
//   tarnwick_window_picture OUT.png
// Run it with QT_QPA_PLATFORM=offscreen and XDG_CONFIG_HOME at an empty folder, so that no stored
// paths of the person who builds appear.

#include "window/application.h"
#include "window/frm_main.h"

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarnwick_window_picture OUT.png\n");
        return 2;
    }
    int nameCount = 1;
    QApplication application(nameCount, argv);
    tarnwick::window::configureApplication();
    tarnwick::window::frmMain window;
    window.textProfilerXML->setText(QStringLiteral("/home/jo/Films/collection.xml"));
    window.textExportFolder->setText(QStringLiteral("/home/jo/Films/disc-ids"));
    window.show();
    QApplication::processEvents();
    // No caret: it blinks, and the picture is to be the same at every build.
    if (auto* focus = QApplication::focusWidget())
        focus->clearFocus();
    QApplication::processEvents();
    if (!window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "tarnwick_window_picture: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
