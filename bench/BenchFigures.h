#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace bench {

// Runs the registered benchmarks with the console output and keeps every run's counters (rates
// already divided by time) so that main() can print its headline figures.
class FigureReporter : public benchmark::ConsoleReporter {
  public:
    // Plain text whatever the terminal: no colour codes before the figure lines.
    FigureReporter() : benchmark::ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto& counters = results_[run.benchmark_name()];
            for (const auto& [name, counter] : run.counters) counters[name] = counter.value;
            counters["real_ns"] = run.GetAdjustedRealTime();
        }
    }
    double value(const std::string& benchmark, const std::string& counter) const {
        const auto b = results_.find(benchmark);
        if (b == results_.end()) return 0;
        const auto c = b->second.find(counter);
        return c == b->second.end() ? 0 : c->second;
    }

  private:
    std::map<std::string, std::map<std::string, double>> results_;
};

inline void printFigure(const char* name, double value) {
    std::printf("FIGURE %s %.6g\n", name, value);
}

}  // namespace bench
