#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tarnwick::test {

// What a program run left behind: its exit status and everything it printed.
struct ProgramRun
{
    int exitStatus = -1;
    std::string out;
    std::string err;
};

struct RunLimits
{
    // The largest file the program may write, in bytes: a full disk made real. The signal that the
    // limit would send is ignored, so writes beyond it fail with "File too large".
    std::optional<off_t> fileSize;
};

// Runs a program with these arguments and waits for it to end. Standard output and standard error
// are captured apart through pipes (so neither is a terminal, and neither counts against a file size
// limit); standard input is empty.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const RunLimits& limits = {});

} // namespace tarnwick::test
