/*
 * Gives the window tests an isolated application and the means to drive and measure its window.
 * runWindowTest points the settings at a temporary folder, notes that folder in configFolder(),
 * where expectedSettingsFile() finds it, and only then makes the application and the test object.
 * MessageLog, ApplicationFont and WindowLanguage change state of the whole process in their
 * constructors and undo or reset it in their destructors, so their scope decides how long it
 * holds. The measuring helpers return what they found and leave the verdict to the test.
 */
#include "tests/window/window_test.h"

#include "frontend/form_layout.h"
#include "frontend/message_seam.h"
#include "window/application.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace tarnwick::window::test {

namespace {

// Empty until runWindowTest sets it, so paths built from it mean nothing before that.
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
    // The answerer holds a pointer to this log, which is why the log cannot be copied and must
    // take the answerer away when it ends.
    frontend::MessageSeam::setAnswerer([this](const Message& message) {
        const ShownMessage request{message.id, QString::fromStdString(message.prompt), message.buttons,
                                   QString::fromStdString(message.detail)};
        // Recorded before the callback runs, which can therefore find the message in the log and
        // still add an answer for it.
        shown.push_back(request);
        if (whileShown)
            whileShown(request);
        if (request.buttons == MessageButtons::Ok)
            return MessageAnswer::Ok;
        // qFail marks the test as failed but does not leave this function, so the program still
        // needs an answer: No.
        if (answers.empty()) {
            qWarning("unexpected question: %s", qPrintable(request.prompt));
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
    // Writes at once, so that a window made next reads the changed file.
    settings.sync();
}

void storeSetting(const QString& key, const QString& value)
{
    auto settings = programSettings();
    settings.setValue(key, value);
    settings.sync();
}

ApplicationFont::ApplicationFont(const QFont& font) : before_(QApplication::font())
{
    QApplication::setFont(font);
}

ApplicationFont::~ApplicationFont()
{
    QApplication::setFont(before_);
}

// The click does not return while the modal dialog runs its own event loop, so a timer set up
// beforehand has to find the dialog and drive it from inside that loop.
void withFileDialogOf(QPushButton* button, const std::function<void(QFileDialog*)>& drive)
{
    bool opened = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible())
            return;
        // Stopped before driving: events handled within the callback could otherwise fire the
        // timer and drive the dialog a second time.
        poll.stop();
        opened = true;
        drive(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    poll.start();
    // Ends a file dialog that is still open after ten seconds, which would otherwise keep the
    // click from returning.
    QTimer::singleShot(10000, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    // A failure returns from this helper only; the calling test goes on with its next line.
    QVERIFY2(opened, "no file dialog opened");
}

WindowLanguage::WindowLanguage(const QString& language)
{
    useLanguage(language.toStdString());
}

WindowLanguage::~WindowLanguage()
{
    useLanguage("en");
}

// The font is captured at the first call and kept, so that call must come before an
// ApplicationFont is in force. Later factors then apply to the same base and do not multiply.
QFont desktopFontTimes(double factor)
{
    // The platform theme's font, as the program gets it: the one the application started with.
    static const QFont desktop = QApplication::font();
    QFont font = desktop;
    // A font set in pixels reports a point size of -1, so its pixel size is scaled and cut to a
    // whole number: 13 pixels times 1.5 gives 19.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else
        font.setPixelSize(static_cast<int>(font.pixelSize() * factor));
    return font;
}

namespace {

// The room that a control's style leaves for its text.
QSize roomForText(QWidget* control)
{
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        const auto* style = button->style();
        const auto margin = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        const auto frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        // With a margin of 6 and a frame of 2, a button of 80 x 24 leaves 64 x 20 for its text.
        return button->contentsRect().size() - QSize(2 * (margin + frame), 2 * frame);
    }
    if (auto* box = qobject_cast<QLineEdit*>(control)) {
        QStyleOptionFrame panel;
        panel.initFrom(box);
        panel.rect = box->rect();
        panel.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, box);
        panel.features = QStyleOptionFrame::None;
        return box->style()->subElementRect(QStyle::SE_LineEditContents, &panel, box).size();
    }
    return control->contentsRect().size();
}

} // namespace

QStringList textsThatDoNotFit(QWidget* window)
{
    QStringList problems;
    for (auto* control : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        QStringList texts;
        if (auto* box = qobject_cast<QLineEdit*>(control))
            texts << QStringLiteral("\u00c4gjy") + box->text(); // a line as high as the tallest letters
        else
            texts << control->property("text").toString();
        // This label's text changes during a run, so the sample texts are measured as well as the
        // one it shows now.
        if (control->objectName() == QLatin1String("labelProgress")) {
            for (const auto sample : frontend::kProgressSamples)
                texts << QString::fromUtf8(sample.data(), static_cast<qsizetype>(sample.size()));
        }
        const auto room = roomForText(control);
        const QFontMetrics metrics(control->font());
        for (const auto& text : texts) {
            auto needed = metrics.size(Qt::TextSingleLine, text);
            if (qobject_cast<QLineEdit*>(control))
                needed.setWidth(0); // a box scrolls its line; its height is what must fit
            if (needed.width() > room.width() || needed.height() > room.height())
                problems << QStringLiteral("%1: \"%2\" needs %3 x %4 px, has %5 x %6")
                                .arg(control->objectName(), text)
                                .arg(needed.width())
                                .arg(needed.height())
                                .arg(room.width())
                                .arg(room.height());
        }
    }
    return problems;
}

// The area's top-left pixel must itself be background; ink on that corner would turn the result
// around.
QRect inkIn(const QImage& picture, const QRect& area)
{
    const auto image = picture.convertToFormat(QImage::Format_RGB32);
    // Pixels may only be read inside the image, so the part of the area beyond its edge is
    // dropped.
    const auto clipped = area & image.rect();
    if (clipped.isEmpty())
        return {};
    const auto background = image.pixel(clipped.topLeft());
    QRect ink;
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            // Uniting with a null rectangle gives the other one, so the first differing pixel
            // starts the box. Pixels at (3,5) and (7,6) end as a 5 x 2 box at (3,5).
            if (image.pixel(x, y) != background)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

int runWindowTest(int argc, char** argv, ConfigFolder folder,
                  const std::function<std::unique_ptr<QObject>()>& makeTest)
{
    // Declared first, so the folder is removed only after the test object and the application are
    // gone.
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
        // The path leads through a regular file, so the system can neither create nor open
        // anything below it.
        config = blocker + QStringLiteral("/config");
    }
    configFolder() = config;
    // Set before the first use of QSettings, which keeps the folder for the rest of the process.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));

    QApplication application(argc, argv);
    configureApplication();
    // Made only now because widgets need an existing QApplication, and destroyed before it as the
    // later local.
    const auto test = makeTest();
    return QTest::qExec(test.get(), argc, argv);
}

} // namespace tarnwick::window::test
