// Any bytes as a collection file: the reader gives a model or a refusal with its reason, never a
// crash, leak, undefined behaviour or hang. Every text in a model is one that the disc-ID file fuzzer
// covers, so the two targets together span every title and identifier a run can meet.

#include "conversion/collection_reader.h"
#include "fuzz/xml_text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "collection reader broke its promise: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using tarnwick::fuzzing::isReaderText;
    const auto result = tarnwick::parseCollection({reinterpret_cast<const char*>(data), size});
    if (!result.collection) {
        require(!result.problem.empty(), "a refusal names its reason");
        require(result.problem.find('\n') == std::string::npos, "a reason is one line");
        return 0;
    }
    require(result.problem.empty(), "a model comes without a problem");
    for (const auto& title : result.collection->titles) {
        require(isReaderText(title.text), "a title is trimmed UTF-8 of XML characters");
        for (const auto& disc : title.discs) {
            require(isReaderText(disc.sideA), "side A is trimmed UTF-8 of XML characters");
            require(isReaderText(disc.sideB), "side B is trimmed UTF-8 of XML characters");
        }
    }
    return 0;
}
