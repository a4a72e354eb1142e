#pragma once

#include "frontend/form_behaviour.h"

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

    std::string GetText(TextBox box) override;
    void SetText(TextBox box, const std::string& text) override;
    void SetCaption(const std::string& text) override;

    // Closes the window on the operating system's request (a logout, SIGTERM, SIGHUP): an open message
    // box is answered as if with No or OK first, every run in progress ends quietly, and a notice that
    // the paths could not be stored goes to standard error.
    void closeForSessionEnd();

    // The credit line at the bottom of the window.
    static QString creditText();

protected:
    void closeEvent(QCloseEvent* event) override;

    MessageAnswer showMessageBox(const Message& message) override;
    void pumpEvents() override;

private:
    QLineEdit* box(TextBox which) const;
    void drawProgressNow();

    // One frame of a 60 Hz display: the progress label is redrawn at most this often.
    static constexpr qint64 kFrameMilliseconds = 16;

    QElapsedTimer progressFrame_; // since the progress label was last allowed to draw
    QTimer progressRedraw_;       // draws the last text of a burst when its frame is over
};

} // namespace tarnwick::window
