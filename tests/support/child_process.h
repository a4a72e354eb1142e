#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tarnwick::test {

// Limits that make a fault real in a child process, where it cannot reach the test program itself.
struct ChildLimits
{
    // The largest file the child may write, in bytes: a full disk made real. The signal that the
    // limit would send is ignored, so writes beyond it fail with "File too large".
    std::optional<std::uintmax_t> fileSize{};
    // How much address space the child may take beyond what it holds when the limits are set: memory
    // that runs out made real.
    std::optional<std::uintmax_t> addressSpaceHeadroom{};
};

// Sets the limits on the calling process: for a child, before its step or the program it starts.
void applyLimits(const ChildLimits& limits);

// Runs `step` in a child process under `limits` and returns the text the step returned. The child's
// failures cannot reach the parent's test results, so everything the parent checks travels back as
// text; a child that does not end normally fails the test.
std::string outputOfChild(const std::function<std::string()>& step, const ChildLimits& limits = {});

} // namespace tarnwick::test
