// tarnwick-bare-write.exe: the Windows baseline for the benchmark. It writes the files that a conversion
// wrote (the same names and sizes, read from a list of "size<TAB>name" lines) into a folder, each with
// one CreateFileW, WriteFile and CloseHandle: the simplest Win32 writer of those files.

#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>
#include <windows.h>

namespace {

std::wstring wide(const std::string& utf8)
{
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), length);
    return text;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3) {
        std::cerr << "Usage: tarnwick-bare-write.exe FOLDER FILE_LIST\n";
        return 2;
    }
    const std::wstring folder = std::wstring(argv[1]) + L"\\";
    std::ifstream list(argv[2]);
    std::vector<std::pair<std::wstring, std::string>> files;
    std::string line;
    while (std::getline(list, line)) {
        const auto tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        files.emplace_back(wide(line.substr(tab + 1)), std::string(std::stoull(line.substr(0, tab)), 'x'));
    }
    for (const auto& [name, bytes] : files) {
        const HANDLE file = CreateFileW((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        if (file == INVALID_HANDLE_VALUE ||
            WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) == 0 ||
            CloseHandle(file) == 0) {
            std::cerr << "tarnwick-bare-write: cannot write a file, error " << GetLastError() << '\n';
            return 1;
        }
    }
    std::cout << "files=" << files.size() << '\n';
    return 0;
}
