#pragma once

#include <QLineEdit>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;

namespace tarnwick::window {

// A text box for a path: one line with no length limit of its own, completion of paths from the
// file system while typing, and a file or folder dropped from a file manager sets its text.
class PathBox : public QLineEdit
{
    Q_OBJECT

public:
    enum class Accepts
    {
        File,
        Folder,
    };

    PathBox(Accepts accepts, QWidget* parent);

    // The local path that a drop of `mime` would set, or the empty text when the drop is not for
    // this box (no local path, or a file where a folder belongs, or the other way round).
    QString droppedPath(const QMimeData* mime) const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Accepts a drop that the box takes and refuses other URLs; false leaves the event to Qt's own
    // handling of dropped text.
    bool handledAsPath(QDropEvent* event) const;

    Accepts accepts_;
};

} // namespace tarnwick::window
