// Reading with validation, the duplicate pass and the atomic save, on a list file of a million lines.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

#include <benchmark/benchmark.h>

#include "ProxyListGenerator.h"
#include "proxy/IsValidProxy.h"
#include "proxy/ProxyList.h"
#include "proxy/ProxyListFile.h"

namespace {

namespace fs = std::filesystem;
using veltrane::ProxyList;

// The three parsing benchmarks report this count as their items per iteration.
constexpr std::size_t Lines = 1'000'000;

// One folder, one generated file and one loaded list for all benchmarks of the run.
struct Fixture
{
    fs::path folder;
    fs::path input;
    std::string text;
    ProxyList loaded;  // the file's valid entries
    ProxyList deduped; // the same after the duplicate pass

    Fixture()
    {
        std::string pattern = (fs::temp_directory_path() / "veltrane-bench.XXXXXX").string();
        // mkdtemp writes the real name over the X's in place, so it needs the writable buffer;
        // afterwards pattern holds the created folder's path.
        if (!::mkdtemp(pattern.data()))
            std::abort();
        folder = pattern;
        input = folder / "list.txt";
        text = veltrane::bench::GenerateProxyListText(Lines);
        // The temporary stream is destroyed at the end of this statement, so the file is closed
        // before a benchmark opens it.
        std::ofstream(input, std::ios::binary) << text;
        modFunctions::AppendProxyLines(text, loaded);
        modFunctions::AppendProxyLines(text, deduped);
        deduped.removeDuplicateAddresses();
    }
    ~Fixture()
    {
        // The error code overload keeps a failed removal from throwing out of the destructor,
        // which would end the program.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

// Built at the first call and kept until the program exits. The benchmarks call it ahead of their
// loops, so the set-up stays out of the measured time.
Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void BM_IsValidProxyPerLine(benchmark::State& state)
{
    const std::string& text = Shared().text;
    for (auto _ : state) {
        std::size_t valid = 0;
        std::size_t start = 0;
        // Equality counts too: after a final line break, start equals the size and one last empty
        // line is checked; start then passes the size and the loop ends.
        while (start <= text.size()) {
            std::size_t end = text.find('\r', start);
            if (end == std::string::npos)
                end = text.size();
            valid += modFunctions::IsValidProxy(std::string_view(text).substr(start, end - start));
            // Steps over CR LF or a lone CR: with the CR at 10, the next line starts at 12 if an
            // LF sits at 11, else at 11.
            start = end + 1 + (end + 1 < text.size() && text[end + 1] == '\n');
        }
        benchmark::DoNotOptimize(valid);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Lines));
}

void BM_AppendProxyLines(benchmark::State& state)
{
    const std::string& text = Shared().text;
    for (auto _ : state) {
        // A new list for each iteration, otherwise the entries would pile up from one to the next.
        ProxyList list;
        benchmark::DoNotOptimize(modFunctions::AppendProxyLines(text, list));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Lines));
}

void BM_AppendProxyFile(benchmark::State& state)
{
    const fs::path& input = Shared().input;
    for (auto _ : state) {
        ProxyList list;
        const auto result = modFunctions::AppendProxyFile(input, list);
        if (result.status != modFunctions::ReadStatus::Read)
            state.SkipWithError("cannot read the generated file");
        benchmark::DoNotOptimize(list.size());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Lines));
}

void BM_RemoveDuplicateAddresses(benchmark::State& state)
{
    const ProxyList& loaded = Shared().loaded;
    for (auto _ : state) {
        // The pass changes its list, so each iteration needs a fresh copy, made with the clock
        // stopped.
        state.PauseTiming();
        ProxyList list = loaded;
        state.ResumeTiming();
        benchmark::DoNotOptimize(list.removeDuplicateAddresses());
    }
    state.counters["entries"] = static_cast<double>(loaded.size());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * loaded.size()));
}

void BM_WriteProxyFileAtomically(benchmark::State& state)
{
    const Fixture& fixture = Shared();
    // Inside the fixture's folder, so the output is removed along with it.
    const fs::path output = fixture.folder / "proxy_backup.txt";
    for (auto _ : state) {
        const auto result = modFunctions::WriteProxyFileAtomically(output, fixture.deduped);
        if (!result.ok)
            state.SkipWithError(result.error.c_str());
    }
    state.counters["entries"] = static_cast<double>(fixture.deduped.size());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * fixture.deduped.size()));
}

} // namespace

BENCHMARK(BM_IsValidProxyPerLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendProxyLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendProxyFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveDuplicateAddresses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteProxyFileAtomically)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
