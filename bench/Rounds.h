// Timings of several interleaved rounds of ours-against-peer work. A benchmark registers each
// round's runs in turn (ours, peer, ours, peer, ...), so that load from elsewhere on the machine
// falls on both sides alike, and prints for each pair the median of the per-round ratios with
// their spread. XBASE_BENCH_ROUNDS overrides the number of rounds (5).
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace bench {

inline int rounds_from_env(int fallback = 5) {
  if (const char* n = std::getenv("XBASE_BENCH_ROUNDS")) return std::max(1, std::atoi(n));
  return fallback;
}

class Rounds {
 public:
  void add(const std::string& name, double seconds) { seconds_[name].push_back(seconds); }

  // "RATIO <printed> <median of ours/peer per round>" and a line with the spread and medians.
  void print_ratio(const char* printed, const std::string& ours, const std::string& peer) const {
    const auto o = seconds_.find(ours);
    const auto p = seconds_.find(peer);
    if (o == seconds_.end() || p == seconds_.end()) return;
    std::vector<double> ratios;
    for (size_t i = 0; i < std::min(o->second.size(), p->second.size()); ++i)
      if (o->second[i] > 0 && p->second[i] > 0) ratios.push_back(o->second[i] / p->second[i]);
    if (ratios.empty()) return;
    std::printf("RATIO %s %.3f\n", printed, median(ratios));
    std::printf("  %s: %zu rounds, ratios %.3f-%.3f, ours %.1f ms, peer %.1f ms (medians)\n", printed,
                ratios.size(), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), median(o->second) * 1000,
                median(p->second) * 1000);
  }

  static double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }

 private:
  std::map<std::string, std::vector<double>> seconds_;
};

}  // namespace bench
