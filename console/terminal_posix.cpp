#include "terminal.h"

#include <array>
#include <csignal>
#include <unistd.h>

namespace tarnwick::console {

namespace {

volatile std::sig_atomic_t firstStopSignal = 0;

constexpr std::array kStopSignals{SIGINT, SIGTERM, SIGHUP};

extern "C" void noteStopRequest(int signal)
{
    if (firstStopSignal == 0)
        firstStopSignal = signal;
}

} // namespace

bool standardErrorIsTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

void watchStopRequests()
{
    struct sigaction action
    {};
    action.sa_handler = noteStopRequest;
    sigemptyset(&action.sa_mask);
    // Writes go on after the handler (SA_RESTART), so the file being written is finished; the handler
    // then gives way to the default action for a second request (SA_RESETHAND).
    action.sa_flags = static_cast<int>(SA_RESTART | SA_RESETHAND);
    for (const int signal : kStopSignals) {
        struct sigaction previous
        {};
        // A signal that the shell set to be ignored (a background job's SIGINT) stays ignored.
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

int stopRequest()
{
    return firstStopSignal;
}

const char* stopRequestName(int signal)
{
    switch (signal) {
    case SIGINT:
        return "SIGINT (Ctrl-C)";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

} // namespace tarnwick::console
