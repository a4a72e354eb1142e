#include "window/frm_main.h"

#include "conversion/local_file_system.h"
#include "conversion/service_error.h"
#include "conversion/translation.h"
#include "conversion/user_path.h"
#include "frontend/form_layout.h"
#include "window/application.h"
#include "window/launcher_progress.h"
#include "window/message_dialog.h"
#include "window/path_box.h"
#include "window/path_settings.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <algorithm>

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

// A text of the layout as the language in use says it.
QString shown(std::string_view source)
{
    return qString(i18n::tr(source));
}

// Name and start text come from the layout that both windows share; layOut() places the control.
template <typename Control>
Control* placed(Control* control, frontend::Control which)
{
    control->setObjectName(qString(frontend::layoutOf(which).name));
    return control;
}

template <typename Control>
Control* makeControl(QWidget* window, frontend::Control which)
{
    return placed(new Control(shown(frontend::layoutOf(which).text), window), which);
}

QLineEdit* makeTextBox(QWidget* window, frontend::Control which, PathBox::Accepts accepts)
{
    return placed(new PathBox(accepts, window), which);
}

QPushButton* makeChooser(QWidget* window, frontend::Chooser which)
{
    const auto& layout = frontend::layoutOf(which);
    auto* button = new QPushButton(qString(layout.text), window);
    button->setObjectName(qString(layout.name));
    button->setAccessibleName(shown(layout.accessibleName));
    button->setToolTip(shown(layout.accessibleName));
    button->setAutoDefault(false);
    return button;
}

// The path a box's text means, as a run takes it (absolute), or the empty text when it means none.
std::string resolvedPathOf(const std::string& text)
{
    try {
        return resolveTypedPath(
                   text, currentPathSurroundings(),
                   [](const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); },
                   true)
            .path;
    } catch (const ServiceError&) {
        return {};
    }
}

QRect qRect(const frontend::Rect& rect)
{
    return {rect.left, rect.top, rect.width, rect.height};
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
      labelCopyright(makeControl<QLabel>(this, frontend::Control::labelCopyright)),
      cbChooseProfilerXML(makeChooser(this, frontend::Chooser::chooseProfilerXML)),
      cbChooseExportFolder(makeChooser(this, frontend::Chooser::chooseExportFolder))
{
    labelCopyright->setText(creditText());
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(programName());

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
    setTabOrder(cbStart, cbChooseProfilerXML);
    setTabOrder(cbChooseProfilerXML, cbChooseExportFolder);
    textProfilerXML->setFocus();

    // The window opens at its least size for the desktop's font; no size is stored.
    layOut();
    resize(minimumSize());
    layOut();

    connect(cbStart, &QPushButton::clicked, this, [this] { cbStart_Click(); });
    connect(cbChooseProfilerXML, &QPushButton::clicked, this,
            [this] { choose(frontend::Chooser::chooseProfilerXML); });
    connect(cbChooseExportFolder, &QPushButton::clicked, this,
            [this] { choose(frontend::Chooser::chooseExportFolder); });
    progressRedraw_.setSingleShot(true);
    connect(&progressRedraw_, &QTimer::timeout, this, &frmMain::drawProgressNow);

    setTaskProgress(std::make_unique<LauncherProgress>());
    Form_Load();
}

frmMain::~frmMain() = default;

QString frmMain::creditText()
{
    return QString::fromStdString(frontend::creditText());
}

frontend::FormNeeds frmMain::measuredNeeds() const
{
    // One font for the whole window, the desktop's; each control's own frame and margins from its
    // style, as the style draws it.
    const QFontMetrics metrics(font());
    const auto lineHeight = metrics.height();
    const auto textWidth = [&metrics](const QString& text) {
        return metrics.size(Qt::TextSingleLine, text).width();
    };
    const auto buttonNeed = [&](const QPushButton* button) {
        const auto* style = button->style();
        const auto margin = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        const auto frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        return frontend::Size{textWidth(button->text()) + 2 * (margin + frame), lineHeight + 2 * frame};
    };
    frontend::FormNeeds needs;
    for (const auto& layout : frontend::kControls) {
        auto& need = needs.controls[static_cast<std::size_t>(layout.control)];
        auto* control = findChild<QWidget*>(qString(layout.name), Qt::FindDirectChildrenOnly);
        switch (layout.kind) {
        case frontend::ControlKind::Label: {
            auto width = textWidth(static_cast<QLabel*>(control)->text());
            if (layout.control == frontend::Control::labelProgress) {
                for (const auto& sample : frontend::kProgressSamples)
                    width = std::max(width, textWidth(qString(sample)));
            }
            need = {width, lineHeight};
            break;
        }
        case frontend::ControlKind::TextBox: {
            const auto frame = control->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, control);
            need = {0, lineHeight + 2 * frame};
            break;
        }
        case frontend::ControlKind::Button:
            need = buttonNeed(static_cast<QPushButton*>(control));
            break;
        }
    }
    needs.choosers[0] = buttonNeed(cbChooseProfilerXML);
    needs.choosers[1] = buttonNeed(cbChooseExportFolder);
    return needs;
}

void frmMain::layOut()
{
    const auto geometry = frontend::layOutForm(measuredNeeds(), 1, width());
    for (const auto& layout : frontend::kControls) {
        auto* control = findChild<QWidget*>(qString(layout.name), Qt::FindDirectChildrenOnly);
        const auto place = qRect(geometry.of(layout.control));
        // The progress label takes a new text after every title. Were its size free, each text would
        // ask the window for a new layout (an event posted, and the next event pass woken for it), which
        // the window never uses: it places its controls itself, for the widest progress text.
        if (control == labelProgress)
            labelProgress->setFixedSize(place.size());
        control->setGeometry(place);
    }
    for (const auto& layout : frontend::kChoosers)
        chooserButton(layout.chooser)->setGeometry(qRect(geometry.of(layout.chooser)));
    // Only the width does anything for the controls; the height stays the one the font needs.
    const QSize least(geometry.minimum.width, geometry.minimum.height);
    if (minimumSize() != least || maximumHeight() != least.height()) {
        setMinimumSize(least);
        setMaximumHeight(least.height());
    }
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void frmMain::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The desktop's font changed (or the style, with its margins): every text must still fit.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        layOut();
        if (width() < minimumWidth())
            resize(minimumSize());
    }
}

QPushButton* frmMain::chooserButton(frontend::Chooser which) const
{
    return which == frontend::Chooser::chooseExportFolder ? cbChooseExportFolder : cbChooseProfilerXML;
}

QString frmMain::startFolderFor(const QString& boxText)
{
    const auto path = QString::fromStdString(resolvedPathOf(boxText.toStdString()));
    if (!path.isEmpty() && QDir::isAbsolutePath(path)) {
        const QFileInfo named(path);
        if (named.isDir())
            return QDir::cleanPath(named.absoluteFilePath());
        if (const auto folder = named.absoluteDir(); folder.exists())
            return folder.absolutePath();
    }
    const auto documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void frmMain::choose(frontend::Chooser which)
{
    const auto& layout = frontend::layoutOf(which);
    auto* target = layout.box == frontend::Control::textExportFolder ? textExportFolder : textProfilerXML;
    const auto folder = startFolderFor(target->text());
    const auto caption = shown(layout.accessibleName);
    QString picked;
    if (which == frontend::Chooser::chooseExportFolder) {
        picked = QFileDialog::getExistingDirectory(this, caption, folder);
    } else {
        // The file that the box names is chosen already when the dialog opens.
        const QFileInfo named(QString::fromStdString(resolvedPathOf(target->text().toStdString())));
        const auto start =
            named.isFile() && named.absolutePath() == folder ? named.absoluteFilePath() : folder;
        // The patterns stay as they are in every language: the dialog reads them.
        const auto filter = QStringLiteral("%1 (*.xml);;%2 (*)")
                                .arg(qString(i18n::tr("XML files")), qString(i18n::tr("All files")));
        picked = QFileDialog::getOpenFileName(this, caption, start, filter);
    }
    if (picked.isEmpty())
        return;
    target->setText(QDir::toNativeSeparators(picked));
    target->setFocus();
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
