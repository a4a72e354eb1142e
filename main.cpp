#include "application.h"
#include "frm_main.h"
#include "termination_request.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    tarnwick::window::configureApplication();

    tarnwick::window::frmMain window;

    // A logout or a service manager ends the program the way the user would, so the paths are stored.
    tarnwick::window::TerminationRequest termination;
    QObject::connect(&termination, &tarnwick::window::TerminationRequest::requested, &window,
                     &tarnwick::window::frmMain::closeForSessionEnd);

    window.show();
    return QApplication::exec();
}
