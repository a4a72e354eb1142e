#include "window/message_dialog.h"

#include "window/application.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>

namespace tarnwick::window {

namespace {

// A zero-width space: an invisible place where a line may break. Lines break by themselves between
// words and after a folder separator; this goes only into a run of characters too long for a line
// (a long file name), and never into a copy of the text.
constexpr QChar kBreakHere(0x200B);
// Longest run of characters that is never broken; longer runs break after it.
constexpr int kLongestUnbrokenRun = 32;
// The width of a box's text, in average characters of the font: wide enough to read a path
// comfortably, narrow enough to read a line at a glance.
constexpr int kTextWidthInCharacters = 60;

// Lines of a message may break inside any run too long for one line, so that nothing is ever cut
// off.
QString breakable(const QString& text)
{
    QString result;
    result.reserve(text.size() + text.size() / kLongestUnbrokenRun);
    int run = 0;
    for (const QChar c : text) {
        result += c;
        if (c.isSpace() || c == QLatin1Char('/') || c == QLatin1Char('\\')) {
            run = 0;
        } else if (++run >= kLongestUnbrokenRun) {
            result += kBreakHere;
            run = 0;
        }
    }
    return result;
}

QString withoutBreakMarks(QString text)
{
    return text.remove(kBreakHere);
}

// What the user copies from a box is its text as the program gave it: Ctrl+C copies the prompt and
// the detail (not QMessageBox's framed summary of title, text and buttons), and a copy of a
// selection in the box loses the marks that only serve the line breaks.
class ExactCopy final : public QObject
{
public:
    ExactCopy(QMessageBox& box, const QString& prompt, const QString& detail)
        : QObject(&box), box_(box), whole_(detail.isEmpty() ? prompt : prompt + QLatin1Char('\n') + detail)
    {
        box.installEventFilter(this);
        // Only a copy out of this box's own text is changed.
        connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
                [shown = breakable(prompt) + QLatin1Char('\n') + breakable(detail)] {
                    auto* clipboard = QGuiApplication::clipboard();
                    if (const auto copied = clipboard->text();
                        copied.contains(kBreakHere) && shown.contains(copied))
                        clipboard->setText(withoutBreakMarks(copied));
                });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &box_ || event->type() != QEvent::KeyPress ||
            !static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy))
            return false;
        QString copied = whole_;
        for (const auto* label : box_.findChildren<QLabel*>()) {
            if (label->hasSelectedText())
                copied = withoutBreakMarks(label->selectedText());
        }
        QGuiApplication::clipboard()->setText(copied);
        return true;
    }

private:
    QMessageBox& box_;
    const QString whole_;
};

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
    // The user can select a path in the box and copy it.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    new ExactCopy(box, prompt, detail);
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
