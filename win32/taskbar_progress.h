#pragma once

#include "frontend/task_progress.h"

#include <windows.h>

struct ITaskbarList3;

namespace tarnwick::win32 {

// A run's progress on the window's taskbar button (ITaskbarList3, Windows 7 and later): the bar fills
// with the titles, turns to the error state when a failure ends the run, and goes at the end. Where
// the taskbar offers no such list, it shows nothing.
class TaskbarProgress final : public frontend::TaskProgress
{
public:
    // For the taskbar button of `window`, which outlives this object.
    explicit TaskbarProgress(HWND window);
    ~TaskbarProgress() override;
    TaskbarProgress(const TaskbarProgress&) = delete;
    TaskbarProgress& operator=(const TaskbarProgress&) = delete;

    // Whether the taskbar's list could be had (it is asked for at the first use).
    bool active();

    void show(std::size_t converted, std::size_t total) override;
    void showFailure() override;
    void clear() override;

private:
    HWND window_;
    ITaskbarList3* taskbar_ = nullptr;
    bool asked_ = false;
    // The last hundredth shown: a taskbar needs no more, and a call per title of a large collection
    // would be thousands of calls into the shell.
    int shownHundredths_ = -1;
    bool shown_ = false;
};

} // namespace tarnwick::win32
