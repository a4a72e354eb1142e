#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>

namespace tarnwick::bench {

enum class ExportEncoding
{
    Windows1252,
    Utf8,
};

struct GeneratorOptions
{
    std::size_t titleCount = 1000;
    ExportEncoding encoding = ExportEncoding::Windows1252;
    std::uint64_t seed = 1;
};

// What a generated export holds, so that a test or a benchmark knows what a conversion must produce.
struct GeneratedExport
{
    std::size_t titles = 0;
    std::size_t discs = 0;
    // Disc sides whose identifier has 16 characters: one disc-ID file each, since every title is unique.
    std::size_t discIdSides = 0;
    std::size_t bytes = 0;
};

// Writes a synthetic collection export shaped like a real DVD Profiler export: about 10 KB per title
// with cast and crew lists, 0 to 3 discs per title, accented and typographic characters and escaped
// markup. The same options always give the same bytes; the two encodings of one seed carry the same
// text, so their conversions write identical files.
GeneratedExport generateExport(std::ostream& out, const GeneratorOptions& options);

} // namespace tarnwick::bench
