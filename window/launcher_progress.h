#pragma once

#include "frontend/task_progress.h"

#include <QDBusConnection>
#include <QString>

namespace tarnwick::window {

// A run's progress on the program's launcher in a dock (Ubuntu's dock, Plank, KDE's task manager,
// Dash to Dock): the `com.canonical.Unity.LauncherEntry` signal on the session bus, which they read.
// Where no session bus is there, it sends nothing.
class LauncherProgress final : public frontend::TaskProgress
{
public:
    // On the session bus of the user's session.
    LauncherProgress();
    explicit LauncherProgress(const QDBusConnection& bus);

    // Whether a bus is there to tell.
    bool active() const { return bus_.isConnected(); }

    void show(std::size_t converted, std::size_t total) override;
    void showFailure() override;
    void clear() override;

    // The launcher the signal is for: the desktop entry's.
    static QString applicationUri();
    static QString objectPath();

private:
    void send(double progress, bool visible, bool urgent);

    QDBusConnection bus_;
    // The last hundredth sent: a dock needs no more than that, and a signal per title of a large
    // collection would be thousands.
    int sentHundredths_ = -1;
    bool shown_ = false;
};

} // namespace tarnwick::window
