/*
 * Runs a program as a child process and collects its exit status and what it prints. start creates
 * two pipes and forks; the child goes through startChild to execv, while the parent keeps the pid
 * and the read ends. runProgram and finishProgram empty both pipes before they call waitpid,
 * because a child blocked on a full pipe would never end. finishProgram closes the descriptors and
 * reaps the child, so it must be called once for a StartedProgram.
 */
#include "tests/console/program_runner.h"

#include <array>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnwick::test {

namespace {

// Has no destructor on purpose of use: the read ends outlive this object inside StartedProgram, so
// the functions here close each end by hand.
struct Pipe
{
    int readEnd = -1;
    int writeEnd = -1;

    Pipe()
    {
        int ends[2];
        if (pipe(ends) != 0)
            throw std::runtime_error("cannot create a pipe");
        readEnd = ends[0];
        writeEnd = ends[1];
    }
};

// Runs in the forked child and never returns. _exit skips the exit handlers and stream buffers
// copied from the parent, which would otherwise run or be written a second time.
[[noreturn]] void startChild(const std::string& program, const std::vector<std::string>& arguments,
                             const ChildLimits& limits, const Pipe& out, const Pipe& err)
{
    try {
        applyLimits(limits);
    } catch (...) {
        // An exception that got out would let the child go on as a second copy of the test
        // program.
        _exit(126);
    }
    const int input = open("/dev/null", O_RDONLY);
    dup2(input, STDIN_FILENO);
    dup2(out.writeEnd, STDOUT_FILENO);
    dup2(err.writeEnd, STDERR_FILENO);
    for (const int end : {input, out.readEnd, out.writeEnd, err.readEnd, err.writeEnd})
        close(end);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // execv finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

// Reads both pipes as the program fills them, so that neither can block it.
void drain(int outEnd, int errEnd, ProgramRun& run)
{
    std::array<pollfd, 2> ends{pollfd{outEnd, POLLIN, 0}, pollfd{errEnd, POLLIN, 0}};
    std::array<std::string*, 2> targets{&run.out, &run.err};
    std::array<char, 4096> buffer;
    int open = 2;
    while (open > 0) {
        if (poll(ends.data(), ends.size(), -1) < 0)
            break;
        for (std::size_t i = 0; i < ends.size(); ++i) {
            if (ends[i].fd < 0 || ends[i].revents == 0)
                continue;
            const auto count = read(ends[i].fd, buffer.data(), buffer.size());
            if (count > 0) {
                targets[i]->append(buffer.data(), static_cast<std::size_t>(count));
            } else {
                close(ends[i].fd);
                // poll skips entries with a negative descriptor, so the other pipe can be read on
                // alone.
                ends[i].fd = -1;
                --open;
            }
        }
    }
}

} // namespace

namespace {

StartedProgram start(const std::string& program, const std::vector<std::string>& arguments,
                     const ChildLimits& limits)
{
    const Pipe out;
    const Pipe err;
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("cannot start " + program);
    if (child == 0)
        startChild(program, arguments, limits, out, err);
    // While the parent held a write end, read would never report the end of the output and drain
    // would wait for ever.
    close(out.writeEnd);
    close(err.writeEnd);
    return {child, out.readEnd, err.readEnd};
}

} // namespace

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const ChildLimits& limits)
{
    const auto started = start(program, arguments, limits);
    ProgramRun run;
    drain(started.outEnd, started.errEnd, run);
    int status = 0;
    if (waitpid(started.pid, &status, 0) == started.pid && WIFEXITED(status))
        run.exitStatus = WEXITSTATUS(status);
    return run;
}

StartedProgram startProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    return start(program, arguments, {});
}

ProgramRun finishProgram(const StartedProgram& started, int signal)
{
    // The child has not been waited for yet, so the pid is still its own even if it has already
    // ended.
    if (signal != 0)
        kill(started.pid, signal);
    ProgramRun run;
    drain(started.outEnd, started.errEnd, run);
    int status = 0;
    // SIGTERM, number 15, gives 143.
    if (waitpid(started.pid, &status, 0) == started.pid)
        run.exitStatus = WIFEXITED(status)     ? WEXITSTATUS(status)
                         : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                               : -1;
    return run;
}

} // namespace tarnwick::test
