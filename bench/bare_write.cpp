// tarnwick-bare-write: the other baseline for the benchmark. It writes the files that a conversion
// wrote (the same names and sizes, read from a list of "size<TAB>name" lines) into a folder, each with
// one plain open, write and close, and nothing else.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "Usage: tarnwick-bare-write FOLDER FILE_LIST\n";
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    std::ifstream list(argv[2]);
    if (!list) {
        std::cerr << "tarnwick-bare-write: cannot read \"" << argv[2] << "\"\n";
        return 1;
    }
    std::vector<std::pair<std::size_t, std::string>> files;
    std::size_t largest = 0;
    std::string line;
    while (std::getline(list, line)) {
        const auto tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        const auto size = static_cast<std::size_t>(std::stoull(line.substr(0, tab)));
        largest = std::max(largest, size);
        files.emplace_back(size, folder + line.substr(tab + 1));
    }
    const std::string bytes(largest, 'x');
    for (const auto& [size, path] : files) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr || std::fwrite(bytes.data(), 1, size, file) != size || std::fclose(file) != 0) {
            std::cerr << "tarnwick-bare-write: cannot write \"" << path << "\": " << std::strerror(errno)
                      << '\n';
            return 1;
        }
    }
    std::cout << "files=" << files.size() << '\n';
    return 0;
}
