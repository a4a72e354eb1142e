// Micro-benchmarks of the conversion's inner steps, for profiling between full benchmark runs.

#include "collection_reader.h"
#include "disc_id_file.h"
#include "generator.h"

#include <benchmark/benchmark.h>
#include <sstream>

namespace {

using tarnwick::bench::ExportEncoding;

std::string generatedExport(ExportEncoding encoding)
{
    std::ostringstream out;
    tarnwick::bench::generateExport(out, {500, encoding, 42});
    return out.str();
}

void parseExport(benchmark::State& state, ExportEncoding encoding)
{
    const auto bytes = generatedExport(encoding);
    for (auto _ : state) {
        auto result = tarnwick::parseCollection(bytes);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
}

void BM_ParseWindows1252(benchmark::State& state)
{
    parseExport(state, ExportEncoding::Windows1252);
}
void BM_ParseUtf8(benchmark::State& state)
{
    parseExport(state, ExportEncoding::Utf8);
}

void BM_DiscIdFileNameAndDocument(benchmark::State& state)
{
    const std::string title = "The Lord of The Rings: Fellowship of The Ring – Director’s Cut?";
    for (auto _ : state) {
        auto name = tarnwick::discIdFileName(title, 2, "A");
        auto document = tarnwick::discIdDocument(title, tarnwick::formatDiscId("3482D75624A7364D"));
        benchmark::DoNotOptimize(name);
        benchmark::DoNotOptimize(document);
    }
}

BENCHMARK(BM_ParseWindows1252);
BENCHMARK(BM_ParseUtf8);
BENCHMARK(BM_DiscIdFileNameAndDocument);

} // namespace

BENCHMARK_MAIN();
