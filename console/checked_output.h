#pragma once

#include <cstdio>
#include <streambuf>

namespace tarnwick::console {

// Hands a standard stream's text to its C stream and keeps the system's reason for the first write
// that failed (a full disk, a closed pipe): the stream's own state says only that something failed.
class CheckedOutputBuffer : public std::streambuf
{
public:
    explicit CheckedOutputBuffer(std::FILE* file);

    // The error number of the first failed write; 0 while every write has gone through.
    int failure() const { return failure_; }

protected:
    int_type overflow(int_type character) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    bool check(bool written);

    std::FILE* file_;
    int failure_ = 0;
};

// Sends std::cout and std::cerr through checked buffers for as long as it lives, so that output the
// user never got cannot end the program with success.
class CheckedStandardStreams
{
public:
    CheckedStandardStreams();
    ~CheckedStandardStreams();
    CheckedStandardStreams(const CheckedStandardStreams&) = delete;
    CheckedStandardStreams& operator=(const CheckedStandardStreams&) = delete;

    // Flushes both streams and returns the exit status to end with: a failed write turns success into
    // ExitStatus::Failed, and a failure on standard output is reported on standard error.
    int finish(int exitStatus);

private:
    CheckedOutputBuffer out_{stdout};
    CheckedOutputBuffer err_{stderr};
    std::streambuf* originalOut_;
    std::streambuf* originalErr_;
};

} // namespace tarnwick::console
