#include "program_runner.h"

#include "temp_folder.h"
#include "text.h"

#include <cstdlib>
#include <sys/wait.h>

namespace tarnwick::testing {

namespace {
std::string shellQuoted(const std::string& argument)
{
    std::string quoted = "'";
    for (const char c : argument)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}
} // namespace

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    const TempFolder capture;
    std::string command = shellQuoted(program);
    for (const auto& argument : arguments)
        command += " " + shellQuoted(argument);
    command += " >" + shellQuoted(capture / "out") + " 2>" + shellQuoted(capture / "err") + " </dev/null";

    const int status = std::system(command.c_str());
    ProgramRun run;
    if (status != -1 && WIFEXITED(status))
        run.exitStatus = WEXITSTATUS(status);
    run.out = readFile(capture.path() / "out");
    run.err = readFile(capture.path() / "err");
    return run;
}

} // namespace tarnwick::testing
