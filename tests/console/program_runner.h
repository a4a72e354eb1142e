#pragma once

#include "tests/support/child_process.h"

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

// A program that runs on while the caller goes on, as startProgram left it.
struct StartedProgram
{
    int pid = -1;
    int outEnd = -1;
    int errEnd = -1;
};

// Starts a program as runProgram does, without waiting for it.
StartedProgram startProgram(const std::string& program, const std::vector<std::string>& arguments);

// Sends `signal` to the program (none for 0), then waits for it to end and collects what it printed.
// A program that a signal ended gets 128 and the signal's number as its exit status, as a shell says.
ProgramRun finishProgram(const StartedProgram& started, int signal = 0);

} // namespace tarnwick::test
