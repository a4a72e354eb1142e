// tarnwick-window-driver: one conversion through the real window, as a person would do it.
//
//   tarnwick-window-driver COLLECTION EXPORT_FOLDER
//
// Types both paths into the window, clicks "Go!", answers Yes to a create question, and when the
// "Finished!" box appears prints the seconds from the click to that moment, presses OK and exits.
// Any other box is a failure (exit status 1). The settings store is the caller's: run it with
// XDG_CONFIG_HOME pointing at a scratch folder.

#include "window/application.h"
#include "window/frm_main.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>

namespace {

// Answers each message box as it is shown; the clock stops at the first sight of "Finished!".
class BoxAnswerer : public QObject
{
public:
    explicit BoxAnswerer(QElapsedTimer& clock) : clock_(clock) {}

    double seconds = -1;
    bool failed = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (!box)
            return false;
        QAbstractButton* answer = box->button(QMessageBox::Yes);
        if (box->text() == QLatin1String("Finished!")) {
            seconds = static_cast<double>(clock_.nsecsElapsed()) / 1e9;
            answer = box->button(QMessageBox::Ok);
        } else if (!answer) {
            std::fprintf(stderr, "tarnwick-window-driver: %s %s\n", qPrintable(box->text()),
                         qPrintable(box->informativeText()));
            failed = true;
            answer = box->button(QMessageBox::Ok);
        }
        QTimer::singleShot(0, answer, &QAbstractButton::click);
        return false;
    }

private:
    QElapsedTimer& clock_;
};

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tarnwick-window-driver COLLECTION EXPORT_FOLDER\n");
        return 2;
    }
    const auto collection = QString::fromLocal8Bit(argv[1]);
    const auto exportFolder = QString::fromLocal8Bit(argv[2]);
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    tarnwick::window::configureApplication();

    tarnwick::window::frmMain window;
    window.textProfilerXML->clear();
    window.textExportFolder->clear();
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "tarnwick-window-driver: the window did not appear\n");
        return 1;
    }
    QTest::keyClicks(window.textProfilerXML, collection);
    QTest::keyClicks(window.textExportFolder, exportFolder);

    QElapsedTimer clock;
    BoxAnswerer answerer(clock);
    application.installEventFilter(&answerer);
    clock.start();
    QTest::mouseClick(window.cbStart, Qt::LeftButton);
    application.removeEventFilter(&answerer);

    if (answerer.failed || answerer.seconds < 0)
        return 1;
    std::printf("%.4f\n", answerer.seconds);
    return 0;
}
