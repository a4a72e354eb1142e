#pragma once

#include "frontend/form_behaviour.h"
#include "frontend/form_layout.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tarnwick::window {

// The program's only window in Qt: the two path boxes, "Go!" and the progress label. What it does
// is FormBehaviour's; this class draws it and pumps Qt's events.
class frmMain : public QWidget, public frontend::FormBehaviour
{
    Q_OBJECT

public:
    explicit frmMain(QWidget* parent = nullptr);
    // The runs go to `fileSystem`, which must outlive the window.
    explicit frmMain(FileSystem& fileSystem, QWidget* parent = nullptr);
    ~frmMain() override;

    QLabel* const labelProfilerXML;
    QLineEdit* const textProfilerXML;
    QLabel* const labelExportFolder;
    QLineEdit* const textExportFolder;
    QPushButton* const cbStart;
    QLabel* const labelProgress;
    QLabel* const labelCopyright;
    // The "..." buttons at the right end of the boxes, beyond the seven controls of the design.
    QPushButton* const cbChooseProfilerXML;
    QPushButton* const cbChooseExportFolder;

    std::string GetText(TextBox box) override;
    void SetText(TextBox box, const std::string& text) override;
    void SetCaption(const std::string& text) override;

    // Closes the window on the operating system's request (a logout, SIGTERM, SIGHUP): an open message
    // box is answered as if with No or OK first, every run in progress ends quietly, and a notice that
    // the paths could not be stored goes to standard error.
    void closeForSessionEnd();

    // The credit line at the bottom of the window.
    static QString creditText();

    // The folder that a chooser's dialog opens in for a box that holds `boxText`: the folder the text
    // names, else the folder of the file it names, else the user's documents folder.
    static QString startFolderFor(const QString& boxText);

    // Opens the platform's dialog for the box of `chooser`; a pick replaces the box's text with the
    // path in the platform's own form, Cancel changes nothing.
    void choose(frontend::Chooser chooser);

    // What the layout asks of every control in the window's font now.
    frontend::FormNeeds measuredNeeds() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

    MessageAnswer showMessageBox(const Message& message) override;
    void pumpEvents() override;

private:
    QLineEdit* box(TextBox which) const;
    QPushButton* chooserButton(frontend::Chooser which) const;
    // Places the controls for the font and the width the window has now, and sets its least size.
    void layOut();
    void drawProgressNow();

    // One frame of a 60 Hz display: the progress label is redrawn at most this often.
    static constexpr qint64 kFrameMilliseconds = 16;

    QElapsedTimer progressFrame_; // since the progress label was last allowed to draw
    QTimer progressRedraw_;       // draws the last text of a burst when its frame is over
};

} // namespace tarnwick::window
