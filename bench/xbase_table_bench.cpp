// Table engine against SQLite on the same rows: appending in an exclusive open against one
// insert transaction, and a full scan that decodes every field against SELECT * reading every
// column. Rows: about 100 bytes in five fields. XBASE_BENCH_RECORDS overrides the count; the
// work runs in interleaved rounds (see Rounds.h).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "Rounds.h"
#include "xbase/Table.h"

namespace {

using Clock = std::chrono::steady_clock;

// Four benchmark functions share this scratch directory, the row count and a collector of timings.
// main sets the first two, then registers the functions in a fixed order for each round. The order
// matters: an append deletes and rebuilds its engine's file, and the scan of that engine then
// reads it. Each function takes its own time with the steady clock and adds the seconds to
// g_rounds under a label, from which main prints the ratios once everything has run.
std::filesystem::path g_dir;
int g_records = 1000000;
bench::Rounds g_rounds;

// The number is zero-padded to 19 digits after the K, so a key has 20 characters and fills KOD
// exactly: 42 gives K, seventeen zeros and 42.
std::string code_of(int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "K%019d", i);
  return buf;
}
// These are 35 characters but 67 bytes in UTF-8: 32 Cyrillic letters at two bytes each, plus three
// spaces.
const std::string kName = "Совершенно секретный документ номер";

// Linux reports ru_maxrss in kilobytes, hence the division. It is a high-water mark for the whole
// process and never falls, so a later reading includes whatever earlier runs used.
long peak_rss_mb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss / 1024;
}

void ours_append(benchmark::State& state) {
  for (auto _ : state) {
    const auto path = g_dir / "bench.dbf";
    std::filesystem::remove(path);
    // The order here fixes the field numbers used below and in ours_scan: 0 is KOD and 4 is CNT.
    auto st = xbase::Table::create(path, {{"KOD", xbase::FieldType::Character, 20},
                                          {"NAME", xbase::FieldType::Character, 50},
                                          {"NUM", xbase::FieldType::Numeric, 12, 2},
                                          {"DAT", xbase::FieldType::Date},
                                          {"CNT", xbase::FieldType::Integer}});
    if (!st.ok()) state.SkipWithError(st.error().message.c_str());
    xbase::OpenOptions o;
    o.mode = xbase::OpenMode::Exclusive;
    // The clock starts after the empty table exists, and stops only after close, so that whatever
    // close still has to write is counted.
    const auto start = Clock::now();
    auto t = xbase::Table::open(path, o);
    if (!t) return state.SkipWithError(t.error().message.c_str());
    // Dates run through 7000 consecutive days and then repeat, so row 7000 has the date of row 0.
    // sqlite_append uses the same rule.
    const xbase::Date base = xbase::Date::from_ymd(2000, 1, 1);
    for (int i = 0; i < g_records; ++i) {
      (void)(*t)->append_blank();
      (void)(*t)->replace(0, code_of(i));
      (void)(*t)->replace(1, kName);
      (void)(*t)->replace(2, i * 0.25);
      (void)(*t)->replace(3, xbase::Date{base.jdn + i % 7000});
      (void)(*t)->replace(4, int64_t{i});
    }
    (void)(*t)->close();
    g_rounds.add("append_ours", std::chrono::duration<double>(Clock::now() - start).count());
  }
}

void ours_scan(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = Clock::now();
    xbase::OpenOptions o;
    o.read_only = true;
    auto t = xbase::Table::open(g_dir / "bench.dbf", o);
    if (!t) return state.SkipWithError(t.error().message.c_str());
    double sum = 0;
    size_t chars = 0;
    int rows = 0;
    std::string kod, name;
    for ((void)(*t)->top(); !(*t)->eof(); (void)(*t)->skip()) {
      (void)(*t)->get_string(0, kod);
      (void)(*t)->get_string(1, name);
      chars += kod.size() + name.size();
      // Dereferencing needs a value in the field; ours_append writes all five fields of a row.
      sum += *(*t)->get_number(2);
      sum += (*t)->get_date(3)->jdn;
      sum += *(*t)->get_number(4);
      ++rows;
    }
    // Without these two calls the compiler could treat the totals as unused and drop work from the
    // measured loop.
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
    // A scan that ends early would look fast, so a differing count marks the run as failed.
    if (rows != g_records) state.SkipWithError("wrong row count");
    g_rounds.add("scan_ours", std::chrono::duration<double>(Clock::now() - start).count());
    state.counters["peak_rss_mb"] = static_cast<double>(peak_rss_mb());
  }
}

// One helper serves several calls: exec and prepare succeed with SQLITE_OK, a finished insert step
// with SQLITE_DONE, and SQLITE_ROW means a row is ready. Any other code ends the process.
void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
}

void sqlite_append(benchmark::State& state) {
  for (auto _ : state) {
    const auto path = g_dir / "bench.sqlite";
    std::filesystem::remove(path);
    const auto start = Clock::now();
    sqlite3* db = nullptr;
    check(sqlite3_open(path.c_str(), &db), db);
    check(sqlite3_exec(db, "CREATE TABLE t(kod TEXT, name TEXT, num REAL, dat TEXT, cnt INTEGER)",
                       nullptr, nullptr, nullptr),
          db);
    // Without an explicit transaction SQLite would commit after every insert, and the commits
    // would dominate the time.
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* ins = nullptr;
    // The statement is compiled once, then bound, stepped and reset for each row. Parameters count
    // from 1, while the table engine's fields count from 0.
    check(sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?,?,?,?,?)", -1, &ins, nullptr), db);
    const xbase::Date base = xbase::Date::from_ymd(2000, 1, 1);
    for (int i = 0; i < g_records; ++i) {
      const std::string kod = code_of(i);
      const std::string dat = xbase::Date{base.jdn + i % 7000}.dtos();
      // SQLITE_TRANSIENT makes SQLite copy the text, needed because kod and dat die with this
      // iteration. kName outlives the statement, so SQLITE_STATIC spares it the copy.
      sqlite3_bind_text(ins, 1, kod.c_str(), static_cast<int>(kod.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(ins, 2, kName.c_str(), static_cast<int>(kName.size()), SQLITE_STATIC);
      sqlite3_bind_double(ins, 3, i * 0.25);
      sqlite3_bind_text(ins, 4, dat.c_str(), 8, SQLITE_TRANSIENT);
      sqlite3_bind_int(ins, 5, i);
      check(sqlite3_step(ins), db);
      // A stepped statement must be reset before new values can be bound to it.
      sqlite3_reset(ins);
    }
    // Finalizing comes before closing, since sqlite3_close refuses a connection that still has
    // open statements.
    sqlite3_finalize(ins);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
    g_rounds.add("append_sqlite", std::chrono::duration<double>(Clock::now() - start).count());
  }
}

// The view points into SQLite's own memory and holds only until the next step or finalize on sel.
// The text is requested before its length, so that the byte count refers to the UTF-8 form.
std::string_view text(sqlite3_stmt* sel, int column) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(sel, column));
  return std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(sel, column)));
}

void sqlite_scan(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = Clock::now();
    sqlite3* db = nullptr;
    check(sqlite3_open_v2((g_dir / "bench.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
          db);
    sqlite3_stmt* sel = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT kod, name, num, dat, cnt FROM t", -1, &sel, nullptr), db);
    double sum = 0;
    size_t chars = 0;
    int rows = 0;
    while (sqlite3_step(sel) == SQLITE_ROW) {
      // SQLite hands out its text without copying; ours decodes into reused buffers.
      chars += text(sel, 0).size();
      chars += text(sel, 1).size();
      sum += sqlite3_column_double(sel, 2);
      // The date stays text here and counts by its length, while ours_scan takes it as a day
      // number.
      chars += text(sel, 3).size();
      sum += sqlite3_column_int(sel, 4);
      ++rows;
    }
    sqlite3_finalize(sel);
    sqlite3_close(db);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
    if (rows != g_records) state.SkipWithError("wrong row count");
    g_rounds.add("scan_sqlite", std::chrono::duration<double>(Clock::now() - start).count());
  }
}

}  // namespace

int main(int argc, char** argv) {
  // atoi returns 0 for text that is not a number, which leaves both tables empty.
  if (const char* n = std::getenv("XBASE_BENCH_RECORDS")) g_records = std::atoi(n);
  char tmpl[] = "/tmp/xbase-bench-XXXXXX";
  // mkdtemp writes the generated name over the X characters, so the template must be a writable
  // array.
  g_dir = ::mkdtemp(tmpl);
  benchmark::Initialize(&argc, argv);
  using Fn = void (*)(benchmark::State&);
  // Ours first in each round, so that the first round's peak_rss_mb counts ours alone.
  const std::pair<const char*, Fn> runs[] = {{"append/ours", ours_append},
                                             {"scan/ours", ours_scan},
                                             {"append/sqlite", sqlite_append},
                                             {"scan/sqlite", sqlite_scan}};
  const int rounds = bench::rounds_from_env();
  for (int r = 0; r < rounds; ++r)
    for (const auto& [name, fn] : runs)
      benchmark::RegisterBenchmark((std::string(name) + "/round:" + std::to_string(r + 1)).c_str(),
                                   fn)
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
  // Registration only queues the runs; they execute here.
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The files must last until now, because the scans read what the appends left.
  std::filesystem::remove_all(g_dir);
  // The last two names must match the labels given to g_rounds.add.
  g_rounds.print_ratio("append_vs_sqlite", "append_ours", "append_sqlite");
  g_rounds.print_ratio("scan_vs_sqlite", "scan_ours", "scan_sqlite");
  return 0;
}
