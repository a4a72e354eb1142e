#include "message_dialog.h"

#include "application.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace tarnwick::window {

namespace {

MessageDialog::Answerer& answerer()
{
    static MessageDialog::Answerer instance;
    return instance;
}

void configure(QMessageBox& box, const MessageRequest& request)
{
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(programName());
    box.setText(request.prompt);
    // A path in a message must never be taken for markup. The informative text has no format of its
    // own, so the detail goes in as escaped text that keeps every blank.
    box.setTextFormat(Qt::PlainText);
    if (!request.detail.isEmpty()) {
        box.setInformativeText(
            QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>").arg(request.detail.toHtmlEscaped()));
    }
    if (request.buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
    }
}

} // namespace

MessageAnswer MessageDialog::show(QWidget* parent, const MessageRequest& request)
{
    if (answerer())
        return answerer()(request);

    QPointer<QMessageBox> box = new QMessageBox(parent);
    configure(*box, request);
    const auto pressed = box->exec();
    // The box may already be gone when its parent was destroyed while it was open.
    delete box.data();

    if (request.buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    return pressed == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

void MessageDialog::setAnswerer(Answerer newAnswerer)
{
    answerer() = std::move(newAnswerer);
}

void MessageDialog::dismissOpenBoxes()
{
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            box->done(QMessageBox::No);
    }
}

} // namespace tarnwick::window
