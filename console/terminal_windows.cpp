#include "console/terminal.h"
#include "conversion/translation.h"
#include "conversion/windows_text.h"
#include "win32/running_marker.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <iostream>
#include <streambuf>
#include <windows.h>

namespace tarnwick::console {

namespace {

bool isConsole(HANDLE handle)
{
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != 0;
}

// Hands UTF-8 text to a console as UTF-16 through WriteConsoleW, whatever the console's code page.
// A character split across two writes waits for its end.
class ConsoleBuffer final : public std::streambuf
{
public:
    explicit ConsoleBuffer(HANDLE console) : console_(console) {}

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        pending_ += traits_type::to_char_type(c);
        if (pending_.size() >= 4096)
            writeComplete();
        return c;
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        pending_.append(text, static_cast<std::size_t>(count));
        if (pending_.size() >= 4096)
            writeComplete();
        return count;
    }

    int sync() override
    {
        writeComplete();
        return 0;
    }

private:
    // The length of the pending text without an unfinished UTF-8 sequence at its end.
    std::size_t completeLength() const
    {
        std::size_t start = pending_.size();
        for (int back = 0; back < 4 && start > 0; ++back) {
            const auto byte = static_cast<unsigned char>(pending_[start - 1]);
            if ((byte & 0xC0U) != 0x80U) {
                const std::size_t needed = byte >= 0xF0U ? 4 : byte >= 0xE0U ? 3 : byte >= 0xC0U ? 2 : 1;
                return pending_.size() - (start - 1) >= needed ? pending_.size() : start - 1;
            }
            --start;
        }
        return pending_.size();
    }

    void writeComplete()
    {
        const std::size_t length = completeLength();
        const std::wstring wide = windows::toWide(std::string_view(pending_).substr(0, length));
        pending_.erase(0, length);
        std::size_t done = 0;
        while (done < wide.size()) {
            DWORD written = 0;
            const auto chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
            if (WriteConsoleW(console_, wide.data() + done, chunk, &written, nullptr) == 0 || written == 0)
                break;
            done += written;
        }
    }

    HANDLE console_;
    std::string pending_;
};

void showOnConsole(std::ostream& stream, DWORD handleName)
{
    const HANDLE handle = GetStdHandle(handleName);
    if (!isConsole(handle))
        return;
    // The progress line rewrites itself with the terminal's own escape sequences.
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode) != 0)
        SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    static ConsoleBuffer* buffers[2] = {};
    auto*& buffer = buffers[handleName == STD_OUTPUT_HANDLE ? 0 : 1];
    if (buffer == nullptr)
        buffer = new ConsoleBuffer(handle); // lives as long as the stream that uses it
    stream.flush();
    stream.rdbuf(buffer);
}

std::atomic<int> firstStopSignal{0};

BOOL WINAPI noteStopRequest(DWORD event)
{
    int signal = 0;
    switch (event) {
    case CTRL_C_EVENT:
        signal = SIGINT;
        break;
    case CTRL_BREAK_EVENT:
        signal = SIGBREAK;
        break;
    default: // closing the console, a logoff or a shutdown
        signal = SIGTERM;
        break;
    }
    int none = 0;
    // A second request is not handled here, so Windows ends the program at once.
    return firstStopSignal.compare_exchange_strong(none, signal) ? TRUE : FALSE;
}

} // namespace

void markRunning()
{
    win32::markRunning();
}

bool standardErrorIsTerminal()
{
    return isConsole(GetStdHandle(STD_ERROR_HANDLE));
}

std::vector<std::string> programArguments(int /*argc*/, char** /*argv*/)
{
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(windows::fromWide(wide[i]));
    LocalFree(wide);
    return arguments;
}

void prepareStandardStreams()
{
    showOnConsole(std::cout, STD_OUTPUT_HANDLE);
    showOnConsole(std::cerr, STD_ERROR_HANDLE);
}

void watchStopRequests()
{
    SetConsoleCtrlHandler(noteStopRequest, TRUE);
}

int stopRequest()
{
    return firstStopSignal.load();
}

std::string stoppedBy(int signal)
{
    switch (signal) {
    case SIGINT:
        // Translators: %1 is the name of a key, such as "Ctrl+C" or "Ctrl+Break".
        return i18n::format(i18n::tr("Stopped by %1"), {"Ctrl+C"});
    case SIGBREAK:
        return i18n::format(i18n::tr("Stopped by %1"), {"Ctrl+Break"});
    default:
        return std::string(i18n::tr("Stopped by the closing console"));
    }
}

void reportBrokenPipes()
{
    // A write to a pipe without a reader fails on Windows; there is no signal to silence.
}

std::string sameFileNameKey(const std::string& name)
{
    // As the Windows export folder compares names (local_file_system_windows.cpp).
    auto wide = windows::toWide(name);
    if (!wide.empty())
        CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return windows::fromWide(wide);
}

} // namespace tarnwick::console
