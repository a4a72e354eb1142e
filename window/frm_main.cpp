#include "window/frm_main.h"

#include "conversion/local_file_system.h"
#include "frontend/form_layout.h"
#include "window/application.h"
#include "window/message_dialog.h"
#include "window/path_box.h"
#include "window/path_settings.h"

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

QString qString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Name, start text and geometry come from the layout that both windows share.
template <typename Control>
Control* placed(Control* control, frontend::Control which)
{
    const auto& layout = frontend::layoutOf(which);
    control->setObjectName(qString(layout.name));
    control->setGeometry(layout.left, layout.top, layout.width, layout.height);
    return control;
}

template <typename Control>
Control* makeControl(QWidget* window, frontend::Control which)
{
    return placed(new Control(qString(frontend::layoutOf(which).text), window), which);
}

QLineEdit* makeTextBox(QWidget* window, frontend::Control which, PathBox::Accepts accepts)
{
    return placed(new PathBox(accepts, window), which);
}

} // namespace

frmMain::frmMain(QWidget* parent) : frmMain(localFileSystem(), parent)
{}

frmMain::frmMain(FileSystem& fileSystem, QWidget* parent)
    : QWidget(parent), FormBehaviour(std::make_unique<QtPathStore>(), fileSystem),
      labelProfilerXML(makeControl<QLabel>(this, frontend::Control::labelProfilerXML)),
      textProfilerXML(makeTextBox(this, frontend::Control::textProfilerXML, PathBox::Accepts::File)),
      labelExportFolder(makeControl<QLabel>(this, frontend::Control::labelExportFolder)),
      textExportFolder(makeTextBox(this, frontend::Control::textExportFolder, PathBox::Accepts::Folder)),
      cbStart(makeControl<QPushButton>(this, frontend::Control::cbStart)),
      labelProgress(makeControl<QLabel>(this, frontend::Control::labelProgress)),
      labelCopyright(makeControl<QLabel>(this, frontend::Control::labelCopyright))
{
    labelCopyright->setText(creditText());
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
    stopRequested();
    MessageDialog::dismissOpenBoxes();
    close();
}

QLineEdit* frmMain::box(TextBox which) const
{
    return which == TextBox::textExportFolder ? textExportFolder : textProfilerXML;
}

std::string frmMain::GetText(TextBox which)
{
    return box(which)->text().toStdString();
}

void frmMain::SetText(TextBox which, const std::string& text)
{
    box(which)->setText(QString::fromStdString(text));
}

void frmMain::SetCaption(const std::string& text)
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

MessageAnswer frmMain::showMessageBox(const Message& message)
{
    return MessageDialog::show(this, message);
}

void frmMain::pumpEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace tarnwick::window
