#pragma once

#include <string>
#include <vector>

namespace tarnwick::testing {

// What a program run left behind: its exit status and everything it printed.
struct ProgramRun
{
    int exitStatus = -1;
    std::string out;
    std::string err;
};

// Runs a program with these arguments, standard output and standard error captured apart (neither is
// a terminal), and waits for it to end.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments);

} // namespace tarnwick::testing
