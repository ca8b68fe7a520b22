#pragma once
// Google Benchmark runs whose times the program needs afterwards, to print the
// "name: R (target ...)" line that compares two of them.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace ym_bench {

// Prints as usual and keeps each benchmark's adjusted real time by function name.
class TimeCollector : public benchmark::ConsoleReporter {
public:
    // No colour codes: the last line must read "name: R (target ...)" to whoever parses it.
    TimeCollector() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (auto& r : runs) times_[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    // 0 when the benchmark did not run.
    double time(const std::string& name) const {
        auto it = times_.find(name);
        return it == times_.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> times_;
};

// Initialises, runs every registered benchmark through the collector, shuts down.
inline TimeCollector RunAll(int* argc, char** argv) {
    benchmark::Initialize(argc, argv);
    TimeCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    return collector;
}

}  // namespace ym_bench
