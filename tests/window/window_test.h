#pragma once

#include "conversion/window_services.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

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
