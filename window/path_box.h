#pragma once

#include <QLineEdit>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QFocusEvent;
class QKeyEvent;

namespace tarnwick::window {

// A text box for a path: one line with no length limit of its own, completion of paths from the
// file system while typing, and a file or folder dropped from a file manager sets its text.
//
// The completion list only ever offers: while it is open, Tab and Shift+Tab close it and move the
// focus at once, a click anywhere acts on the first click, Escape closes it, and the text stays as
// typed unless an entry is picked (Enter or a click on it).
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
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Accepts a drop that the box takes and refuses other URLs; false leaves the event to Qt's own
    // handling of dropped text.
    bool handledAsPath(QDropEvent* event) const;
    bool listIsOpen() const;
    void folderRead(const QString& folder);

    Accepts accepts_;
    // Escape closed the list: a folder read later must not open it again until the text changes.
    bool listDismissed_ = false;
    // A key that the box hands to the list comes back to the box through the completer.
    bool handingKeyToTheList_ = false;
};

} // namespace tarnwick::window
