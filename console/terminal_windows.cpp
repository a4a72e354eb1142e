#include "terminal.h"

#include <atomic>
#include <csignal>
#include <io.h>
#include <stdio.h>
#include <windows.h>

namespace tarnwick::console {

namespace {

std::atomic<int> firstStopSignal{0};

BOOL WINAPI noteStopRequest(DWORD event)
{
    int signal = 0;
    switch (event) {
    case CTRL_C_EVENT:
        signal = SIGINT;
        break;
    case CTRL_BREAK_EVENT:
        signal = SIGBREAK;
        break;
    default: // closing the console, a logoff or a shutdown
        signal = SIGTERM;
        break;
    }
    int none = 0;
    // A second request is not handled here, so Windows ends the program at once.
    return firstStopSignal.compare_exchange_strong(none, signal) ? TRUE : FALSE;
}

} // namespace

bool standardErrorIsTerminal()
{
    return _isatty(_fileno(stderr)) != 0;
}

void watchStopRequests()
{
    SetConsoleCtrlHandler(noteStopRequest, TRUE);
}

int stopRequest()
{
    return firstStopSignal.load();
}

const char* stopRequestName(int signal)
{
    switch (signal) {
    case SIGINT:
        return "Ctrl-C";
    case SIGBREAK:
        return "Ctrl-Break";
    default:
        return "the closing console";
    }
}

} // namespace tarnwick::console
