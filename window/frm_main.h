#pragma once

#include "local_file_system.h"
#include "window_services.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tarnwick::window {

// The program's only window: the two path boxes, "Go!" and the progress label.
//
// It is also the window that a conversion run works through (WindowServices). A run started by
// "Go!" may let a nested run start at its event points, and the window may be closed there; the
// window is never destroyed while a run is still on the stack, it only reports itself closed so that
// every run in progress ends at its next step.
class frmMain : public QWidget, public WindowServices
{
    Q_OBJECT

public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    QLabel* const labelProfilerXML;
    QLineEdit* const textProfilerXML;
    QLabel* const labelExportFolder;
    QLineEdit* const textExportFolder;
    QPushButton* const cbStart;
    QLabel* const labelProgress;
    QLabel* const labelCopyright;

    // True once the window has been closed; it stays closed.
    bool isUnloaded() const { return unloaded_; }

    std::string GetText(TextBox box) override;
    void SetText(TextBox box, const std::string& text) override;
    void SetCaption(const std::string& text) override;
    MessageAnswer ShowMessage(const std::string& prompt, MessageButtons buttons,
                              const std::string& detail = {}) override;
    [[nodiscard]] bool ProcessPendingEvents() override;

    // Closes the window on the operating system's request (a logout): an open message box is answered
    // as if with No or OK first, and every run in progress ends quietly.
    void closeForSessionEnd();

    // The credit line at the bottom of the window.
    static QString creditText();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void cbStart_Click();
    void Form_Load();
    void Form_Unload();

    QLineEdit* box(TextBox which) const;
    void drawProgressNow();

    // One frame of a 60 Hz display: the progress label is redrawn at most this often.
    static constexpr qint64 kFrameMilliseconds = 16;

    LocalFileSystem fileSystem_;
    bool unloaded_ = false;
    QElapsedTimer progressFrame_; // since the progress label was last allowed to draw
    QTimer progressRedraw_;       // draws the last text of a burst when its frame is over
};

} // namespace tarnwick::window
