/*
 * Runs a step in a forked child under resource limits and brings its text back through a pipe. The
 * child sets the limits on itself, so the parent keeps its own. The parent reads until the pipe
 * closes, then collects the exit status: 0 for success, 1 for a text not fully written, 2 for an
 * exception.
 */
#include "tests/support/child_process.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnwick::test {

namespace {

// Virtual memory of this process now, from the kernel's own account.
std::uintmax_t addressSpaceBytes()
{
    // The first number in statm is the total size in pages, hence the multiplication by the page
    // size.
    std::ifstream statm("/proc/self/statm");
    std::uintmax_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::uintmax_t>(::sysconf(_SC_PAGESIZE));
}

void setLimit(int resource, rlim_t soft, rlim_t hard)
{
    const rlimit limit{soft, hard};
    if (::setrlimit(resource, &limit) != 0)
        throw std::runtime_error("cannot set a resource limit");
}

} // namespace

void applyLimits(const ChildLimits& limits)
{
    if (limits.fileSize) {
        // Ignored signals stay ignored across exec, so this also holds for a program that the
        // child starts.
        std::signal(SIGXFSZ, SIG_IGN);
        setLimit(RLIMIT_FSIZE, static_cast<rlim_t>(*limits.fileSize), static_cast<rlim_t>(*limits.fileSize));
    }
    // RLIMIT_AS counts the whole address space, so what is already held must be added: 200 MiB
    // held and 50 MiB of headroom give a limit of 250 MiB.
    if (limits.addressSpaceHeadroom)
        setLimit(RLIMIT_AS, static_cast<rlim_t>(addressSpaceBytes() + *limits.addressSpaceHeadroom),
                 RLIM_INFINITY);
}

std::string outputOfChild(const std::function<std::string()>& step, const ChildLimits& limits)
{
    int channel[2];
    if (::pipe(channel) != 0)
        throw std::runtime_error("cannot create a pipe");
    const pid_t child = ::fork();
    if (child == -1)
        throw std::runtime_error("cannot fork");
    if (child == 0) {
        ::close(channel[0]);
        // Nothing may leave the child but through _exit: an exception would carry on with the rest
        // of the test program in here.
        try {
            applyLimits(limits);
            const auto output = step();
            const auto written = ::write(channel[1], output.data(), output.size());
            ::_exit(written == static_cast<ssize_t>(output.size()) ? 0 : 1);
        } catch (...) {
            ::_exit(2);
        }
    }
    ::close(channel[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t count; (count = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(count));
    ::close(channel[0]);
    // Waiting comes after reading: a child with more text than the pipe holds blocks until it is
    // read and would not end.
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    return output;
}

} // namespace tarnwick::test
