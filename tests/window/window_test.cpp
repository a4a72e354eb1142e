/*
 * Gives the window tests an isolated settings store and scripted answers to message boxes.
 * runWindowTest picks the configuration folder, points the environment at it and only then starts
 * the application and the test object. The helpers for settings build on that folder, so they are
 * of use only while it runs. A MessageLog works through the one process-wide answerer of the
 * message seam, so two must not live at the same time.
 */
#include "tests/window/window_test.h"

#include "frontend/message_seam.h"
#include "window/application.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace tarnwick::window::test {

namespace {

// Empty until runWindowTest assigns it through the returned reference.
QString& configFolder()
{
    static QString folder;
    return folder;
}

QSettings programSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tarnwick"),
                     QStringLiteral("Tarnwick"));
}

} // namespace

MessageLog::MessageLog()
{
    // The lambda holds this, so the log must stay at its address and the destructor must take the
    // answerer out again.
    frontend::MessageSeam::setAnswerer([this](const Message& message) {
        const ShownMessage request{message.id, QString::fromStdString(message.prompt), message.buttons,
                                   QString::fromStdString(message.detail)};
        // Recorded before it is answered, so whileShown and a failed test already find the message
        // in the list.
        shown.push_back(request);
        if (whileShown)
            whileShown(request);
        if (request.buttons == MessageButtons::Ok)
            return MessageAnswer::Ok;
        if (answers.empty()) {
            qWarning("unexpected question: %s", qPrintable(request.prompt));
            // qFail records the failure but does not leave the test, so an answer is still needed
            // for the window to go on.
            QTest::qFail("a question came that the test has no answer for", __FILE__, __LINE__);
            return MessageAnswer::No;
        }
        const auto answer = answers.front();
        answers.pop_front();
        return answer;
    });
}

MessageLog::~MessageLog()
{
    frontend::MessageSeam::setAnswerer({});
}

QStringList MessageLog::prompts() const
{
    QStringList texts;
    for (const auto& request : shown)
        texts.push_back(request.prompt);
    return texts;
}

QString expectedSettingsFile()
{
    return configFolder() + QStringLiteral("/Tarnwick/Tarnwick.conf");
}

void clearSettings()
{
    auto settings = programSettings();
    settings.clear();
    settings.sync();
}

void storeSetting(const QString& key, const QString& value)
{
    auto settings = programSettings();
    settings.setValue(key, value);
    settings.sync();
}

int runWindowTest(int argc, char** argv, ConfigFolder folder,
                  const std::function<std::unique_ptr<QObject>()>& makeTest)
{
    QTemporaryDir root;
    if (!root.isValid()) {
        qCritical("cannot make a temporary folder: %s", qPrintable(root.errorString()));
        return 1;
    }
    QString config = root.filePath(QStringLiteral("config"));
    if (folder == ConfigFolder::BlockedByFile) {
        const auto blocker = root.filePath(QStringLiteral("not-a-folder"));
        QFile file(blocker);
        if (!file.open(QIODevice::WriteOnly)) {
            qCritical("cannot make %s", qPrintable(blocker));
            return 1;
        }
        // A path below a regular file cannot be created even by root, whom mere folder permissions
        // would not stop.
        config = blocker + QStringLiteral("/config");
    }
    configFolder() = config;
    // Set before the first use of QSettings, which keeps the folder for the rest of the process.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));

    QApplication application(argc, argv);
    configureApplication();
    // Made after the application, as widgets need one, and destroyed before it; the temporary
    // folder goes last.
    const auto test = makeTest();
    return QTest::qExec(test.get(), argc, argv);
}

} // namespace tarnwick::window::test
