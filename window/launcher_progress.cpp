/*
 * Turns a run's converted and total counts into D-Bus signals for the launcher. Repeated calls to
 * show() send a signal only when the whole hundredth changes, and showFailure() reuses the last
 * one. clear() hides the bar and resets that state for the next run.
 */
#include "window/launcher_progress.h"

#include <QDBusMessage>
#include <QVariantMap>

namespace tarnwick::window {

LauncherProgress::LauncherProgress() : LauncherProgress(QDBusConnection::sessionBus())
{}

LauncherProgress::LauncherProgress(const QDBusConnection& bus) : bus_(bus)
{}

QString LauncherProgress::applicationUri()
{
    return QStringLiteral("application://org.tarnwick.Tarnwick.desktop");
}

QString LauncherProgress::objectPath()
{
    return QStringLiteral("/org/tarnwick/Tarnwick/LauncherEntry");
}

void LauncherProgress::send(double progress, bool visible, bool urgent)
{
    if (!active())
        return;
    auto signal = QDBusMessage::createSignal(
        objectPath(), QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    signal << applicationUri()
           << QVariantMap{{QStringLiteral("progress"), progress},
                          {QStringLiteral("progress-visible"), visible},
                          {QStringLiteral("urgent"), urgent}};
    bus_.send(signal);
}

void LauncherProgress::show(std::size_t converted, std::size_t total)
{
    if (total == 0)
        return;
    // Truncated, so 299 of 300 gives 99, and 100 comes only once converted reaches total.
    const auto hundredths =
        static_cast<int>(100 * static_cast<double>(converted) / static_cast<double>(total));
    if (shown_ && hundredths == sentHundredths_)
        return;
    shown_ = true;
    sentHundredths_ = hundredths;
    send(static_cast<double>(converted) / static_cast<double>(total), true, false);
}

void LauncherProgress::showFailure()
{
    // The launcher asks for attention; the bar stays where the run stopped.
    send(sentHundredths_ < 0 ? 0.0 : sentHundredths_ / 100.0, true, true);
    // Set even when no show() came before, so that a later clear() still withdraws the bar and the
    // urgent mark.
    shown_ = true;
}

void LauncherProgress::clear()
{
    if (!shown_)
        return;
    shown_ = false;
    // With -1, a failure before the next show() reports 0.0 instead of the old position.
    sentHundredths_ = -1;
    send(0.0, false, false);
}

} // namespace tarnwick::window
