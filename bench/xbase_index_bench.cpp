// CDX indexes against SQLite indexes on the same rows: building an index on a 20-character key
// (against CREATE INDEX), random exact seeks (against indexed lookups), and appending with three
// tags kept current in an exclusive open (against inserts into a table with three indexes in
// one transaction). The build runs in a child process of its own, which measures its peak
// memory and times the build alone.
// XBASE_BENCH_RECORDS overrides the record count (1,000,000); seeks and appends are a tenth.
// The work runs in interleaved rounds (see Rounds.h).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "Rounds.h"
#include "xbase/CdxIndex.h"
#include "xbase/Table.h"

namespace {

using Clock = std::chrono::steady_clock;

std::filesystem::path g_dir;
int g_records = 1000000;
bench::Rounds g_rounds;
long g_build_peak_mb = 0;

// Keys in random order, so that neither side gets presorted input.
std::string key_of(int i) {
  uint64_t x = static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ULL;
  char buf[32];
  std::snprintf(buf, sizeof buf, "N%019llu",
                static_cast<unsigned long long>(x % 10000000000000000000ULL));
  return buf;
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
}

std::unique_ptr<xbase::Table> open_exclusive(const std::filesystem::path& p) {
  xbase::OpenOptions o;
  o.mode = xbase::OpenMode::Exclusive;
  auto t = xbase::Table::open(p, o);
  if (!t.ok()) {
    std::fprintf(stderr, "%s\n", t.error().message.c_str());
    std::exit(1);
  }
  return std::move(*t);
}

const std::vector<xbase::FieldSpec> kFields = {{"NAME", xbase::FieldType::Character, 20},
                                               {"KOD", xbase::FieldType::Character, 4},
                                               {"NUM", xbase::FieldType::Numeric, 10}};

void prepare() {
  auto path = g_dir / "idx.dbf";
  (void)xbase::Table::create(path, kFields);
  auto t = open_exclusive(path);
  for (int i = 0; i < g_records; ++i) {
    (void)t->append_blank();
    (void)t->replace(0, key_of(i));
    (void)t->replace(1, std::to_string(i % 1000));
    (void)t->replace(2, static_cast<double>(i));
  }
  (void)t->close();
  sqlite3* db = nullptr;
  check(sqlite3_open((g_dir / "idx.sqlite").c_str(), &db), db);
  check(
      sqlite3_exec(db, "CREATE TABLE t(name TEXT, kod TEXT, num REAL)", nullptr, nullptr, nullptr),
      db);
  check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
  sqlite3_stmt* ins = nullptr;
  check(sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?,?,?)", -1, &ins, nullptr), db);
  for (int i = 0; i < g_records; ++i) {
    std::string k = key_of(i);
    std::string kod = std::to_string(i % 1000);
    sqlite3_bind_text(ins, 1, k.c_str(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 2, kod.c_str(), static_cast<int>(kod.size()), SQLITE_TRANSIENT);
    sqlite3_bind_double(ins, 3, i);
    check(sqlite3_step(ins), db);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
  sqlite3_close(db);
}

void build_ours(benchmark::State& state) {
  for (auto _ : state) {
    // The child builds, so that its peak memory is the build's alone. It times the build
    // itself (as build_sqlite times CREATE INDEX on an open database) and reports the time
    // through a pipe: starting and ending the process are no part of the comparison.
    int fds[2];
    if (pipe(fds) != 0) return state.SkipWithError("pipe failed");
    auto outer_start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      auto t = open_exclusive(g_dir / "idx.dbf");
      auto start = Clock::now();
      auto idx = xbase::CdxIndex::create(*t, {xbase::TagSpec{"name", "name", "", false, false}});
      bool ok = idx.ok();
      if (ok) idx->reset();
      double s = seconds_since(start);
      ok = ok && write(fds[1], &s, sizeof s) == static_cast<ssize_t>(sizeof s);
      _exit(ok ? 0 : 1);
    }
    close(fds[1]);
    double child_seconds = 0;
    bool got = read(fds[0], &child_seconds, sizeof child_seconds) ==
               static_cast<ssize_t>(sizeof child_seconds);
    close(fds[0]);
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    // Shown beside the build time: the whole child, with opening the table and exiting.
    state.counters["process_ms"] = seconds_since(outer_start) * 1000;
    g_rounds.add("build_ours", child_seconds);
    state.SetIterationTime(child_seconds);
    // The first round's child is forked from a parent that has done nothing else yet, so its
    // peak is the build's own; later children inherit the parent's pages of the other work.
    if (g_build_peak_mb == 0) g_build_peak_mb = ru.ru_maxrss / 1024;
    state.counters["peak_rss_mb"] = static_cast<double>(g_build_peak_mb);
    if (status != 0 || !got) state.SkipWithError("build failed");
  }
}

void build_sqlite(benchmark::State& state) {
  for (auto _ : state) {
    sqlite3* db = nullptr;
    check(sqlite3_open((g_dir / "idx.sqlite").c_str(), &db), db);
    check(sqlite3_exec(db, "DROP INDEX IF EXISTS t_name", nullptr, nullptr, nullptr), db);
    auto start = Clock::now();
    check(sqlite3_exec(db, "CREATE INDEX t_name ON t(name)", nullptr, nullptr, nullptr), db);
    g_rounds.add("build_sqlite", seconds_since(start));
    sqlite3_close(db);
  }
}

int seek_count() { return std::max(1, g_records / 10); }

void seek_ours(benchmark::State& state) {
  for (auto _ : state) {
    xbase::OpenOptions o;
    auto t = xbase::Table::open(g_dir / "idx.dbf", o);
    if (!t.ok()) return state.SkipWithError(t.error().message.c_str());
    auto idx = xbase::CdxIndex::open(**t);
    if (!idx.ok()) return state.SkipWithError(idx.error().message.c_str());
    (void)(*idx)->set_order("name");
    std::mt19937 rng(7);
    int found = 0;
    auto start = Clock::now();
    for (int i = 0; i < seek_count(); ++i) {
      auto r = (*idx)->seek(key_of(static_cast<int>(rng() % g_records)), xbase::SeekMatch::Exact);
      found += r.ok() && *r;
    }
    g_rounds.add("seek_ours", seconds_since(start));
    if (found != seek_count()) state.SkipWithError("seek missed a key");
  }
}

void seek_sqlite(benchmark::State& state) {
  for (auto _ : state) {
    sqlite3* db = nullptr;
    check(sqlite3_open((g_dir / "idx.sqlite").c_str(), &db), db);
    sqlite3_stmt* sel = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT rowid FROM t WHERE name = ?", -1, &sel, nullptr), db);
    std::mt19937 rng(7);
    int found = 0;
    auto start = Clock::now();
    for (int i = 0; i < seek_count(); ++i) {
      std::string k = key_of(static_cast<int>(rng() % g_records));
      sqlite3_bind_text(sel, 1, k.c_str(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
      found += sqlite3_step(sel) == SQLITE_ROW;
      sqlite3_reset(sel);
    }
    g_rounds.add("seek_sqlite", seconds_since(start));
    sqlite3_finalize(sel);
    sqlite3_close(db);
    if (found != seek_count()) state.SkipWithError("lookup missed a key");
  }
}

void append_ours(benchmark::State& state) {
  for (auto _ : state) {
    auto path = g_dir / "app.dbf";
    std::filesystem::remove(path);
    std::filesystem::remove(g_dir / "app.cdx");
    (void)xbase::Table::create(path, kFields);
    auto t = open_exclusive(path);
    auto idx =
        xbase::CdxIndex::create(*t, {xbase::TagSpec{"name", "name", "", false, false},
                                     xbase::TagSpec{"kod", "kod+STR(num,10,0)", "", false, false},
                                     xbase::TagSpec{"num", "num", "", false, false}});
    if (!idx.ok()) return state.SkipWithError(idx.error().message.c_str());
    auto start = Clock::now();
    for (int i = 0; i < seek_count(); ++i) {
      (void)t->append_blank();
      (void)t->replace(0, key_of(i));
      (void)t->replace(1, std::to_string(i % 1000));
      (void)t->replace(2, static_cast<double>(i));
    }
    (void)t->flush();
    (void)(*idx)->flush();
    g_rounds.add("append_ours", seconds_since(start));
    auto report = (*idx)->check();
    if (!report.ok() || !report->ok()) state.SkipWithError("tags do not match the records");
  }
}

void append_sqlite(benchmark::State& state) {
  for (auto _ : state) {
    auto path = g_dir / "app.sqlite";
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    check(sqlite3_open(path.c_str(), &db), db);
    check(sqlite3_exec(
              db,
              "CREATE TABLE t(name TEXT, kod TEXT, num REAL);"
              "CREATE INDEX a ON t(name); CREATE INDEX b ON t(kod, num); CREATE INDEX c ON t(num);",
              nullptr, nullptr, nullptr),
          db);
    sqlite3_stmt* ins = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?,?,?)", -1, &ins, nullptr), db);
    auto start = Clock::now();
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    for (int i = 0; i < seek_count(); ++i) {
      std::string k = key_of(i);
      std::string kod = std::to_string(i % 1000);
      sqlite3_bind_text(ins, 1, k.c_str(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(ins, 2, kod.c_str(), static_cast<int>(kod.size()), SQLITE_TRANSIENT);
      sqlite3_bind_double(ins, 3, i);
      check(sqlite3_step(ins), db);
      sqlite3_reset(ins);
    }
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    g_rounds.add("append_sqlite", seconds_since(start));
    sqlite3_finalize(ins);
    sqlite3_close(db);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* n = std::getenv("XBASE_BENCH_RECORDS")) g_records = std::max(10, std::atoi(n));
  char tmpl[] = "/tmp/xbase-index-bench-XXXXXX";
  g_dir = ::mkdtemp(tmpl);
  prepare();
  benchmark::Initialize(&argc, argv);
  using Fn = void (*)(benchmark::State&);
  const std::pair<const char*, Fn> runs[] = {
      {"build/ours", build_ours},    {"build/sqlite", build_sqlite},
      {"seek/ours", seek_ours},      {"seek/sqlite", seek_sqlite},
      {"append3/ours", append_ours}, {"append3/sqlite", append_sqlite}};
  const int rounds = bench::rounds_from_env();
  for (int r = 0; r < rounds; ++r)
    for (const auto& [name, fn] : runs) {
      const std::string round_name = std::string(name) + "/round:" + std::to_string(r + 1);
      auto* b = benchmark::RegisterBenchmark(round_name.c_str(), fn)
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond);
      if (fn == build_ours) b->UseManualTime();
    }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(g_dir);
  std::printf("build peak memory: %ld MB\n", g_build_peak_mb);
  // The table benchmark prints append_vs_sqlite for plain appends; these carry three tags.
  g_rounds.print_ratio("build_vs_sqlite", "build_ours", "build_sqlite");
  g_rounds.print_ratio("seek_vs_sqlite", "seek_ours", "seek_sqlite");
  g_rounds.print_ratio("append3_vs_sqlite", "append_ours", "append_sqlite");
  return 0;
}
