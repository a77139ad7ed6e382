// A benchmark main that also prints how a benchmark's time compares with a
// baseline's from the same run (the machine is shared, so only ratios taken
// side by side say much).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ratio_table.h"

namespace bench {

// Remembers each benchmark's fastest real time per iteration over its
// repetitions (nanoseconds) while the console shows the usual table.
class RememberingReporter : public benchmark::ConsoleReporter {
 public:
  RememberingReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0)
        continue;
      const double ns = run.GetAdjustedRealTime() * Scale(run.time_unit);
      auto [it, first] = times_.emplace(run.run_name.function_name, ns);
      if (!first && ns < it->second)
        it->second = ns;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Nanoseconds, or 0 when the benchmark did not run.
  double Time(const std::string& name) const {
    auto it = times_.find(name);
    return it == times_.end() ? 0.0 : it->second;
  }

 private:
  static double Scale(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kSecond:
        return 1e9;
      case benchmark::kMillisecond:
        return 1e6;
      case benchmark::kMicrosecond:
        return 1e3;
      default:
        return 1.0;
    }
  }
  std::map<std::string, double> times_;
};

// Runs the benchmarks, then prints "name / baseline: ratio" for each pair
// whose two benchmarks ran, and its row of the ratio table under `area`.
inline int RunWithRatios(int argc, char** argv, const char* area,
                         const std::vector<std::pair<std::string, std::string>>& pairs) {
  benchmark::Initialize(&argc, argv);
  RememberingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (const auto& [name, baseline] : pairs) {
    const double a = reporter.Time(name);
    const double b = reporter.Time(baseline);
    if (a > 0 && b > 0) {
      std::printf("%s / %s: %.2f\n", name.c_str(), baseline.c_str(), a / b);
      TableRow(area, name, a / b, baseline);
    }
  }
  return 0;
}

}  // namespace bench
