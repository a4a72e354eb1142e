#pragma once

#include "conversion/file_system.h"
#include "conversion/window_services.h"
#include "frontend/message_seam.h"
#include "frontend/path_store.h"
#include "frontend/task_progress.h"

#include <memory>
#include <string>

namespace tarnwick::frontend {

// What the program's window `frmMain` does, whatever draws it: the load, unload and "Go!" handlers,
// the closed flag, and the two window operations that depend on it (ShowMessage through the message
// seam, ProcessPendingEvents). A window derives from it, implements GetText, SetText and SetCaption
// on its controls, draws its own box and pumps its events; it calls Form_Load before it is first
// shown, cbStart_Click on a click of "Go!" and unload() when it is closed.
//
// A run may let a nested run start at its event points, and the window may be closed there. The
// window must stay in existence while a run is still on the stack (runInProgress()); once closed it
// only reports itself closed, so that every run in progress ends at its next step.
class FormBehaviour : public WindowServices
{
public:
    ~FormBehaviour() override;

    // True once the window has been closed; it stays closed.
    bool isUnloaded() const { return unloaded_; }

    // True while a conversion run (or a nested one) is on the stack.
    bool runInProgress() const { return runDepth_ > 0; }

    // The close of the window: the first call runs Form_Unload, later ones do nothing. The close
    // always goes on, also when the paths could not be stored.
    void unload();

    // The system asks the program to end (SIGTERM, SIGHUP, a logout): the close that follows waits for
    // nobody. A notice that the paths could not be stored goes to standard error instead of a box, and
    // so does one that is on screen now, which the window then dismisses unread.
    void stopRequested() { stopRequested_ = true; }

    // Asks the message seam, once; the window's box is what the seam shows when no answerer is set.
    MessageAnswer ShowMessage(const Message& message) override;
    [[nodiscard]] bool ProcessPendingEvents() override;
    // Passes the count on to the desktop's progress display.
    void ReportProgress(std::size_t converted, std::size_t total) override;

    // Where the desktop shows the progress of a run (nothing at first); a failure that ends a run is
    // shown there while its message is open, and the display is cleared when a run ends.
    void setTaskProgress(std::unique_ptr<TaskProgress> progress);

protected:
    // The runs go to `fileSystem`, which must outlive the window.
    FormBehaviour(std::unique_ptr<PathStore> store, FileSystem& fileSystem);

    void Form_Load();
    void cbStart_Click();

    // The window's own box, which the seam shows when no answerer is set, and how it pumps. GetText,
    // SetText and SetCaption are the window's own too: they draw and need nothing of the behaviour.
    virtual MessageAnswer showMessageBox(const Message& message) = 0;
    virtual void pumpEvents() = 0;

private:
    void Form_Unload();

    std::unique_ptr<PathStore> store_;
    FileSystem& fileSystem_;
    std::unique_ptr<TaskProgress> taskProgress_ = std::make_unique<NoTaskProgress>();
    bool unloaded_ = false;
    bool stopRequested_ = false;
    int runDepth_ = 0;
};

} // namespace tarnwick::frontend
