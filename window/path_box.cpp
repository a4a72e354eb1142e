#include "path_box.h"

#include <QCompleter>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMimeData>
#include <QUrl>
#include <limits>

namespace tarnwick::window {

PathBox::PathBox(Accepts accepts, QWidget* parent) : QLineEdit(parent), accepts_(accepts)
{
    // Qt's default of 32,767 characters would cut a longer stored path at the next close.
    setMaxLength(std::numeric_limits<int>::max());

    auto* completer = new QCompleter(this);
    auto* model = new QFileSystemModel(completer);
    model->setRootPath(QString());
    QDir::Filters entries = QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden;
    if (accepts == Accepts::File)
        entries |= QDir::Files;
    model->setFilter(entries);
    completer->setModel(model);
    // The model reads a folder only when asked; asking for the folder of the text as it is typed or
    // pasted lets a long path complete at once instead of one folder level per keystroke.
    connect(this, &QLineEdit::textEdited, model,
            [model](const QString& text) { model->index(QFileInfo(text).path()); });
    completer->setCompletionMode(QCompleter::PopupCompletion);
    setCompleter(completer);
}

QString PathBox::droppedPath(const QMimeData* mime) const
{
    if (mime == nullptr || !mime->hasUrls() || mime->urls().size() != 1)
        return {};
    const auto url = mime->urls().constFirst();
    if (!url.isLocalFile())
        return {};
    const auto path = url.toLocalFile();
    const QFileInfo entry(path);
    const bool fits = accepts_ == Accepts::Folder ? entry.isDir() : entry.isFile();
    return fits ? path : QString();
}

bool PathBox::handledAsPath(QDropEvent* event) const
{
    if (!droppedPath(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        return true;
    }
    // A URL of the wrong kind must not land in the box as text either.
    if (event->mimeData()->hasUrls()) {
        event->ignore();
        return true;
    }
    return false;
}

void PathBox::dragEnterEvent(QDragEnterEvent* event)
{
    if (!handledAsPath(event))
        QLineEdit::dragEnterEvent(event);
}

void PathBox::dragMoveEvent(QDragMoveEvent* event)
{
    if (!handledAsPath(event))
        QLineEdit::dragMoveEvent(event);
}

void PathBox::dropEvent(QDropEvent* event)
{
    if (const auto path = droppedPath(event->mimeData()); !path.isEmpty()) {
        setText(path);
        setFocus(Qt::MouseFocusReason);
    }
    if (!handledAsPath(event))
        QLineEdit::dropEvent(event);
}

} // namespace tarnwick::window
