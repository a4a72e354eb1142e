// Preloaded into tarnwick-convert by the stop tests (LD_PRELOAD), so that a stop request arrives at a
// known point instead of after a guessed delay: before it creates disc-ID file number
// TARNWICK_HOLD_BEFORE_FILE (counted from 1), the program writes one byte to the descriptor
// TARNWICK_HOLD_NOTIFY_FD and then waits, inside a blocking read of TARNWICK_HOLD_RELEASE_FD, until the
// test writes a byte there or closes it. Every file is created by one openat with O_CREAT or O_TMPFILE,
// whichever way the program names its files.

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

int numberFrom(const char* name)
{
    const char* text = std::getenv(name);
    return text == nullptr ? -1 : std::atoi(text);
}

int filesCreated = 0;

void holdIfDue()
{
    static const int holdBefore = numberFrom("TARNWICK_HOLD_BEFORE_FILE");
    if (++filesCreated != holdBefore)
        return;
    const char byte = 'h';
    if (::write(numberFrom("TARNWICK_HOLD_NOTIFY_FD"), &byte, 1) != 1)
        return;
    char answer = 0;
    while (::read(numberFrom("TARNWICK_HOLD_RELEASE_FD"), &answer, 1) < 0 && errno == EINTR) {
    }
}

} // namespace

extern "C" int openat(int folder, const char* path, int flags, ...)
{
    mode_t mode = 0;
    const bool creates = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
    if (creates) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, unsigned int));
        va_end(arguments);
        holdIfDue();
    }
    return static_cast<int>(::syscall(SYS_openat, folder, path, flags, mode));
}
