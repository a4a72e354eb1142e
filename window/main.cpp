#include "conversion/translation.h"
#include "window/application.h"
#include "window/frm_main.h"
#include "window/termination_request.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // The user's language, from the environment or the desktop's settings, before a second thread
    // starts; Qt's own texts follow it once the application exists.
    tarnwick::i18n::useSystemLanguage();

    // The program reads no command line, and neither does Qt: only the program's name reaches it, so
    // options such as -reverse or -qwindowtitle change nothing. Qt's environment variables still work.
    static char fallbackName[] = "tarnwick";
    char* nameOnly[] = {argc > 0 && argv[0] != nullptr ? argv[0] : fallbackName, nullptr};
    int nameCount = 1;
    QApplication application(nameCount, nameOnly);
    tarnwick::window::configureApplication();

    tarnwick::window::frmMain window;

    // A logout or a service manager ends the program the way the user would, so the paths are stored.
    tarnwick::window::TerminationRequest termination;
    QObject::connect(&termination, &tarnwick::window::TerminationRequest::requested, &window,
                     &tarnwick::window::frmMain::closeForSessionEnd);

    window.show();
    return QApplication::exec();
}
