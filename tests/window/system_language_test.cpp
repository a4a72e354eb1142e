// The real program started as a user starts it, with the language in its environment, in a real X
// server (Xvfb): its window shows the texts of that language, and English for a language without a
// catalogue. What it shows is read from the screen and held against a window of the test's own in
// the language expected.
//   TARNWICK_PROGRAM=PATH-TO-tarnwick in_xvfb.sh system_language_test

#include "tests/support/temp_folder.h"
#include "tests/window/window_test.h"
#include "window/frm_main.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

using tarnwick::test::TempFolder;
using tarnwick::window::frmMain;
using tarnwick::window::test::clearSettings;
using tarnwick::window::test::WindowLanguage;

namespace {

QImage grabWindow(WId window)
{
    QCoreApplication::processEvents();
    QTest::qWait(150); // the server draws what the window sent
    return QGuiApplication::primaryScreen()->grabWindow(window).toImage().convertToFormat(
        QImage::Format_RGB32);
}

// The visible window named "Tarnwick" of the process `pid`, or 0 when none appears in time.
WId windowOf(qint64 pid)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"),
                  QStringLiteral("^Tarnwick$")});
    if (!search.waitForFinished(30000)) {
        search.kill();
        search.waitForFinished();
        return 0;
    }
    return search.readAllStandardOutput().split('\n').front().trimmed().toULongLong();
}

// What the program draws of its texts: the labels and the button of the window in `picture`, placed
// as in `layout`.
QList<QImage> textsIn(const QImage& picture, const frmMain& layout)
{
    QList<QImage> parts;
    const auto ratio = layout.devicePixelRatioF();
    for (const QWidget* control : std::initializer_list<const QWidget*>{
             layout.labelProfilerXML, layout.labelExportFolder, layout.cbStart, layout.labelCopyright}) {
        const QRectF area(QPointF(control->geometry().topLeft()) * ratio, QSizeF(control->size()) * ratio);
        parts << picture.copy(area.toAlignedRect());
    }
    return parts;
}

} // namespace

class SystemLanguageTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { clearSettings(); }

    void theWindowSpeaksTheLanguageOfItsEnvironment_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("expected");
        QTest::newRow("German") << "de_DE.UTF-8"
                                << "de";
        QTest::newRow("French") << "fr_FR.UTF-8"
                                << "fr";
        QTest::newRow("C") << "C"
                           << "en";
        QTest::newRow("Italian, which has no catalogue") << "it_IT.UTF-8"
                                                         << "en";
    }

    void theWindowSpeaksTheLanguageOfItsEnvironment()
    {
        QFETCH(QString, lang);
        QFETCH(QString, expected);
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
                 "xdotool is missing (scripts/install-deps test installs it)");

        const TempFolder config;
        auto environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("LANG"), lang);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(config.path().string()));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(qEnvironmentVariable("TARNWICK_PROGRAM"), {});
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        const auto stop = qScopeGuard([&program] {
            program.terminate();
            if (!program.waitForFinished(30000))
                program.kill();
        });
        const auto window = windowOf(program.processId());
        QVERIFY2(window != 0, "no visible window named Tarnwick appeared");
        const auto shown = grabWindow(window);

        for (const QString& language : {QStringLiteral("de"), QStringLiteral("fr"), QStringLiteral("en")}) {
            const WindowLanguage inUse(language);
            frmMain reference;
            reference.show();
            QVERIFY(QTest::qWaitForWindowExposed(&reference));
            const auto drawn = grabWindow(reference.winId());
            const bool same =
                shown.size() == drawn.size() && textsIn(shown, reference) == textsIn(drawn, reference);
            if (language == expected) {
                QVERIFY2(same, qPrintable(QStringLiteral("the window under LANG=%1 does not show %2 (%3x%4, "
                                                         "in %2 %5x%6)")
                                              .arg(lang, language)
                                              .arg(shown.width())
                                              .arg(shown.height())
                                              .arg(drawn.width())
                                              .arg(drawn.height())));
            } else {
                QVERIFY2(!same,
                         qPrintable(QStringLiteral("the window under LANG=%1 shows %2").arg(lang, language)));
            }
        }
    }
};

TARNWICK_WINDOW_TEST_MAIN(SystemLanguageTest, tarnwick::window::test::ConfigFolder::Writable)

#include "system_language_test.moc"
