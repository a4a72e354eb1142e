#include "message_dialog.h"

#include "application.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>

namespace tarnwick::window {

namespace {

// A zero-width space: an invisible place where a line may break.
constexpr QChar kBreakHere(0x200B);
// Longest run of characters that is never broken; longer runs (a long file name) break after it.
constexpr int kLongestUnbrokenRun = 32;
// The width of a box's text, in average characters of the font: wide enough to read a path
// comfortably, narrow enough to read a line at a glance.
constexpr int kTextWidthInCharacters = 60;

// Lines of a message may break after every folder separator, so that a long path wraps between
// folder names, and inside any run too long for one line, so that nothing is ever cut off.
QString breakable(const QString& text)
{
    QString result;
    result.reserve(text.size() + text.size() / 8);
    int run = 0;
    for (const QChar c : text) {
        result += c;
        if (c.isSpace()) {
            run = 0;
        } else if (c == QLatin1Char('/') || c == QLatin1Char('\\')) {
            result += kBreakHere;
            run = 0;
        } else if (++run >= kLongestUnbrokenRun) {
            result += kBreakHere;
            run = 0;
        }
    }
    return result;
}

// Qt sizes a box by its prompt alone: a short prompt gives a narrow box in which a detail line wraps
// in the middle of names. A spacer across the whole grid gives every box the same readable width.
void keepReadableWidth(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr)
        return;
    const int width = box.fontMetrics().averageCharWidth() * kTextWidthInCharacters;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

void configure(QMessageBox& box, const Message& message)
{
    const auto prompt = QString::fromStdString(message.prompt);
    const auto detail = QString::fromStdString(message.detail);
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(programName());
    box.setText(breakable(prompt));
    // A path in a message must never be taken for markup. The informative text has no format of its
    // own, so the detail goes in as escaped text that keeps every blank.
    box.setTextFormat(Qt::PlainText);
    if (!detail.isEmpty()) {
        box.setInformativeText(QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>")
                                   .arg(breakable(detail).toHtmlEscaped()));
    }
    if (message.buttons == MessageButtons::YesNo) {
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

MessageAnswer MessageDialog::show(QWidget* parent, const Message& message)
{
    QPointer<QMessageBox> box = new QMessageBox(parent);
    configure(*box, message);
    keepReadableWidth(*box);
    const auto pressed = box->exec();
    // The box may already be gone when its parent was destroyed while it was open.
    delete box.data();
    return pressed == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

void MessageDialog::dismissOpenBoxes()
{
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            box->done(QMessageBox::No);
    }
}

} // namespace tarnwick::window
