// The best of a benchmark's iterations: each iteration of `body` is timed as the benchmark's
// manual time, and the shortest one is returned (the least disturbed by the rest of the
// machine).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>

namespace bench {

inline double best_time(benchmark::State& state, const std::function<void()>& body) {
  double best = 1e9;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    body();
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(s);
    best = std::min(best, s);
  }
  return best;
}

}  // namespace bench
