#include "window/path_box.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <limits>

namespace tarnwick::window {

namespace {

QString homeFolder()
{
    auto home = QDir::homePath();
    // "~/x" with a home of "/" must not become "//x".
    if (home.endsWith(QLatin1Char('/')))
        home.chop(1);
    return home;
}

bool startsAtHome(const QString& text)
{
    return text == QLatin1String("~") || text.startsWith(QLatin1String("~/"));
}

// The text with a leading "~" as the home folder, as a run takes it.
QString expandedHome(const QString& text)
{
    return startsAtHome(text) ? homeFolder() + text.mid(1) : text;
}

// Completes "~/Doc" from the home folder and offers the entries in the form typed ("~/Documents").
class HomeCompleter : public QCompleter
{
public:
    using QCompleter::QCompleter;

    QStringList splitPath(const QString& path) const override
    {
        return QCompleter::splitPath(expandedHome(path));
    }

    QString pathFromIndex(const QModelIndex& index) const override
    {
        auto path = QCompleter::pathFromIndex(index);
        const auto home = homeFolder();
        if (startsAtHome(completionPrefix()) && path.startsWith(home) &&
            (path.size() == home.size() || path.at(home.size()) == QLatin1Char('/')))
            path.replace(0, home.size(), QStringLiteral("~"));
        return path;
    }
};

} // namespace

PathBox::PathBox(Accepts accepts, QWidget* parent) : QLineEdit(parent), accepts_(accepts)
{
    // Qt's default of 32,767 characters would cut a longer stored path at the next close.
    setMaxLength(std::numeric_limits<int>::max());

    auto* completer = new HomeCompleter(this);
    auto* model = new QFileSystemModel(completer);
    model->setRootPath(QString());
    QDir::Filters entries = QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden;
    if (accepts == Accepts::File)
        entries |= QDir::Files;
    model->setFilter(entries);
    completer->setModel(model);
    // The completer opens its list again whenever a folder it waited for has been read, even when
    // the focus has long moved on. It opens here only for the folder of the text in the box that
    // has the focus.
    disconnect(model, &QFileSystemModel::directoryLoaded, completer, nullptr);
    connect(model, &QFileSystemModel::directoryLoaded, this, &PathBox::folderRead);
    // The model reads a folder only when asked; asking for the folder of the text as it is typed or
    // pasted lets a long path complete at once instead of one folder level per keystroke.
    connect(this, &QLineEdit::textEdited, this, [this, model](const QString& text) {
        listDismissed_ = false;
        model->index(QFileInfo(expandedHome(text)).path());
    });
    completer->setCompletionMode(QCompleter::PopupCompletion);
    setCompleter(completer);

    // Qt's list is a popup window that grabs the keyboard and the pointer. Under X the grab ends
    // some time after the list has closed, and what a fast typist types in that time, and a click
    // that closes the list, go to the list instead of to the control they were meant for. This
    // list is a window that never takes either: the keys stay with the box, which hands the list
    // what it needs (arrow keys, Enter), and it closes when the focus leaves the box.
    auto* list = completer->popup();
    list->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    list->setFocusProxy(nullptr);
    list->setAttribute(Qt::WA_ShowWithoutActivating);
    list->installEventFilter(this);
    removeEventFilter(completer);
}

bool PathBox::eventFilter(QObject* watched, QEvent* event)
{
    auto* list = completer() != nullptr ? completer()->popup() : nullptr;
    if (list == nullptr)
        return QLineEdit::eventFilter(watched, event);
    // While the list is open, a press anywhere else in the program closes it as a popup closes, and
    // goes on to where it was meant; so does a move of the window, which the list would not follow.
    if (watched == list) {
        if (event->type() == QEvent::Show)
            QCoreApplication::instance()->installEventFilter(this);
        else if (event->type() == QEvent::Hide)
            QCoreApplication::instance()->removeEventFilter(this);
    } else if (list->isVisible() && watched->isWidgetType()) {
        const auto* widget = static_cast<QWidget*>(watched);
        const bool press = event->type() == QEvent::MouseButtonPress ||
                           event->type() == QEvent::NonClientAreaMouseButtonPress;
        const bool inTheList = widget == list || list->isAncestorOf(widget);
        if ((press && !inTheList) || (event->type() == QEvent::Move && widget == window()))
            list->hide();
    }
    return QLineEdit::eventFilter(watched, event);
}

void PathBox::folderRead(const QString& folder)
{
    auto* completer = this->completer();
    if (completer == nullptr || listDismissed_ || !hasFocus() || completer->popup()->isVisible())
        return;
    const auto typed = text();
    if (typed.isEmpty() || completer->completionPrefix() != typed ||
        QFileInfo(expandedHome(typed)).path() != folder)
        return;
    completer->complete();
}

bool PathBox::listIsOpen() const
{
    return completer() != nullptr && completer()->popup()->isVisible();
}

void PathBox::keyPressEvent(QKeyEvent* event)
{
    if (listIsOpen() && !handingKeyToTheList_) {
        switch (event->key()) {
        case Qt::Key_Escape:
            completer()->popup()->hide();
            listDismissed_ = true;
            event->accept();
            return;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            // The completer moves through the list and picks the entry; it asks the box first, which
            // must then treat the key as its own.
            handingKeyToTheList_ = true;
            QCoreApplication::sendEvent(completer()->popup(), event);
            handingKeyToTheList_ = false;
            event->accept();
            return;
        }
        default:
            break;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void PathBox::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // An entry that is only highlighted (arrow keys) must not replace the text; the box connects
    // the completer anew each time it takes the focus.
    if (auto* completer = this->completer())
        disconnect(completer, qOverload<const QString&>(&QCompleter::highlighted), nullptr, nullptr);
}

void PathBox::focusOutEvent(QFocusEvent* event)
{
    if (listIsOpen())
        completer()->popup()->hide();
    QLineEdit::focusOutEvent(event);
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
