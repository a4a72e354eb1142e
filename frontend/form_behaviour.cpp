#include "frontend/form_behaviour.h"

#include "conversion/conversion_run.h"

#include <iostream>

namespace tarnwick::frontend {

FormBehaviour::FormBehaviour(std::unique_ptr<PathStore> store, FileSystem& fileSystem)
    : store_(std::move(store)), fileSystem_(fileSystem)
{}

FormBehaviour::~FormBehaviour() = default;

void FormBehaviour::Form_Load()
{
    // Each value is moved completely before the next one is read.
    SetText(TextBox::textProfilerXML, store_->profilerXml());
    SetText(TextBox::textExportFolder, store_->exportFolder());
}

void FormBehaviour::unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    Form_Unload();
}

void FormBehaviour::Form_Unload()
{
    const auto failure = store_->store(GetText(TextBox::textProfilerXML), GetText(TextBox::textExportFolder));
    if (failure.empty())
        return;
    // The window is closed by now, so this one box goes past ShowMessage, which shows nothing more.
    if (!stopRequested_)
        MessageSeam::ask(messageOf(MessageId::PathsNotStored, failure),
                         [this](const Message& m) { return showMessageBox(m); });
    // A stop request waits for no answer, and one that came while the box was open dismissed it unread.
    if (stopRequested_)
        std::cerr << "Tarnwick: " << failure << std::endl;
}

void FormBehaviour::cbStart_Click()
{
    ++runDepth_;
    runConversion(*this, fileSystem_);
    --runDepth_;
    taskProgress_->clear();
}

void FormBehaviour::ReportProgress(std::size_t converted, std::size_t total)
{
    if (!unloaded_)
        taskProgress_->show(converted, total);
}

void FormBehaviour::setTaskProgress(std::unique_ptr<TaskProgress> progress)
{
    taskProgress_ = progress ? std::move(progress) : std::make_unique<NoTaskProgress>();
}

MessageAnswer FormBehaviour::ShowMessage(const Message& message)
{
    const auto unanswered = message.buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
    // Once the window is closed the run that asks is on its way out: nothing more appears.
    if (unloaded_)
        return unanswered;
    if (message.id == MessageId::RunFailed)
        taskProgress_->showFailure();
    const auto answer = MessageSeam::ask(message, [this](const Message& m) { return showMessageBox(m); });
    // A close while the box was open (a logout) counts as No, so that the run creates nothing more.
    return unloaded_ ? unanswered : answer;
}

bool FormBehaviour::ProcessPendingEvents()
{
    if (!unloaded_)
        pumpEvents();
    return !unloaded_;
}

} // namespace tarnwick::frontend
