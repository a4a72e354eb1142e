/*
 * Carries a signal from its handler, where hardly any call is allowed, to the Qt event loop. The
 * handler writes one byte into a socket pair; a notifier on the other end wakes the loop, empties
 * the socket and emits requested(). The constructor installs the handlers last and the destructor
 * puts the earlier ones back first, so the handler runs only while the pair is open.
 */
#include "conversion/translation.h"
#include "window/termination_request.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace tarnwick::window {

namespace {

// The writing end of the pipe, for the signal handler; -1 while no TerminationRequest exists.
volatile std::sig_atomic_t signalWriteEnd = -1;

// Ctrl-C in the terminal that started the window is a request to close like any other.
constexpr std::array kSignals{SIGINT, SIGTERM, SIGHUP};

extern "C" void onTerminationSignal(int)
{
    // The signal may land between a failing call and its check of errno, which write() could
    // overwrite.
    const auto savedErrno = errno;
    const char byte = 1;
    // Only async-signal-safe calls here; a full pipe already holds a pending request.
    [[maybe_unused]] const auto written = ::write(signalWriteEnd, &byte, 1);
    errno = savedErrno;
}

} // namespace

struct TerminationRequest::Platform
{
    std::array<int, 2> pipe{-1, -1};
    std::unique_ptr<QSocketNotifier> notifier;
    std::array<struct sigaction, kSignals.size()> previous{};
};

TerminationRequest::TerminationRequest(QObject* parent)
    : QObject(parent), platform_(std::make_unique<Platform>())
{
    auto& pipe = platform_->pipe;
    // On failure both ends stay -1, which tells the destructor that no handler was installed.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pipe.data()) != 0) {
        const std::string reason = std::strerror(errno);
        qWarning("Tarnwick: %s",
                 i18n::format(i18n::tr("cannot watch for termination requests: %1"), {reason}).c_str());
        return;
    }
    // Without O_NONBLOCK the handler could hang on a full socket, and the draining loop on an
    // empty one.
    for (const int end : pipe) {
        ::fcntl(end, F_SETFD, FD_CLOEXEC);
        ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
    }
    signalWriteEnd = pipe[1];

    platform_->notifier = std::make_unique<QSocketNotifier>(pipe[0], QSocketNotifier::Read);
    connect(platform_->notifier.get(), &QSocketNotifier::activated, this, [this] {
        std::array<char, 16> drained{};
        // Signals that pile up before this runs give one requested(): 20 waiting bytes take reads
        // of 16 and 4, then a failing read ends the loop.
        while (::read(platform_->pipe[0], drained.data(), drained.size()) > 0) {
        }
        emit requested();
    });

    struct sigaction action
    {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &action, &platform_->previous[i]);
}

TerminationRequest::~TerminationRequest()
{
    if (platform_->pipe[0] < 0)
        return;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &platform_->previous[i], nullptr);
    signalWriteEnd = -1;
    // The notifier must go before the descriptor it watches is closed.
    platform_->notifier.reset();
    for (const int end : platform_->pipe)
        ::close(end);
}

} // namespace tarnwick::window
