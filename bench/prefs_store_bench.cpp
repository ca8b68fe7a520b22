// Cost of the save store: writes go to disk at once, reads come from the cache.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/prefs/sqlite_prefs_store.h"

namespace {

namespace fs = std::filesystem;

// TMPDIR decides the disk being measured.
fs::path MakeTempDir() {
    // mkdtemp overwrites the six trailing X's in place, which is why the pattern lives in a
    // mutable string. An empty path reports failure.
    std::string pattern = (fs::temp_directory_path() / "ym-prefs-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

// Owns the directory for one benchmark. Each benchmark declares it before its store, so
// destruction runs in reverse: the store goes first, then the files it had open.
struct Scratch {
    fs::path dir = MakeTempDir();
    ~Scratch() {
        // With an error code, remove_all reports a failed delete there instead of throwing a
        // filesystem error out of the destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// range(0) is the "full" argument given at registration: 0 picks Normal, 1 picks Full.
ym::PrefsSync SyncOf(const benchmark::State& state) {
    return state.range(0) ? ym::PrefsSync::Full : ym::PrefsSync::Normal;
}

void BM_SetInt(benchmark::State& state) {
    Scratch scratch;
    auto store = ym::SqlitePrefsStore::Open(scratch.dir / "prefs.sqlite", {SyncOf(state)});
    if (!store) return state.SkipWithError("cannot open store");
    // Incremented before every write, so no two passes store the same number.
    int32_t value = 0;
    for (auto _ : state) store->SetInt("TotalCoins", ++value);
    state.SetItemsProcessed(state.iterations());
}
// The argument name, its value and UseRealTime become part of the benchmark's name,
// "BM_SetInt/full:0/real_time", which main looks up letter for letter. Real time is used because
// waiting for the disk costs no CPU time.
BENCHMARK(BM_SetInt)->ArgName("full")->Arg(0)->Arg(1)->UseRealTime();

void BM_SetString(benchmark::State& state) {
    Scratch scratch;
    auto store = ym::SqlitePrefsStore::Open(scratch.dir / "prefs.sqlite", {SyncOf(state)});
    if (!store) return state.SkipWithError("cannot open store");
    const std::string link = "https://example.invalid/channel/abcdefghijklmnop";
    for (auto _ : state) store->SetString("YouTubeLink", link);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetString)->ArgName("full")->Arg(0)->Arg(1)->UseRealTime();

void BM_GetInt(benchmark::State& state) {
    Scratch scratch;
    auto store = ym::SqlitePrefsStore::Open(scratch.dir / "prefs.sqlite");
    if (!store) return state.SkipWithError("cannot open store");
    // Filled before the loop, so the timed part is reads of one key among 40.
    for (int i = 0; i < 40; ++i) store->SetInt("Key" + std::to_string(i), i);
    const std::string key = "Key17";
    for (auto _ : state) benchmark::DoNotOptimize(store->GetInt(key));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetInt);

// Start-up: inspection, integrity check and loading of a store of every game key.
void BM_Open(benchmark::State& state) {
    Scratch scratch;
    const fs::path file = scratch.dir / "prefs.sqlite";
    {
        // The inner block destroys this store before timing starts, so the loop opens a file that
        // is already filled and closed.
        auto store = ym::SqlitePrefsStore::Open(file);
        if (!store) return state.SkipWithError("cannot open store");
        for (int i = 0; i < 40; ++i) store->SetInt("Key" + std::to_string(i), i);
    }
    // The returned store is a temporary that dies at the end of the statement, so a pass pays for
    // closing as well as opening.
    for (auto _ : state) benchmark::DoNotOptimize(ym::SqlitePrefsStore::Open(file));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints the usual console table and also keeps each rate by benchmark name, so main can print its
// summary after the run.
class RateCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            // A run without this counter, such as one that was skipped with an error, leaves no
            // entry. Runs of the same name overwrite each other, so the last one stays.
            auto it = run.counters.find("items_per_second");
            if (it != run.counters.end()) rates[run.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RateCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // A button handler writes a few keys; 1000 writes/s keeps each under a millisecond.
    auto line = [&](const char* name, const char* bench, const char* target) {
        // A benchmark left out by a command-line filter has no rate, and its summary line is
        // dropped without an error.
        auto it = reporter.rates.find(bench);
        if (it == reporter.rates.end()) return;
        std::printf("%s: %.0f (%s)\n", name, it->second, target);
    };
    line("prefs_set_int_writes_per_s", "BM_SetInt/full:0/real_time", "target >= 1000 writes/s");
    line("prefs_set_string_writes_per_s", "BM_SetString/full:0/real_time", "target >= 1000 writes/s");
    line("prefs_set_int_full_sync_writes_per_s", "BM_SetInt/full:1/real_time", "no target, FULL not used");
    line("prefs_open_per_s", "BM_Open/real_time", "target >= 100 opens/s");
    return 0;
}
