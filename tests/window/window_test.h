#pragma once

#include "conversion/window_services.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

class QFileDialog;
class QPushButton;

namespace tarnwick::window::test {

// A message as a Qt test compares it.
struct ShownMessage
{
    MessageId id;
    QString prompt;
    MessageButtons buttons;
    QString detail;
};

// Answers the program's message boxes at the message seam in place of a person, for as long as it
// lives, and keeps every message that was asked.
class MessageLog
{
public:
    MessageLog();
    ~MessageLog();
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    // Answers for Yes/No questions, taken in order; a question with none left fails the test.
    std::deque<MessageAnswer> answers;
    // Runs while a message is "on screen", before it is answered.
    std::function<void(const ShownMessage&)> whileShown;

    QList<ShownMessage> shown;
    QStringList prompts() const;
};

// Where the test program's settings store lives: a fresh folder, or a path that cannot be a folder
// because a regular file stands in its way.
enum class ConfigFolder
{
    Writable,
    BlockedByFile,
};

// The settings file that the program uses under the test's isolated configuration folder.
QString expectedSettingsFile();

// Removes every stored value.
void clearSettings();
// Writes one value the way the program does.
void storeSetting(const QString& key, const QString& value);

// Sets the application's font, as a desktop's font setting does, for as long as it lives.
class ApplicationFont
{
public:
    explicit ApplicationFont(const QFont& font);
    ~ApplicationFont();
    ApplicationFont(const ApplicationFont&) = delete;
    ApplicationFont& operator=(const ApplicationFont&) = delete;

private:
    QFont before_;
};

// Every text of the window in one language (as window::useLanguage picks it) for as long as it lives,
// English again after.
class WindowLanguage
{
public:
    explicit WindowLanguage(const QString& language);
    ~WindowLanguage();
    WindowLanguage(const WindowLanguage&) = delete;
    WindowLanguage& operator=(const WindowLanguage&) = delete;
};

// The desktop's font at `factor` times its size.
QFont desktopFontTimes(double factor);

// Clicks `button` and hands the file dialog that it opens to `drive` once it is on screen; a dialog
// that `drive` leaves open is closed as by Cancel. Fails the test when no file dialog opens.
void withFileDialogOf(QPushButton* button, const std::function<void(QFileDialog*)>& drive);

// Each text of the window (the seven controls, the choosers, every text that labelProgress gets)
// that does not fit the room its control's frame leaves for it, measured in the control's font as
// the style draws it: "name: "text" needs W x H px, has W x H". Empty when all fit.
QStringList textsThatDoNotFit(QWidget* window);

// The rectangle of the pixels in `area` of `picture` that differ from the background (the colour
// at the area's top-left corner); a null rectangle when there are none.
QRect inkIn(const QImage& picture, const QRect& area);

// Runs a Qt Test object in an application configured like the program, with the settings store in
// a temporary configuration folder (never the user's own), on the platform the test environment
// names (offscreen under ctest).
int runWindowTest(int argc, char** argv, ConfigFolder folder,
                  const std::function<std::unique_ptr<QObject>()>& makeTest);

} // namespace tarnwick::window::test

#define TARNWICK_WINDOW_TEST_MAIN(TestClass, folder)                                                         \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        return tarnwick::window::test::runWindowTest(argc, argv, folder,                                     \
                                                     [] { return std::make_unique<TestClass>(); });          \
    }
