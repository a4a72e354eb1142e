#include "frm_main.h"

#include "application.h"
#include "form_layout.h"
#include "message_dialog.h"
#include "path_box.h"
#include "path_settings.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tarnwick::window {

namespace {

// The settings store as QSettings keeps it.
class QtPathStore final : public frontend::PathStore
{
public:
    std::string profilerXml() override { return PathSettings::profilerXml().toStdString(); }
    std::string exportFolder() override { return PathSettings::exportFolder().toStdString(); }
    std::string store(const std::string& profilerXml, const std::string& exportFolder) override
    {
        return PathSettings::store(QString::fromStdString(profilerXml), QString::fromStdString(exportFolder))
            .toStdString();
    }
};

template <typename Control>
Control* makeControl(QWidget* window, const char* name, const QString& text, QRect geometry)
{
    auto* control = new Control(text, window);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(geometry);
    return control;
}

QLineEdit* makeTextBox(QWidget* window, const char* name, PathBox::Accepts accepts, QRect geometry)
{
    auto* box = new PathBox(accepts, window);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(geometry);
    return box;
}

QRect geometryOf(frontend::Control control)
{
    const auto& layout = frontend::layoutOf(control);
    return {layout.left, layout.top, layout.width, layout.height};
}

} // namespace

frmMain::frmMain(QWidget* parent)
    : QWidget(parent), FormBehaviour(std::make_unique<QtPathStore>()),
      labelProfilerXML(makeControl<QLabel>(this, "labelProfilerXML",
                                           tr("Enter Path to DVD Profiler 3 XML file:"),
                                           geometryOf(frontend::Control::labelProfilerXML))),
      textProfilerXML(makeTextBox(this, "textProfilerXML", PathBox::Accepts::File,
                                  geometryOf(frontend::Control::textProfilerXML))),
      labelExportFolder(makeControl<QLabel>(this, "labelExportFolder",
                                            tr("Enter Path of folder where DVDXML Files should be created:"),
                                            geometryOf(frontend::Control::labelExportFolder))),
      textExportFolder(makeTextBox(this, "textExportFolder", PathBox::Accepts::Folder,
                                   geometryOf(frontend::Control::textExportFolder))),
      cbStart(makeControl<QPushButton>(this, "cbStart", tr("Go!"), geometryOf(frontend::Control::cbStart))),
      labelProgress(makeControl<QLabel>(this, "labelProgress", QString(),
                                        geometryOf(frontend::Control::labelProgress))),
      labelCopyright(makeControl<QLabel>(this, "labelCopyright", creditText(),
                                         geometryOf(frontend::Control::labelCopyright)))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(programName());
    setFixedSize(frontend::kClientWidth, frontend::kClientHeight);

    for (auto* label : {labelProfilerXML, labelExportFolder, labelProgress, labelCopyright}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }

    // A screen reader names each box by its label.
    labelProfilerXML->setBuddy(textProfilerXML);
    labelExportFolder->setBuddy(textExportFolder);

    // Enter in a path box must not start a run: the button is never a default button.
    cbStart->setAutoDefault(false);
    cbStart->setDefault(false);
    setTabOrder(textProfilerXML, textExportFolder);
    setTabOrder(textExportFolder, cbStart);
    textProfilerXML->setFocus();

    connect(cbStart, &QPushButton::clicked, this, [this] { cbStart_Click(); });
    progressRedraw_.setSingleShot(true);
    connect(&progressRedraw_, &QTimer::timeout, this, &frmMain::drawProgressNow);

    Form_Load();
}

frmMain::~frmMain() = default;

QString frmMain::creditText()
{
    return QString::fromStdString(frontend::creditText());
}

void frmMain::closeEvent(QCloseEvent* event)
{
    event->accept();
    unload();
}

void frmMain::closeForSessionEnd()
{
    MessageDialog::dismissOpenBoxes();
    close();
}

QLineEdit* frmMain::box(TextBox which) const
{
    return which == TextBox::textExportFolder ? textExportFolder : textProfilerXML;
}

std::string frmMain::boxText(TextBox which)
{
    return box(which)->text().toStdString();
}

void frmMain::setBoxText(TextBox which, const std::string& text)
{
    box(which)->setText(QString::fromStdString(text));
}

void frmMain::showProgress(const std::string& text)
{
    // On a real display every repaint is a round trip to the display server, which costs more than
    // converting a title; so the label shows each text at once but is redrawn at most once a frame,
    // and the last text of a burst is drawn when its frame is over.
    const auto sinceLastDrawn = progressFrame_.isValid() ? progressFrame_.elapsed() : kFrameMilliseconds;
    if (sinceLastDrawn >= kFrameMilliseconds) {
        drawProgressNow();
    } else if (labelProgress->updatesEnabled()) {
        labelProgress->setUpdatesEnabled(false);
        progressRedraw_.start(static_cast<int>(kFrameMilliseconds - sinceLastDrawn));
    }
    labelProgress->setText(QString::fromStdString(text));
}

void frmMain::drawProgressNow()
{
    progressRedraw_.stop();
    labelProgress->setUpdatesEnabled(true);
    progressFrame_.start();
}

MessageAnswer frmMain::showMessageBox(const frontend::Message& message)
{
    return MessageDialog::show(this, {QString::fromStdString(message.prompt), message.buttons,
                                      QString::fromStdString(message.detail)});
}

void frmMain::pumpEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace tarnwick::window
