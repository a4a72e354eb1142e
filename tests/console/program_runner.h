#pragma once

#include "child_process.h"

#include <string>
#include <vector>

namespace tarnwick::test {

// What a program run left behind: its exit status and everything it printed.
struct ProgramRun
{
    int exitStatus = -1;
    std::string out;
    std::string err;
};

// Runs a program with these arguments under these limits and waits for it to end. Standard output
// and standard error are captured apart through pipes (so neither is a terminal, and neither counts
// against a file size limit); standard input is empty.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const ChildLimits& limits = {});

} // namespace tarnwick::test
