// Any bytes as a collection file, read by the fast first pass and by the XML parser alone: whatever
// the fast pass takes, the parser takes with the same events, and a collection file reads the same,
// model or refusal, with the fast pass as without it. The first byte sets the size of the reads, so
// that every edge between reads gets met.

#include "conversion/collection_reader.h"
#include "conversion/fast_pass.h"
#include "fuzz/document_events.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fast pass broke its promise: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tarnwick;
    if (size == 0)
        return 0;
    const std::size_t piece = 1 + data[0] % 8;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    fuzzing::PieceSource source(bytes, piece);
    fuzzing::RecordedEvents fast;
    if (readInFastPass(source, fast)) {
        fuzzing::RecordedEvents parsed;
        require(fuzzing::readWithParser(bytes, parsed), "the parser takes what the fast pass takes");
        require(fast.events == parsed.events, "both give the same events");
    }

    const auto withFastPass = parseCollection(bytes);
    const auto parserAlone = parseCollectionWithParser(bytes);
    require(withFastPass.collection == parserAlone.collection, "the same model with the fast pass as without it");
    require(withFastPass.problem == parserAlone.problem, "the same reason with the fast pass as without it");
    return 0;
}
