/*
 * Replaces the buffers of std::cout and std::cerr so that each character goes straight to stdout
 * or stderr and the first failure is remembered. No put area is set, so text arrives through
 * overflow or xsputn and flushes through sync, and all three report to check. The caller ends with
 * finish, which turns a remembered failure into the exit status, and the destructor then puts the
 * original buffers back.
 */
#include "console/checked_output.h"

#include "console/command_line.h"
#include "console/console_window.h"
#include "conversion/translation.h"

#include <cerrno>
#include <cstring>
#include <iostream>

namespace tarnwick::console {

CheckedOutputBuffer::CheckedOutputBuffer(std::FILE* file) : file_(file)
{}

bool CheckedOutputBuffer::check(bool written)
{
    // Later failures leave the first reason in place. EIO stands in when errno is 0, because a
    // failure_ of 0 means that nothing failed.
    if (!written && failure_ == 0)
        failure_ = errno != 0 ? errno : EIO;
    return written;
}

CheckedOutputBuffer::int_type CheckedOutputBuffer::overflow(int_type character)
{
    // An eof argument brings no character to write, and returning eof itself would signal failure.
    if (traits_type::eq_int_type(character, traits_type::eof()))
        return traits_type::not_eof(character);
    return check(std::fputc(traits_type::to_char_type(character), file_) != EOF) ? character
                                                                                 : traits_type::eof();
}

std::streamsize CheckedOutputBuffer::xsputn(const char* text, std::streamsize count)
{
    const auto written = std::fwrite(text, 1, static_cast<std::size_t>(count), file_);
    check(written == static_cast<std::size_t>(count));
    return static_cast<std::streamsize>(written);
}

int CheckedOutputBuffer::sync()
{
    return check(std::fflush(file_) == 0) ? 0 : -1;
}

CheckedStandardStreams::CheckedStandardStreams()
    : originalOut_(std::cout.rdbuf(&out_)), originalErr_(std::cerr.rdbuf(&err_))
{}

CheckedStandardStreams::~CheckedStandardStreams()
{
    std::cout.rdbuf(originalOut_);
    std::cerr.rdbuf(originalErr_);
}

int CheckedStandardStreams::finish(int exitStatus)
{
    // Standard output is flushed first, so that a failure which shows only now can still be
    // reported on standard error before that is flushed and judged in turn.
    std::cout.flush();
    if (out_.failure() != 0)
        std::cerr << kMessagePrefix
                  // Translators: %1 is the system's reason, such as "No space left on device".
                  << i18n::format(i18n::tr("could not write standard output: %1"),
                                  {std::strerror(out_.failure())})
                  << '\n';
    std::cerr.flush();
    // Only success is overridden: a run that ends with 2 keeps 2 even if its output failed.
    const bool failed = out_.failure() != 0 || err_.failure() != 0;
    return failed && exitStatus == static_cast<int>(ExitStatus::Finished)
               ? static_cast<int>(ExitStatus::Failed)
               : exitStatus;
}

} // namespace tarnwick::console
