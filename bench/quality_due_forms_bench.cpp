// The forms due and overdue of a whole fleet: 20 vessels, five bases with 3,000 forms in all
// (600 a base over their sections), each vessel with 50,000 documents in the current year and
// 50,000 in the previous one. Ours reads HEAD and the forty USERDOCS files and computes every
// row (collect_due_forms); the peer is the same computation as one SQL query in SQLite over the
// same rows already loaded into an in-memory database (loading is not timed). The vessels' files
// are copies of one vessel's, so setting up stays quick. Prints "RATIO due_forms <ours / peer>".
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>

#include "Timing.h"
#include "data/DataEnv.h"
#include "data/Opener.h"
#include "documents/DocumentKeys.h"
#include "installation/InitPublic.h"
#include "installation/InstallationTables.h"
#include "platform/Paths.h"
#include "platform/ScriptedPrompter.h"
#include "quality/DueForms.h"
#include "settings/Globals.h"
#include "settings/Settings.h"
#include "xbase/Table.h"

namespace {

// Builds an installation in a temporary directory, runs one computation over it in two ways, and
// compares both the times and the totals. make_installation writes the tables and keeps the form
// elements in g_elements; load_peer then reads the document files back into SQLite, so both sides
// work on the same rows. Each benchmark leaves its sums in g_ours or g_peer and its time in
// g_seconds, which main reads after the run. The order installation, peer, benchmarks is fixed, as
// each step uses globals filled by the one before.
constexpr int kElementsPerBase = 600;
constexpr int kVessels = 20;
constexpr int kDocumentsPerYear = 50000;
constexpr int kYear = 2025;
const QDate kDay(kYear, 7, 1);

std::map<std::string, double> g_seconds;
// This and g_globals point at locals of main, which outlive the benchmarks; g_db is opened in
// load_peer and closed at the end of main.
QTemporaryDir* g_dir = nullptr;
ism::Globals* g_globals = nullptr;
sqlite3* g_db = nullptr;

// One HEAD row, kept in memory for load_peer. code + key is what documents carry in kod_head. n5
// is a 1-based position in aTempl_when, or 0 for a row that is no form; min is the least number of
// documents for a whole year.
struct Element {
  std::string code, key, parent;
  int numb, n5, min;
};
std::vector<Element> g_elements;

void abort_unless(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "setup failed: %s\n", what);
    std::abort();
  }
}

// Creates the table, opens it exclusively and lets rows append the records. close is checked too,
// so that a failure at the very end cannot pass for a full table.
void fill(const QString& path, const ism::Structure& s,
          const std::function<void(xbase::Table&)>& rows) {
  abort_unless(ism::create_table(path, s).ok(), "create");
  xbase::OpenOptions o;
  o.mode = xbase::OpenMode::Exclusive;
  auto t = xbase::Table::open(path.toStdString(), o);
  abort_unless(t.ok(), "open");
  rows(**t);
  abort_unless((*t)->close().ok(), "close");
}

// Writes to the current record, so append_blank must come first. The field's name doubles as the
// message on failure.
void put(xbase::Table& t, const char* field, const xbase::Value& v) {
  abort_unless(t.replace(t.field_index(field), v).ok(), field);
}

QString branch(int v) { return QStringLiteral("BR_%1").arg(v + 1, 5, 10, QLatin1Char('0')); }
QString year_dir(const ism::Globals& g, int v, int year) {
  return ism::join_path(ism::join_path(ism::trim_right(g.SPR_user), branch(v)),
                        QString::number(year));
}

void make_installation(ism::Globals& g, ism::Prompter& prompter, const ism::Clock& clock) {
  ism::settings_new_installation(g, g_dir->path());
  ism::init_public(g, prompter, clock);
  using xbase::Value;
  std::vector<std::string> heads;
  for (int b = 1; b <= 5; ++b) {
    QDir().mkpath(g.base_dir(b));
    const int sections = g.section_table(b).size();
    std::vector<Element> els;
    for (int i = 0; i < kElementsPerBase; ++i) {
      // Elements are dealt to the sections in turn, and index counts within a section. With 10
      // sections, i = 25 lands in section 6 with index 2 and key 3_.
      const int section = 1 + i % sections;
      const int index = i / sections;
      Element e;
      e.code = ism::section_code(section).toStdString();
      e.key = std::to_string(index + 1) + "_";
      // Index 0 is the top of its section, and the rest hang up to ten to a parent. Index 25 has
      // key 26_ and parent 1 + 25 / 10 = 3_, whose index is 2, so a parent is written before its
      // children.
      e.parent = index == 0 ? "0_" : std::to_string(index < 10 ? 1 : 1 + index / 10) + "_";
      e.numb = index % 10;
      // Cycles through 1 to 16, so aTempl_when needs an entry for each value reached. Section tops
      // get 0.
      e.n5 = index == 0 ? 0 : 1 + index % 16;
      e.min = index % 13;
      els.push_back(e);
      // Documents refer to forms only, never to section tops. Section numbers start again in each
      // base, so the same code and key can occur here more than once.
      if (e.n5 > 0) heads.push_back(e.code + e.key);
    }
    fill(g.base_dir(b) + QStringLiteral("/head.dbf"), *ism::delivered_structure("HEAD"),
         [&](xbase::Table& t) {
           for (const Element& e : els) {
             abort_unless(t.append_blank().ok(), "append");
             put(t, "prj_kod", Value(e.code));
             put(t, "prj_key", Value(e.key));
             put(t, "prj_parent", Value(e.parent));
             put(t, "prj_numb", Value(double(e.numb)));
             put(t, "name", Value(std::string("Чек-лист ") + e.key));
             put(t, "n5", Value(double(e.n5)));
             put(t, "inyear_min", Value(double(e.min)));
           }
         });
    g_elements.insert(g_elements.end(), els.begin(), els.end());
  }
  // One vessel's two years, copied for the others.
  for (int year : {kYear - 1, kYear}) {
    const QString dir = year_dir(g, 0, year);
    QDir().mkpath(dir);
    int key = 0;
    fill(dir + QStringLiteral("/userdocs.dbf"), *ism::delivered_structure("USERDOCS"),
         [&](xbase::Table& t) {
           auto folder = [&](const char* note) {
             abort_unless(t.append_blank().ok(), "append");
             put(t, "doc_key", Value(std::to_string(++key) + "_"));
             put(t, "doc_parent", Value(std::string("0_")));
             put(t, "typ_doc", Value(std::string("F")));
             put(t, "doc_note", Value(std::string(note)));
           };
           folder("VESSEL");
           folder("ВХОДЯЩАЯ ПОЧТА");
           folder("ИСХОДЯЩАЯ ПОЧТА");  // key 3_
           const QDate first(year, 1, 1);
           for (int d = 0; d < kDocumentsPerYear; ++d) {
             abort_unless(t.append_blank().ok(), "append");
             put(t, "doc_key", Value(std::to_string(++key) + "_"));
             // Every 97th document, 516 of the 50,000, goes to the outgoing folder, so both sides
             // have copies to leave out.
             put(t, "doc_parent", Value(std::string(d % 97 == 0 ? "3_" : "1_")));
             put(t, "typ_doc", Value(std::string("D")));
             // 7 shares no factor with 365 or 366, so the dates spread evenly over the year. In
             // 2025, d = 60 gives 420 % 365 = 55 days after 1 January, which is 25 February. Dates
             // after kDay occur as well and must not count.
             const QDate date = first.addDays((d * 7) % first.daysInYear());
             put(t, "doc_date",
                 Value(xbase::Date::from_ymd(date.year(), date.month(), date.day())));
             // A third of the forms is never filled.
             put(t, "kod_head", Value(heads[size_t(d * 7919) % (heads.size() * 2 / 3)]));
           }
         });
    for (int v = 1; v < kVessels; ++v) {
      const QString to = year_dir(g, v, year);
      QDir().mkpath(to);
      for (const QString& file : QDir(dir).entryList(QDir::Files))
        abort_unless(QFile::copy(dir + u'/' + file, to + u'/' + file), "copy");
    }
  }
}

void exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(g_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", error);
    std::abort();
  }
}

void load_peer() {
  sqlite3_open(":memory:", &g_db);
  exec(
      "CREATE TABLE head(kod_head TEXT, norm INT, inyear_min INT);"
      "CREATE TABLE vessels(vessel TEXT);"
      "CREATE TABLE userdocs(vessel TEXT, year INT, doc_key TEXT, doc_parent TEXT,"
      " typ_doc TEXT, doc_note TEXT, doc_date INT, kod_head TEXT);");
  // One transaction for about two million inserts (40 files of 50,003 rows); without it each
  // insert would be a transaction of its own.
  exec("BEGIN");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(g_db, "INSERT INTO head VALUES(?,?,?)", -1, &st, nullptr);
  for (const Element& e : g_elements) {
    // Section tops are left out, so the peer returns 20 vessels times the forms, the same number
    // that ours must return.
    if (e.n5 < 1) continue;
    const std::string kh = e.code + e.key;
    sqlite3_bind_text(st, 1, kh.c_str(), -1, SQLITE_TRANSIENT);
    // Turns the 1-based n5 into days here, so the query needs no table of periods. 0 days becomes
    // state 3 there.
    sqlite3_bind_int(st, 2, g_globals->aTempl_when.at(e.n5 - 1).days);
    sqlite3_bind_int(st, 3, e.min);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(g_db, "INSERT INTO userdocs VALUES(?,?,?,?,?,?,?,?)", -1, &st, nullptr);
  for (int v = 0; v < kVessels; ++v) {
    exec(("INSERT INTO vessels VALUES('" + branch(v).toStdString() + "')").c_str());
    for (int year : {kYear - 1, kYear}) {
      auto t = xbase::Table::open(
          (year_dir(*g_globals, v, year) + QStringLiteral("/userdocs.dbf")).toStdString(), {});
      abort_unless(t.ok(), "userdocs");
      xbase::Table& u = **t;
      for (auto s = u.top(); s.ok() && !u.eof(); s = u.skip(1)) {
        const std::string vessel = branch(v).toStdString();
        sqlite3_bind_text(st, 1, vessel.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, year);
        int column = 3;
        for (const char* field : {"doc_key", "doc_parent", "typ_doc", "doc_note"}) {
          std::string text = *u.get_string(u.field_index(field));
          while (!text.empty() && text.back() == ' ') text.pop_back();
          // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because this string is
          // gone before the step.
          sqlite3_bind_text(st, column++, text.c_str(), -1, SQLITE_TRANSIENT);
        }
        const xbase::Date d = *u.get_date(u.field_index("doc_date"));
        // A Julian day number, on the same scale as QDate::toJulianDay in the bound parameters, so
        // the query compares plain integers.
        sqlite3_bind_int(st, 7, d.jdn);
        // Character fields are padded with blanks to their width, while the codes in head are not;
        // untrimmed, the two would not join.
        std::string head = *u.get_string(u.field_index("kod_head"));
        while (!head.empty() && head.back() == ' ') head.pop_back();
        sqlite3_bind_text(st, 8, head.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
      }
    }
  }
  sqlite3_finalize(st);
  exec("COMMIT");
  // The indexes SQLite would be given for this query: folders by kind, documents in the
  // grouping order.
  exec(
      "CREATE INDEX userdocs_typ ON userdocs(typ_doc);"
      "CREATE INDEX userdocs_group ON userdocs(vessel, kod_head, doc_date);"
      "ANALYZE;");
}

// The rule as SQL: the last document and this year's count per vessel and form (dated on or
// before the day, the outgoing folder's copies left out), the next date from the norm, the
// state, the plan so far. ?1 the day, ?2 1 January, ?3 the year, ?4 the day of the year, ?5 the
// days in the year, ?6 the horizon (Julian days and numbers).
const char* kPeerSql = R"(
WITH outgoing AS MATERIALIZED (SELECT vessel, year, doc_key FROM userdocs
                   WHERE typ_doc = 'F' AND doc_note LIKE 'ИСХОДЯЩАЯ ПОЧТА%'),
filled AS (SELECT d.vessel, d.kod_head, MAX(d.doc_date) AS last, SUM(d.year = ?3) AS n
             FROM userdocs d
             LEFT JOIN outgoing o
               ON o.vessel = d.vessel AND o.year = d.year AND o.doc_key = d.doc_parent
            WHERE d.typ_doc <> 'F' AND d.doc_date > 0 AND d.doc_date <= ?1
              AND o.doc_key IS NULL
            GROUP BY d.vessel, d.kod_head),
rows AS (SELECT v.vessel, h.kod_head, h.norm, COALESCE(f.last, ?2) AS last,
                COALESCE(f.n, 0) AS n, (h.inyear_min * ?4) / ?5 AS plan_min
           FROM vessels v CROSS JOIN head h
           LEFT JOIN filled f ON f.vessel = v.vessel AND f.kod_head = h.kod_head)
SELECT vessel, kod_head,
       CASE WHEN norm = 0 THEN 3 WHEN last + norm < ?1 THEN 0
            WHEN last + norm <= ?1 + ?6 THEN 1 ELSE 2 END AS state,
       n, plan_min, n < plan_min AS flagged
  FROM rows)";

void timed(benchmark::State& state, const char* name, const std::function<void()>& body) {
  g_seconds[name] = bench::best_time(state, body);
}

// Rows per state, documents counted, rows flagged: what both sides must agree on.
struct Totals {
  // Index 0 is overdue, 1 due, 2 ahead and 3 event: the numbers that the query's CASE yields and
  // the order in which main prints them.
  long long state[4] = {0, 0, 0, 0};
  long long count = 0, flagged = 0, rows = 0;
  bool operator==(const Totals& o) const {
    return std::equal(state, state + 4, o.state) && count == o.count && flagged == o.flagged &&
           rows == o.rows;
  }
};
// Each pass over the data overwrites these instead of adding to them, so they hold one run's sums
// whatever the number of iterations.
Totals g_ours, g_peer;

void BM_DueFormsOurs(benchmark::State& state) {
  ism::ScriptedPrompter prompter;
  ism::SystemClock clock;
  ism::Workspace ws;
  ism::Pause pause;
  ism::DataEnv env{*g_globals, ws, prompter, clock, pause, nullptr};
  ism::DueRequest request;
  request.day = kDay;
  for (int v = 0; v < kVessels; ++v) request.vessels.push_back({branch(v), branch(v)});
  timed(state, "ours", [&] {
    const ism::DueResult r = ism::collect_due_forms(env, request);
    if (!r.error.isEmpty()) std::abort();
    Totals t;
    for (const ism::DueForm& f : r.forms) {
      // The enum's values must match the state numbers in kPeerSql, or the two totals cannot be
      // compared.
      ++t.state[static_cast<int>(f.verdict.state)];
      t.count += f.count;
      t.flagged += f.verdict.flagged;
      ++t.rows;
    }
    g_ours = t;
  });
  state.counters["rows"] = double(g_ours.rows);
}

void BM_DueFormsSqlite(benchmark::State& state) {
  sqlite3_stmt* st = nullptr;
  // Prepared and bound once, outside the timed body; sqlite3_reset keeps the bindings, so a pass
  // only steps through the rows.
  sqlite3_prepare_v2(g_db, kPeerSql, -1, &st, nullptr);
  sqlite3_bind_int64(st, 1, kDay.toJulianDay());
  // Serves as the last date of a form never filled. With a norm of 181 days that form falls due on
  // 1 July 2025 itself and is not yet overdue; with 180 days it is.
  sqlite3_bind_int64(st, 2, QDate(kYear, 1, 1).toJulianDay());
  sqlite3_bind_int(st, 3, kYear);
  // 1 July 2025 is day 182. The plan so far is an integer division: a minimum of 12 gives 12 * 182
  // / 365 = 5, and a minimum of 2 gives 0, which can never be flagged.
  sqlite3_bind_int(st, 4, kDay.dayOfYear());
  sqlite3_bind_int(st, 5, kDay.daysInYear());
  sqlite3_bind_int(st, 6, ism::kDueHorizonDays);
  timed(state, "peer", [&] {
    Totals t;
    while (sqlite3_step(st) == SQLITE_ROW) {
      // Columns go by position: 2 is the state, 3 the count, 5 the flag. Column 4, the plan, is
      // not summed.
      ++t.state[sqlite3_column_int(st, 2)];
      t.count += sqlite3_column_int(st, 3);
      t.flagged += sqlite3_column_int(st, 5);
      ++t.rows;
    }
    sqlite3_reset(st);
    g_peer = t;
  });
  sqlite3_finalize(st);
}

}  // namespace

BENCHMARK(BM_DueFormsOurs)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DueFormsSqlite)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  g_dir = &dir;
  ism::Globals g;
  g_globals = &g;
  ism::ScriptedPrompter prompter;
  ism::SystemClock clock;
  make_installation(g, prompter, clock);
  // Reads back the files just written and takes the periods from g, so it must follow
  // make_installation.
  load_peer();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf(
      "CHECK rows %lld/%lld overdue %lld/%lld due %lld/%lld ahead %lld/%lld event "
      "%lld/%lld count %lld/%lld flagged %lld/%lld (ours/peer)\n",
      g_ours.rows, g_peer.rows, g_ours.state[0], g_peer.state[0], g_ours.state[1], g_peer.state[1],
      g_ours.state[2], g_peer.state[2], g_ours.state[3], g_peer.state[3], g_ours.count,
      g_peer.count, g_ours.flagged, g_peer.flagged);
  // count is asked first because a benchmark filter may have skipped this one, and operator[]
  // would then add a zero entry.
  if (g_seconds.count("ours")) std::printf("TIME due_forms %.3f s (goal 1 s)\n", g_seconds["ours"]);
  if (g_seconds.count("ours") && g_seconds.count("peer") && g_seconds["peer"] > 0)
    std::printf("RATIO due_forms %.4f\n", g_seconds["ours"] / g_seconds["peer"]);
  sqlite3_close(g_db);
  // The exit code reports agreement, not speed. If a filter runs just one of the two, the other's
  // totals stay at zero and the code is 1.
  return g_ours == g_peer ? 0 : 1;
}
