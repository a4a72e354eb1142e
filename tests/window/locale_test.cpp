#include "tests/support/locale.h"
#include "tests/support/temp_folder.h"
#include "tests/window/window_test.h"
#include "window/frm_main.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cctype>
#include <clocale>
#include <cstdlib>

using tarnwick::MessageId;
using tarnwick::window::frmMain;
using tarnwick::window::test::clearSettings;
using tarnwick::window::test::MessageLog;
using namespace tarnwick::test;

namespace {

// The locale that the program gets from its environment; the test's main sets it before Qt starts,
// as a Turkish or Azeri desktop does.
const char* testLocale()
{
    const char* name = std::getenv("TARNWICK_TEST_LOCALE");
    return name != nullptr ? name : kDotlessILocales[0];
}

} // namespace

class LocaleTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { clearSettings(); }

    void theProgramRunsUnderTheLocale()
    {
        QCOMPARE(QString::fromLatin1(std::setlocale(LC_CTYPE, nullptr)), QString::fromLatin1(testLocale()));
        QVERIFY2(std::toupper('i') != 'I', "the locale does not show the fault");
    }

    // A file that the reader's own checks refuse in any locale: a NUL after the document in each of the
    // encodings whose names hold an "i".
    void keepsTheReadersChecks_data()
    {
        QTest::addColumn<QString>("encoding");
        for (const char* encoding : {"windows-1252", "iso-8859-1", "us-ascii"})
            QTest::newRow(encoding) << QString::fromLatin1(encoding);
    }

    void keepsTheReadersChecks()
    {
        QFETCH(QString, encoding);
        TempFolder input;
        TempFolder exportFolder;
        writeFile(input.path() / "c.xml",
                  "<?xml version=\"1.0\" encoding=\"" + encoding.toStdString() +
                      "\"?>\r\n<Collection><DVD><Title>T</Title><Discs><D><DiscIDSideA>0123456789ABCDEF"
                      "</DiscIDSideA></D></Discs></DVD></Collection>\r\n" +
                      std::string("\0junk", 5));

        MessageLog log;
        frmMain window;
        window.textProfilerXML->setText(QString::fromStdString(input.pathOf("c.xml")));
        window.textExportFolder->setText(QString::fromStdString(exportFolder.withSeparator()));
        window.show();
        QTest::mouseClick(window.cbStart, Qt::LeftButton);

        QCOMPARE(log.shown.size(), 1);
        QCOMPARE(log.shown[0].id, MessageId::InvalidCollection);
        QVERIFY2(
            log.shown[0].detail.contains(QStringLiteral("a NUL character (U+0000) is not allowed in XML")),
            qPrintable(log.shown[0].detail));
        QCOMPARE(QString::fromStdString(listFolder(exportFolder.path())), QString());
    }
};

int main(int argc, char** argv)
{
    // Built, where the system has none, in a folder of the test's own that lives as long as it runs.
    TempFolder locales;
    const auto problem = prepareLocale(testLocale(), locales.path());
    if (!problem.empty()) {
        qCritical("%s", problem.c_str());
        return 1;
    }
    setenv("LC_ALL", testLocale(), 1);
    return tarnwick::window::test::runWindowTest(argc, argv, tarnwick::window::test::ConfigFolder::Writable,
                                                 [] { return std::make_unique<LocaleTest>(); });
}

#include "locale_test.moc"
