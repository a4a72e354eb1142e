#include "application.h"
#include "frm_main.h"
#include "message_box.h"
#include "termination_request.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    tarnwick::window::configureApplication(application);

    tarnwick::window::frmMain window;

    // A logout or a service manager ends the program the way the user would: any open message box is
    // answered No, the window closes and stores the paths.
    tarnwick::window::TerminationRequest termination;
    QObject::connect(&termination, &tarnwick::window::TerminationRequest::requested, &window, [&window] {
        tarnwick::window::MessageBox::dismissOpenBoxes();
        window.close();
    });

    window.show();
    return QApplication::exec();
}
