#include "console/terminal.h"
#include "conversion/translation.h"

#include <array>
#include <csignal>
#include <unistd.h>

namespace tarnwick::console {

namespace {

volatile std::sig_atomic_t firstStopSignal = 0;

constexpr std::array kStopSignals{SIGINT, SIGTERM, SIGHUP};
// The stop signals that this program watches: those that the shell did not set to be ignored.
std::array<bool, kStopSignals.size()> watched{};

extern "C" void noteStopRequest(int signal)
{
    if (firstStopSignal == 0)
        firstStopSignal = signal;
    // From now on every stop request, of any of the kinds, takes the default action and ends the
    // program at once, also while it waits inside a call. sigaction is safe in a signal handler.
    struct sigaction byDefault
    {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
        if (watched[i])
            ::sigaction(kStopSignals[i], &byDefault, nullptr);
    }
}

} // namespace

void markRunning()
{}

bool standardErrorIsTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

std::vector<std::string> programArguments(int argc, char** argv)
{
    return {argv + (argc > 0 ? 1 : 0), argv + argc};
}

void prepareStandardStreams()
{
    // Terminals here take UTF-8 as it is.
}

void watchStopRequests()
{
    struct sigaction action
    {};
    action.sa_handler = noteStopRequest;
    // A second request that comes while the first is being noted waits until the handler has set the
    // default action, which it then takes.
    sigemptyset(&action.sa_mask);
    for (const int signal : kStopSignals)
        sigaddset(&action.sa_mask, signal);
    // A call that the first request interrupts goes on (SA_RESTART), so the file being written is
    // finished and the run stops before its next one.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
        struct sigaction previous
        {};
        // A signal that the shell set to be ignored (a background job's SIGINT) stays ignored.
        if (::sigaction(kStopSignals[i], nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        watched[i] = true;
        ::sigaction(kStopSignals[i], &action, nullptr);
    }
}

int stopRequest()
{
    return firstStopSignal;
}

std::string stoppedBy(int signal)
{
    const char* name = nullptr;
    switch (signal) {
    case SIGINT:
        name = "SIGINT (Ctrl-C)";
        break;
    case SIGTERM:
        name = "SIGTERM";
        break;
    case SIGHUP:
        name = "SIGHUP";
        break;
    default:
        return std::string(i18n::tr("Stopped by a signal"));
    }
    // Translators: %1 is the name of a signal, such as "SIGTERM" or "SIGINT (Ctrl-C)".
    return i18n::format(i18n::tr("Stopped by %1"), {name});
}

void reportBrokenPipes()
{
    std::signal(SIGPIPE, SIG_IGN);
}

std::string sameFileNameKey(const std::string& name)
{
    return name;
}

} // namespace tarnwick::console
