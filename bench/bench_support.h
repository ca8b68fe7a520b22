#pragma once
// What every benchmark program shares: repetitions interleaved (so a slow spell
// of the machine hits every contender alike) and the median of them reported,
// then the "name: R (target ...)" lines computed from those medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ym_bench {

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Prints as usual and keeps every repetition's adjusted real time by function name.
class TimeCollector : public benchmark::ConsoleReporter {
public:
    // No colour codes: the last line must read "name: R (target ...)" to whoever parses it.
    TimeCollector() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (auto& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) samples_[r.run_name.function_name].push_back(r.GetAdjustedRealTime());
    }
    // The median over the repetitions (of every registration of that function); 0 when it did not run.
    double time(const std::string& name) const {
        auto it = samples_.find(name);
        return it == samples_.end() ? 0.0 : Median(it->second);
    }
    const std::vector<double>& samples(const std::string& name) const {
        static const std::vector<double> none;
        auto it = samples_.find(name);
        return it == samples_.end() ? none : it->second;
    }

private:
    std::map<std::string, std::vector<double>> samples_;
};

// Initialises, runs every registered benchmark through the collector, shuts
// down. Unless the command line says otherwise: 5 repetitions, in random
// interleaved order. A benchmark that sets its own Repetitions keeps them.
inline TimeCollector RunAll(int* argc, char** argv, int repetitions = 5) {
    std::vector<std::string> owned;
    std::vector<char*> args(argv, argv + *argc);
    auto given = [&](const char* flag) {
        for (int i = 1; i < *argc; ++i)
            if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) return true;
        return false;
    };
    if (!given("--benchmark_repetitions")) owned.push_back("--benchmark_repetitions=" + std::to_string(repetitions));
    if (!given("--benchmark_enable_random_interleaving")) owned.push_back("--benchmark_enable_random_interleaving=true");
    for (auto& s : owned) args.push_back(s.data());
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    TimeCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    return collector;
}

// For programs that time by hand: runs every contender `repetitions` times,
// interleaved (A B C, A B C, ...), and returns the median of each one's result.
inline std::vector<double> InterleavedMedians(int repetitions, const std::vector<std::function<double()>>& contenders) {
    std::vector<std::vector<double>> results(contenders.size());
    for (int rep = 0; rep < repetitions; ++rep)
        for (size_t i = 0; i < contenders.size(); ++i) results[i].push_back(contenders[i]());
    std::vector<double> medians;
    for (auto& r : results) medians.push_back(Median(r));
    return medians;
}

}  // namespace ym_bench
