// The window in each shipped language and in English: the program's own texts from its catalogues,
// Qt's own (the file dialog, the message boxes' buttons) from Qt's translations, and every text
// whole in its control.

#include "conversion/messages.h"
#include "tests/window/window_test.h"
#include "window/frm_main.h"
#include "window/message_dialog.h"
#include "window/path_settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using tarnwick::Message;
using tarnwick::MessageButtons;
using tarnwick::MessageId;
using tarnwick::window::frmMain;
using tarnwick::window::MessageDialog;
using tarnwick::window::PathSettings;
using tarnwick::window::test::clearSettings;
using tarnwick::window::test::expectedSettingsFile;
using tarnwick::window::test::textsThatDoNotFit;
using tarnwick::window::test::WindowLanguage;
using tarnwick::window::test::withFileDialogOf;

namespace {

// The texts on the buttons of the box that `message` opens, read while it is open; it is then
// answered with its escape button.
QStringList buttonTextsOf(QWidget* parent, const Message& message)
{
    QStringList texts;
    // Set before the box is opened, because the lambda has to run while show is still waiting for
    // an answer. It writes to the local list by reference, which is why the list is complete once
    // show returns.
    QTimer::singleShot(0, parent, [&texts] {
        QMessageBox* box = nullptr;
        // The box may not be up yet when the timer fires, so this tries again until the active
        // modal widget is a QMessageBox. The cast gives null for any other widget and for none.
        QTRY_VERIFY((box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) != nullptr);
        for (auto* button : box->buttons())
            texts << button->text();
        // For a box with Yes and No, Qt takes No as the escape button unless another is set, so
        // the question is declined.
        box->escapeButton()->click();
    });
    MessageDialog::show(parent, message);
    return texts;
}

} // namespace

// Each row of texts_data is a locale with the texts expected under it. Both tests run over all the
// rows, each using only the columns it needs, so a new language is one more row.
class LanguageTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every row too, so no row starts with paths that an earlier one
    // stored.
    void init() { clearSettings(); }

    void texts_data()
    {
        // The names given here are those that QFETCH and QTEST look up, so renaming a column means
        // renaming it in the tests as well.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("collectionLabel");
        QTest::addColumn<QString>("exportLabel");
        QTest::addColumn<QString>("go");
        QTest::addColumn<QString>("chooseFile");
        QTest::addColumn<QString>("chooseFolder");
        QTest::addColumn<QString>("xmlFilter");
        QTest::addColumn<QStringList>("yesNo");
        QTest::addColumn<QString>("cancel");
        // Keeps its %1, which settingsNotice fills with the place of the settings.
        QTest::addColumn<QString>("folderReason");

        // The ampersands mark the shortcut keys and are part of what text() returns, so they
        // belong to the expected texts.
        QTest::newRow("de")
            << "de_DE.UTF-8"
            << "Pfad zur XML-Datei von DVD Profiler 3:"
            << "Ordner, in dem die DVDXML-Dateien angelegt werden sollen:"
            << "Los!"
            << "Sammlungsdatei wählen"
            << "Exportordner wählen"
            << "XML-Dateien (*.xml)" << QStringList{"&Ja", "&Nein"} << "Abbrechen"
            << "Die Pfade konnten nicht in \"%1\" gespeichert werden: es ist ein Ordner, keine "
               "Einstellungsdatei";
        QTest::newRow("fr")
            << "fr_FR.UTF-8"
            << "Chemin du fichier XML de DVD Profiler\u00a03\u00a0:"
            << "Dossier où créer les fichiers DVDXML\u00a0:"
            << "Lancer"
            << "Choisir le fichier de collection"
            << "Choisir le dossier d’exportation"
            << "Fichiers XML (*.xml)" << QStringList{"&Oui", "&Non"} << "Annuler"
            << "Impossible d’enregistrer les chemins dans \"%1\"\u00a0: c’est un dossier, pas un "
               "fichier de paramètres";
        // A language without a catalogue is English, and so are Qt's own texts.
        QTest::newRow("it") << "it_IT.UTF-8"
                            << "Enter Path to DVD Profiler 3 XML file:"
                            << "Enter Path of folder where DVDXML Files should be created:"
                            << "Go!"
                            << "Choose the collection file"
                            << "Choose the export folder"
                            << "XML files (*.xml)" << QStringList{"&Yes", "&No"} << "Cancel"
                            << "Could not save the paths to \"%1\": it is a folder, not a settings file";
        // Expects the same texts as the row before, but here English is the language asked for and
        // not the fallback.
        QTest::newRow("en") << "en_GB.UTF-8"
                            << "Enter Path to DVD Profiler 3 XML file:"
                            << "Enter Path of folder where DVDXML Files should be created:"
                            << "Go!"
                            << "Choose the collection file"
                            << "Choose the export folder"
                            << "XML files (*.xml)" << QStringList{"&Yes", "&No"} << "Cancel"
                            << "Could not save the paths to \"%1\": it is a folder, not a settings file";
    }

    // Every text that the window writes, in the language picked.
    void texts()
    {
        QFETCH(QString, language);
        QFETCH(QString, chooseFile);
        QFETCH(QString, chooseFolder);
        // Declared before the window, so that the language is in force when the window writes its
        // texts; being destroyed in reverse order, the window is gone before it.
        const WindowLanguage inUse(language);
        frmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTEST(window.labelProfilerXML->text(), "collectionLabel");
        QTEST(window.labelExportFolder->text(), "exportLabel");
        QTEST(window.cbStart->text(), "go");
        // The choosers themselves show no words, so their purpose has to be told by the accessible
        // name and the tool tip, and both must be translated.
        QCOMPARE(window.cbChooseProfilerXML->accessibleName(), chooseFile);
        QCOMPARE(window.cbChooseProfilerXML->toolTip(), chooseFile);
        QCOMPARE(window.cbChooseExportFolder->accessibleName(), chooseFolder);
        QCOMPARE(window.cbChooseExportFolder->toolTip(), chooseFolder);
        // Translations differ in length, so the fit is checked again in each language; all the
        // texts that are cut are listed in one failure.
        const auto cut = textsThatDoNotFit(&window);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));

        // The file dialog: its caption and type filter are the program's, its buttons Qt's.
        withFileDialogOf(window.cbChooseProfilerXML, [&](QFileDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), chooseFile);
            // front() needs a filter to be there. A check that fails in here leaves only the
            // lambda, and the test is still marked as failed.
            QVERIFY(!dialog->nameFilters().isEmpty());
            QTEST(dialog->nameFilters().front(), "xmlFilter");
            // QFileDialog has no accessor for its buttons, so the button box is looked up among
            // its children.
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QVERIFY(buttons != nullptr);
            QVERIFY(buttons->button(QDialogButtonBox::Cancel) != nullptr);
            QTEST(buttons->button(QDialogButtonBox::Cancel)->text(), "cancel");
        });
        withFileDialogOf(window.cbChooseExportFolder,
                         [&](QFileDialog* dialog) { QCOMPARE(dialog->windowTitle(), chooseFolder); });

        // The message is only a means to open a box with Yes and No; of what it shows, only the
        // button texts are compared.
        QTEST(buttonTextsOf(&window, {MessageId::CreateExportFolder, "?", MessageButtons::YesNo, {}}),
              "yesNo");
    }

    // The notice that the paths were not stored, in the language picked.
    void settingsNotice_data() { texts_data(); }

    void settingsNotice()
    {
        QFETCH(QString, language);
        QFETCH(QString, folderReason);
        const WindowLanguage inUse(language);
        // A folder where the settings file belongs makes storing fail in a known way. mkpath
        // creates the parents too, and fails if a file stands there already.
        QVERIFY(QDir().mkpath(expectedSettingsFile()));
        const auto notice = PathSettings::store(QStringLiteral("/c.xml"), QStringLiteral("/e"));
        // Removed before the comparison, because a failing QCOMPARE returns at once and would
        // leave the folder for the next row. rmdir takes only an empty folder, so this also shows
        // that nothing was stored inside it.
        QVERIFY(QDir().rmdir(expectedSettingsFile()));
        QCOMPARE(notice, folderReason.arg(PathSettings::location()));
    }
};

TARNWICK_WINDOW_TEST_MAIN(LanguageTest, tarnwick::window::test::ConfigFolder::Writable)

#include "language_test.moc"
