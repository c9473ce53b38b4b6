// Code page 866 text to Unicode and back: our tables against glibc's iconv on the same text.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/CodePage.h"

namespace {

// One text, made of the byte values 0x20 to 0xFF over and over, is decoded and encoded by both
// sides, and the reporter keeps their times until main prints the ratios. A line is 224 bytes and
// whole lines are added until 65,536 is reached, so the text is 293 lines, or 65,632 bytes.
QByteArray sample() {
  QByteArray line;
  for (int b = 0x20; b < 0x100; ++b) line.append(static_cast<char>(b));
  QByteArray out;
  while (out.size() < (1 << 16)) out += line;
  return out;
}

const QByteArray kText = sample();

void BM_Ours_Decode866(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ism::decode(kText, ism::CodePage::Cp866));
  state.SetBytesProcessed(state.iterations() * kText.size());
}

void BM_Iconv_Decode866(benchmark::State& state) {
  // Naming the byte order keeps iconv from writing a byte order mark, which would shift the text
  // by one unit. The cast to QChar below needs a little-endian machine.
  iconv_t cd = iconv_open("UTF-16LE", "CP866");
  // A CP866 byte becomes one UTF-16 unit of two bytes, so 65,632 bytes of text need 131,264.
  std::vector<char> out(static_cast<size_t>(kText.size()) * 2);
  for (auto _ : state) {
    // iconv moves the pointers and lowers the counts as it goes, so all four are set anew in each
    // iteration.
    char* in = const_cast<char*>(kText.constData());
    size_t in_left = static_cast<size_t>(kText.size());
    char* o = out.data();
    size_t out_left = out.size();
    iconv(cd, &in, &in_left, &o, &out_left);
    // The peer's result as ours is: a QString.
    benchmark::DoNotOptimize(QString(reinterpret_cast<const QChar*>(out.data()), kText.size()));
  }
  iconv_close(cd);
  state.SetBytesProcessed(state.iterations() * kText.size());
}

// Must stay below kText: globals of one source file are initialized in order, and this one decodes
// that text.
const QString kUnicode = ism::decode(kText, ism::CodePage::Cp866);

void BM_Ours_Encode866(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ism::encode(kUnicode, ism::CodePage::Cp866));
}

void BM_Iconv_Encode866(benchmark::State& state) {
  iconv_t cd = iconv_open("CP866", "UTF-16LE");
  QByteArray out(kUnicode.size(), '\0');
  for (auto _ : state) {
    char* in = reinterpret_cast<char*>(const_cast<QChar*>(kUnicode.constData()));
    // iconv counts bytes, not characters, hence twice the number of UTF-16 units.
    size_t in_left = static_cast<size_t>(kUnicode.size()) * 2;
    char* o = out.data();
    size_t out_left = static_cast<size_t>(out.size());
    iconv(cd, &in, &in_left, &o, &out_left);
    // The copy gives the peer the cost of allocating a result, as encode() has to return one.
    benchmark::DoNotOptimize(QByteArray(out.constData(), out.size()));
  }
  iconv_close(cd);
}

BENCHMARK(BM_Ours_Decode866);
BENCHMARK(BM_Iconv_Decode866);
BENCHMARK(BM_Ours_Encode866);
BENCHMARK(BM_Iconv_Encode866);

// Collects the mean time of each run to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // The time is per iteration and in the benchmark's own unit, so the two sides of a ratio must
    // be registered with the same unit.
    for (const Run& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void ratio(const char* name, const char* ours, const char* peer) {
    if (times_.count(ours) && times_.count(peer) && times_[peer] > 0)
      std::printf("RATIO %s %.3f\n", name, times_[ours] / times_[peer]);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The names must match the registered functions exactly; a pair with a name not found prints
  // nothing.
  reporter.ratio("codepage_decode866", "BM_Ours_Decode866", "BM_Iconv_Decode866");
  reporter.ratio("codepage_encode866", "BM_Ours_Encode866", "BM_Iconv_Encode866");
  benchmark::Shutdown();
  return 0;
}
