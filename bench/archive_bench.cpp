// Packing and unpacking table files: the built-in archiver against zip -6 / unzip on the same
// files in the same run, and adding a small file to the packed archive against zip adding it.
// Prints "RATIO <name> <our time / peer time>".
//
// The data set (about 200 MB of DBF-like tables with memo files) is generated once under
// $ISM_BENCH_DIR or /tmp/ism-archive-bench.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <chrono>
#include <cstdio>
#include <map>

#include "archive/Archiver.h"

namespace {

QString bench_dir() {
  const QString env = qEnvironmentVariable("ISM_BENCH_DIR");
  return env.isEmpty() ? QStringLiteral("/tmp/ism-archive-bench") : env;
}

// Fixed-width records of names, dates, numbers and blank padding, as the tables hold them.
void make_tables(const QString& root, qint64 total_bytes) {
  // The marker is created last, so a generation that was interrupted leaves none and the next run
  // starts again from an empty directory. While it exists, a new size or record layout has no
  // effect.
  if (QFile::exists(root + "/ready")) return;
  QDir(root).removeRecursively();
  // The fixed seed gives the same bytes whenever the tables are made again, so sizes and times
  // stay comparable.
  QRandomGenerator rng(42);
  const char* words[] = {"КАПИТАН", "ОТЧЕТ",  "CHECKLIST", "ПРОВЕРКА", "ENGINE", "ТРЕВОГА", "DRILL",
                         "SAFETY",  "МАСТЕР", "ДОКУМЕНТ",  "ПРИКАЗ",   "BRIDGE", "CARGO",   "FIRE"};
  qint64 written = 0;
  // The size is checked only between years. A .DBF record is 191 bytes and a .FPT record 311, so
  // 20,000 of each in five pairs make 50.2 million bytes a year. Four years fall short of 200 <<
  // 20 (209,715,200), so the set ends with 2019 at 251 million.
  for (int year = 2015; written < total_bytes; ++year) {
    const QString dir = QStringLiteral("%1/data/%2").arg(root).arg(year);
    QDir().mkpath(dir);
    for (const char* table : {"USERDOCS", "USERJOUR", "NONCONF", "PERSON", "USERBMP"}) {
      for (const char* ext : {".DBF", ".FPT"}) {
        QFile f(dir + '/' + table + ext);
        f.open(QIODevice::WriteOnly);
        QByteArray rec;
        for (int r = 0; r < 20000; ++r) {
          rec.clear();
          rec += ' ';
          rec += QByteArray::number(r).rightJustified(10, '0');
          // Padding counts bytes, and a Cyrillic letter takes two in UTF-8. The longest word is 16
          // bytes, so the column stays exactly 40 wide.
          rec += QByteArray(words[rng.bounded(14)]).leftJustified(40, ' ');
          rec += QByteArray(words[rng.bounded(14)]).leftJustified(60, ' ');
          rec += QByteArray::number(20000000 + rng.bounded(1231));
          rec += QByteArray::number(rng.bounded(100000)).rightJustified(12, ' ');
          rec += QByteArray(ext[1] == 'F' ? 180 : 60, ' ');
          f.write(rec);
        }
        // size() flushes the file's write buffer first, so the last records are counted although
        // the file is still open.
        written += f.size();
      }
    }
  }
  QFile(root + "/ready").open(QIODevice::WriteOnly);
}

std::map<std::string, double> g_seconds;

// The work is timed here and handed over as manual time, so a benchmark using this must be
// registered with UseManualTime(). Whatever the lambda does is measured, including its clean-up
// and, for the peers, starting the process.
void timed(benchmark::State& state, const char* name, const std::function<bool()>& work) {
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!work()) state.SkipWithError("operation failed");
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(s);
    total += s;
  }
  g_seconds[name] = total / double(state.iterations());
}

// There is no time limit, and a program that can't be started gives false just as a non-zero exit
// code does.
bool run(const QString& program, const QStringList& args, const QString& cwd) {
  QProcess p;
  p.setWorkingDirectory(cwd);
  p.start(program, args);
  return p.waitForFinished(-1) && p.exitCode() == 0;
}

void BM_PackOurs(benchmark::State& state) {
  const QString root = bench_dir();
  auto archiver = ism::make_archiver({});
  timed(state, "pack_ours", [&] {
    // The archive must go first: add() also extends existing archives, as BM_AddOurs needs, so a
    // second iteration would otherwise time an update. The peer removes its own for the same
    // reason.
    QFile::remove(root + "/ours.zip");
    ism::AddJob job{
        root + "/ours.zip", {root + "/data/*.*"}, true, ism::StoredPaths::Relative, {}, {}};
    return archiver->add(job, {}).ok();
  });
}

void BM_PackZip6(benchmark::State& state) {
  const QString root = bench_dir();
  timed(state, "pack_zip6", [&] {
    QFile::remove(root + "/peer.zip");
    return run("zip", {"-6", "-r", "-q", root + "/peer.zip", "."}, root + "/data");
  });
}

void BM_UnpackOurs(benchmark::State& state) {
  const QString root = bench_dir();
  auto archiver = ism::make_archiver({});
  timed(state, "unpack_ours", [&] {
    // Removing the previous output is part of the measured time, on both sides alike.
    QDir(root + "/out-ours").removeRecursively();
    return archiver->extract({root + "/ours.zip", root + "/out-ours", {}, true}, {}).ok();
  });
}

void BM_UnpackUnzip(benchmark::State& state) {
  const QString root = bench_dir();
  timed(state, "unpack_unzip", [&] {
    QDir(root + "/out-peer").removeRecursively();
    // With -o unzip overwrites without asking, so it can't stop to wait for an answer.
    return run("unzip", {"-q", "-o", root + "/peer.zip", "-d", root + "/out-peer"}, root);
  });
}

// A small file added to the packed archive, as a package gets its list of contents last.
QString note_file(const QString& root, int n) {
  // The process id and the counter make a name new to the archive, so each iteration adds an entry
  // instead of replacing one, even when archives from an earlier run are used.
  const QString name = QStringLiteral("NOTE%1-%2.TXT").arg(QCoreApplication::applicationPid()).arg(n);
  QFile f(root + "/notes/" + name);
  QDir().mkpath(root + "/notes");
  if (f.open(QIODevice::WriteOnly)) f.write(QByteArray("USERDOCS.DBF 123456\n").repeated(200));
  return name;
}

void BM_AddOurs(benchmark::State& state) {
  const QString root = bench_dir();
  auto archiver = ism::make_archiver({});
  int n = 0;
  timed(state, "add_ours", [&] {
    const QString note = root + "/notes/" + note_file(root, ++n);
    return archiver->add({root + "/ours.zip", {note}, false, ism::StoredPaths::Relative, {}, {}}, {})
        .ok();
  });
}

void BM_AddZip6(benchmark::State& state) {
  const QString root = bench_dir();
  int n = 0;
  timed(state, "add_zip6", [&] {
    // The bare name is resolved in the notes directory, which keeps the path out of the stored
    // entry.
    return run("zip", {"-6", "-q", root + "/peer.zip", note_file(root, ++n)}, root + "/notes");
  });
}

}  // namespace

// Benchmarks run in the order registered, so packing must stay ahead of unpacking and adding.
BENCHMARK(BM_PackOurs)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackZip6)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnpackOurs)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnpackUnzip)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddOurs)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddZip6)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  make_tables(bench_dir(), qint64(200) << 20);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  auto ratio = [](const char* name, const char* ours, const char* peer) {
    // A benchmark left out by a filter has no entry, and its ratio is skipped. The count() checks
    // come first because [] would insert a zero.
    if (g_seconds.count(ours) && g_seconds.count(peer) && g_seconds[peer] > 0)
      std::printf("RATIO %s %.3f\n", name, g_seconds[ours] / g_seconds[peer]);
  };
  ratio("pack_vs_zip6", "pack_ours", "pack_zip6");
  ratio("unpack_vs_unzip", "unpack_ours", "unpack_unzip");
  ratio("add_vs_zip6", "add_ours", "add_zip6");
  // Taken after the add runs, so both sizes include the notes added to the archives. A missing
  // file counts as 0.
  const qint64 ours = QFileInfo(bench_dir() + "/ours.zip").size();
  const qint64 peer = QFileInfo(bench_dir() + "/peer.zip").size();
  if (peer > 0) std::printf("SIZE ours.zip/peer.zip %.3f\n", double(ours) / double(peer));
  return 0;
}
