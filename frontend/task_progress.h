#pragma once

#include <cstddef>

namespace tarnwick::frontend {

// Where the desktop shows a run's progress beside the window: the taskbar button on Windows, a dock's
// launcher on Linux. The window's progress label keeps its texts; this only repeats the count.
class TaskProgress
{
public:
    virtual ~TaskProgress() = default;

    // `converted` of `total` titles are done.
    virtual void show(std::size_t converted, std::size_t total) = 0;
    // A failure ended the run: shown as such while its message is open.
    virtual void showFailure() = 0;
    // The run has ended: nothing is shown any more.
    virtual void clear() = 0;
};

// Shows nothing: where the desktop offers no place for it.
class NoTaskProgress final : public TaskProgress
{
public:
    void show(std::size_t, std::size_t) override {}
    void showFailure() override {}
    void clear() override {}
};

} // namespace tarnwick::frontend
