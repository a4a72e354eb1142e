/*
 * Draws progress on the window's taskbar button through a COM object created at first use and
 * released in the destructor. The methods share shown_: show sets the normal state only while it
 * is false, so a bar in the error state keeps that colour until clear.
 */
#include "win32/taskbar_progress.h"

#include <shobjidl.h>

namespace tarnwick::win32 {

TaskbarProgress::TaskbarProgress(HWND window) : window_(window)
{}

TaskbarProgress::~TaskbarProgress()
{
    if (taskbar_ != nullptr)
        taskbar_->Release();
}

bool TaskbarProgress::active()
{
    // Asked for once the window has its button: a run starts from a click on the shown window.
    if (!asked_) {
        // Set before the attempt, so a failed creation is not tried again on later calls.
        asked_ = true;
        if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                       reinterpret_cast<void**>(&taskbar_))) &&
            FAILED(taskbar_->HrInit())) {
            taskbar_->Release();
            taskbar_ = nullptr;
        }
    }
    return taskbar_ != nullptr;
}

void TaskbarProgress::show(std::size_t converted, std::size_t total)
{
    if (total == 0 || !active())
        return;
    // Rounds down: 2 of 300 gives 0, 3 of 300 gives 1, and calls in between return early.
    const auto hundredths =
        static_cast<int>(100 * static_cast<double>(converted) / static_cast<double>(total));
    if (shown_ && hundredths == shownHundredths_)
        return;
    if (!shown_)
        taskbar_->SetProgressState(window_, TBPF_NORMAL);
    shown_ = true;
    shownHundredths_ = hundredths;
    taskbar_->SetProgressValue(window_, converted, total);
}

void TaskbarProgress::showFailure()
{
    if (!active())
        return;
    // The bar stays where the run stopped, in the error colour.
    taskbar_->SetProgressState(window_, TBPF_ERROR);
    // Without a bar yet, a full one (1 of 1) carries the error colour.
    if (!shown_)
        taskbar_->SetProgressValue(window_, 1, 1);
    shown_ = true;
}

void TaskbarProgress::clear()
{
    // Testing shown_ first keeps a clear with nothing shown from creating the list.
    if (!shown_ || !active())
        return;
    shown_ = false;
    shownHundredths_ = -1;
    taskbar_->SetProgressState(window_, TBPF_NOPROGRESS);
}

} // namespace tarnwick::win32
