// tarnwick-generate: writes a synthetic collection export for tests and benchmarks.

#include "bench/generator.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

using namespace tarnwick::bench;

namespace {

constexpr const char* kUsage =
    "Usage: tarnwick-generate TITLES OUTPUT_FILE [--encoding windows-1252|utf-8] [--seed N]\n"
    "Writes a synthetic DVD Profiler collection export of TITLES titles (windows-1252 by default)\n"
    "and prints what it holds: titles, discs, disc sides with a 16-character identifier, bytes.\n";

// Succeeds only if the whole text is one unsigned decimal number: from_chars takes no sign or
// leading space, and the test against end rejects "12x". That input has already set number to 12
// when false is returned, so callers use number only after true.
bool parseNumber(std::string_view text, std::uint64_t& number)
{
    const auto* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, number);
    return error == std::errc() && rest == end && !text.empty();
}

int usageError(const std::string& problem)
{
    std::cerr << "tarnwick-generate: " << problem << "\n\n" << kUsage;
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Skips the program name. With an argc of 0 nothing is skipped, since the range would
    // otherwise start past its end.
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    GeneratorOptions options;
    std::vector<std::string_view> positional;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const auto argument = arguments[i];
        if (argument == "--help") {
            std::cout << kUsage;
            return 0;
        }
        // This one check covers both options below, so each ++i there stays inside the arguments.
        const bool takesValue = argument == "--encoding" || argument == "--seed";
        if (takesValue && i + 1 == arguments.size())
            return usageError(std::string(argument) + " needs a value");
        if (argument == "--encoding") {
            const auto value = arguments[++i];
            if (value == "windows-1252")
                options.encoding = ExportEncoding::Windows1252;
            else if (value == "utf-8" || value == "UTF-8")
                options.encoding = ExportEncoding::Utf8;
            else
                return usageError("unknown encoding '" + std::string(value) + "'");
        } else if (argument == "--seed") {
            if (!parseNumber(arguments[++i], options.seed))
                return usageError("the seed must be a whole number");
        } else if (argument.starts_with("--")) {
            return usageError("unknown option '" + std::string(argument) + "'");
        } else {
            positional.push_back(argument);
        }
    }
    std::uint64_t titles = 0;
    // The size is tested first, because positional[0] exists only if something was given.
    if (positional.size() != 2 || !parseNumber(positional[0], titles))
        return usageError("expected a number of titles and an output file");
    options.titleCount = static_cast<std::size_t>(titles);

    const std::string path(positional[1]);
    // Binary mode keeps the generator's \r\n as written; text mode on Windows would turn each into
    // \r\r\n.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        std::cerr << "tarnwick-generate: cannot create \"" << path << "\": " << std::strerror(errno) << '\n';
        return 1;
    }
    const auto summary = generateExport(out, options);
    // Closing pushes out what is still buffered, so a late failure such as a full disk shows in
    // the stream state before the summary is printed as a success.
    out.close();
    if (!out) {
        std::cerr << "tarnwick-generate: cannot write \"" << path << "\": " << std::strerror(errno) << '\n';
        return 1;
    }
    std::cout << "titles=" << summary.titles << " discs=" << summary.discs
              << " disc-id-sides=" << summary.discIdSides << " bytes=" << summary.bytes << '\n';
    return 0;
}
