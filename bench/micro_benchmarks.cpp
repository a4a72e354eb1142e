// Micro-benchmarks of the conversion's inner steps, for profiling between full benchmark runs.

#include "bench/generator.h"
#include "conversion/collection_reader.h"
#include "conversion/disc_id_file.h"
#include "conversion/file_system.h"

#include <benchmark/benchmark.h>
#include <sstream>
#include <string>
#include <vector>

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

// An export folder that stores nothing and knows no name: what a run of disc sides costs beyond the
// file system, the run's own bookkeeping included.
class NullExportFolder final : public tarnwick::ExportFolder
{
public:
    std::optional<tarnwick::FileIdentity> IdentityOf(const std::string&) override { return std::nullopt; }
    tarnwick::SavedFile SaveFile(const std::string& name, std::string_view bytes) override
    {
        benchmark::DoNotOptimize(name.data());
        benchmark::DoNotOptimize(bytes.data());
        return {tarnwick::SaveOutcome::Created, {1, ++files_}};
    }

private:
    std::uint64_t files_ = 0;
};

// The titles of a 20,000-title run, all different, as long as real ones.
const std::vector<std::string>& runTitles()
{
    static const auto titles = [] {
        std::vector<std::string> made;
        for (int i = 0; i < 20000; ++i)
            made.push_back("The Collected Adventures of Title " + std::to_string(i) + ": Director's Cut");
        return made;
    }();
    return titles;
}

// One whole run of 20,000 sides through WriteDiscIdFile: names, documents and the bookkeeping that
// keeps a run from replacing its own files.
void BM_RunOfSidesWithBookkeeping(benchmark::State& state)
{
    for (auto _ : state) {
        NullExportFolder folder;
        tarnwick::RunFiles files(folder);
        for (const auto& title : runTitles())
            benchmark::DoNotOptimize(tarnwick::WriteDiscIdFile(files, title, "3482D75624A7364D", 1, "A"));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(runTitles().size()));
}

// The same sides saved straight away, as a run without bookkeeping would: the difference per item is
// what the bookkeeping costs per file.
void BM_RunOfSidesWithoutBookkeeping(benchmark::State& state)
{
    for (auto _ : state) {
        NullExportFolder folder;
        for (const auto& title : runTitles()) {
            benchmark::DoNotOptimize(
                folder.SaveFile(tarnwick::discIdFileName(title, 1, "A"),
                                tarnwick::discIdDocument(title, tarnwick::formatDiscId("3482D75624A7364D"))));
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(runTitles().size()));
}

BENCHMARK(BM_ParseWindows1252);
BENCHMARK(BM_ParseUtf8);
BENCHMARK(BM_DiscIdFileNameAndDocument);
BENCHMARK(BM_RunOfSidesWithBookkeeping)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunOfSidesWithoutBookkeeping)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
