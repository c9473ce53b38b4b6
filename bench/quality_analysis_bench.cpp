// One START of the analysis of key areas in mode AREAS: five bases with 3,000 template elements
// in all (600 a base over their sections), each carrying 10 factors of 100, against a year of
// 50,000 documents. Ours reads HEAD, the template tables, USERDOCS and the references from their
// files, walks every section's tree and passes the records through the work table TMP_STAT. The
// peer is the same computation as one set of SQL queries in SQLite over the same rows, already
// loaded into an in-memory database (loading is not timed). Prints "RATIO analysis_areas <ours /
// peer>".
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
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
#include "quality/KeyAreaAnalysis.h"
#include "quality/TmpStatTable.h"
#include "settings/Globals.h"
#include "settings/Settings.h"
#include "xbase/Table.h"

namespace {

// Five bases of 600 elements give the 3,000 HEAD rows; with ten factors each, that makes 30,000
// element and factor pairs before any filtering.
constexpr int kElementsPerBase = 600;
constexpr int kFactorsPerElement = 10;
// Ten areas of ten factors give 100 different factor codes.
constexpr int kAreas = 10, kFactorsPerArea = 10;
constexpr int kDocuments = 50000;
const char* kBranch = "BR_00001";
const char* kYear = "2025";

std::map<std::string, double> g_seconds;
// This pointer and g_globals refer to locals of main, set before the setup functions run.
QTemporaryDir* g_dir = nullptr;
ism::Globals* g_globals = nullptr;
sqlite3* g_db = nullptr;

// One HEAD row kept in memory. make_installation writes it to the DBF files and load_peer to
// SQLite, so both sides compute from the same values. code and key joined form the kod_head by
// which documents refer to the element.
struct Element {
  // list holds factor codes of four characters each, without separators.
  std::string code, key, parent, list;
  int numb, n5, importance, min, max;
  // Decides whether the element gets a row in its section's template table; without one the peer
  // counts no documents for it.
  bool with_template;
};
// One list per base, with base b at index b - 1.
std::vector<std::vector<Element>> g_elements(5);

// Pads both numbers on the right with underscores to two characters: area 1 and factor 10 give
// 1_10, area 10 and factor 3 give 103_. The fixed width of four matters because the peer cuts the
// list into steps of four characters.
std::string factor_code(int area, int factor) {
  auto part = [](int n) {
    std::string s = std::to_string(n);
    while (s.size() < 2) s += '_';
    return s;
  };
  return part(area) + part(factor);
}

// Stops the program at the first failed setup step, so that no time is taken over incomplete data.
void abort_unless(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "setup failed: %s\n", what);
    std::abort();
  }
}

// Appends rows to a new table opened exclusively.
void fill(const QString& path, const ism::Structure& s,
          const std::function<void(xbase::Table&)>& rows) {
  abort_unless(ism::create_table(path, s).ok(), "create");
  xbase::OpenOptions o;
  o.mode = xbase::OpenMode::Exclusive;
  auto t = xbase::Table::open(path.toStdString(), o);
  abort_unless(t.ok(), "open");
  rows(**t);
  // The close is checked as well, since the files are opened again later by load_peer and by the
  // analysis.
  abort_unless((*t)->close().ok(), "close");
}

// The field name doubles as the failure message, which shows which column could not be written.
void put(xbase::Table& t, const char* field, const xbase::Value& v) {
  abort_unless(t.replace(t.field_index(field), v).ok(), field);
}

// Writes everything the analysis reads: HEAD and the template tables of five bases, the two
// reference tables and one year of documents. It also fills g_elements, which load_peer needs
// afterwards.
void make_installation(ism::Globals& g, ism::Prompter& prompter, const ism::Clock& clock) {
  // These two calls come first because the base directories, section tables and SPR_klas used
  // below are taken from g.
  ism::settings_new_installation(g, g_dir->path());
  ism::init_public(g, prompter, clock);
  using xbase::Value;
  int docs_key = 0;
  // The kod_head values that documents may point to, gathered over all bases.
  std::vector<std::string> heads;
  for (int b = 1; b <= 5; ++b) {
    QDir().mkpath(g.base_dir(b));
    const int sections = g.section_table(b).size();
    std::vector<Element>& els = g_elements[size_t(b - 1)];
    for (int i = 0; i < kElementsPerBase; ++i) {
      // Elements are dealt to the sections in turn. With 10 sections, for instance, element 12
      // would go to section 3 with index 1.
      const int section = 1 + i % sections;
      const int index = i / sections;  // 0 is the section's root folder
      Element e;
      e.code = ism::section_code(section).toStdString();
      // Keys restart at 1_ in each section, so a key identifies an element only together with the
      // section code.
      e.key = std::to_string(index + 1) + "_";
      // Builds a tree with up to ten children per node. Indexes 1 to 9 hang on the root 1_; index
      // 25, key 26_, gets parent 3_, the element of index 2. A parent thus has a lower index than
      // its children.
      e.parent = index == 0 ? "0_" : std::to_string(index < 10 ? 1 : 1 + index / 10) + "_";
      e.numb = index % 10;
      // The section root gets 0 and the others 1 to 16, the range the peer's query keeps, so roots
      // take no part in the scores.
      e.n5 = index == 0 ? 0 : 1 + index % 16;
      // Indexes 4, 54, 104 and so on get a negative importance, which exercises the separate
      // branch for it in the score formula; the rest get 1 to 10.
      e.importance = index % 50 == 4 ? -2 : 1 + index % 10;
      // With a negative importance both limits are 0. Otherwise the minimum is 1 to 5 and the
      // maximum is at least as large: index 7 gets 3 and 10.
      e.min = e.importance < 0 ? 0 : 1 + index % 5;
      e.max = e.importance < 0 ? 0 : e.min + index % 20;
      // Area and factor both advance with k, so the ten codes of an element cover ten different
      // areas and none repeats. Base 1, element 0 begins with 8_1_ and 9_2_.
      for (int k = 0; k < kFactorsPerElement; ++k)
        e.list += factor_code(1 + (b * 7 + i + k) % kAreas, 1 + (i * 3 + k) % kFactorsPerArea);
      // Indexes ending in 3 go without a template. Documents still refer to them, which tests that
      // such documents are not counted.
      e.with_template = index % 10 != 3;
      els.push_back(e);
      // Roots are left out, so no document points to a section folder.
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
             put(t, "name", Value(std::string("Форма контроля ") + e.key));
             put(t, "n5", Value(double(e.n5)));
             put(t, "importance", Value(double(e.importance)));
             put(t, "inyear_min", Value(double(e.min)));
             put(t, "inyear_max", Value(double(e.max)));
             put(t, "ListIsmRem", Value(e.list));
           }
         });
    // One template table per section; each pass goes through all elements of the base and keeps
    // those of its own section.
    for (int s = 1; s <= sections; ++s)
      fill(g.base_dir(b) + u'/' + ism::template_table(s).toLower() + QStringLiteral(".dbf"),
           *ism::catalogue::new_file_structure(QStringLiteral("TEMPLATE")), [&](xbase::Table& t) {
             for (const Element& e : els) {
               if (!e.with_template || e.code != ism::section_code(s).toStdString()) continue;
               abort_unless(t.append_blank().ok(), "append");
               put(t, "prj_kod", Value(e.code));
               put(t, "prj_key", Value(e.key));
               // 2,000 bytes of content give the memo field of each template row some real weight.
               put(t, "doc_m", Value(xbase::Bytes{std::string(2000, 'x')}));
             }
           });
  }
  // Trailing blanks are cut first, as they would otherwise become part of the directory name.
  const QString klas = ism::trim_right(g.SPR_klas);
  QDir().mkpath(klas);
  fill(klas + QStringLiteral("/ISM_TYP.dbf"), ism::catalogue::find("ISM_TYP")->structure,
       [&](xbase::Table& t) {
         for (int a = 1; a <= kAreas; ++a) {
           abort_unless(t.append_blank().ok(), "append");
           // The area number is stored plain here, as 1 or 10, unlike its padded form inside a
           // factor code. ISM_REM below uses the same plain form, which links the two tables.
           put(t, "kod_typ", Value(std::to_string(a)));
           put(t, "name_typ", Value(std::string("Область ") + std::to_string(a)));
         }
       });
  fill(klas + QStringLiteral("/ISM_REM.dbf"), ism::catalogue::find("ISM_REM")->structure,
       [&](xbase::Table& t) {
         for (int a = 1; a <= kAreas; ++a)
           for (int f = 1; f <= kFactorsPerArea; ++f) {
             abort_unless(t.append_blank().ok(), "append");
             put(t, "kod_ism", Value(factor_code(a, f)));
             put(t, "kod_typ", Value(std::to_string(a)));
             put(t, "name_ism", Value(std::to_string(f)));
             put(t, "note_ism", Value(std::string("Описание фактора")));
           }
       });
  const QString year = ism::join_path(ism::join_path(ism::trim_right(g.SPR_user), kBranch), kYear);
  QDir().mkpath(year);
  fill(year + QStringLiteral("/userdocs.dbf"), *ism::delivered_structure("USERDOCS"),
       [&](xbase::Table& t) {
         // Appends a top-level folder; keys continue from docs_key, so the three folders take 1_
         // to 3_ and the documents start at 4_.
         auto folder = [&](const char* note) {
           abort_unless(t.append_blank().ok(), "append");
           put(t, "doc_key", Value(std::to_string(++docs_key) + "_"));
           put(t, "doc_parent", Value(std::string("0_")));
           put(t, "typ_doc", Value(std::string("F")));
           put(t, "doc_note", Value(std::string(note)));
         };
         folder("VESSEL");
         folder("ВХОДЯЩАЯ ПОЧТА");
         folder("ИСХОДЯЩАЯ ПОЧТА");  // key 3_
         for (int d = 0; d < kDocuments; ++d) {
           abort_unless(t.append_blank().ok(), "append");
           put(t, "doc_key", Value(std::to_string(++docs_key) + "_"));
           // Every 97th document, 516 in all, lies in the outgoing folder. The peer leaves these
           // copies out of its counts.
           put(t, "doc_parent", Value(std::string(d % 97 == 0 ? "3_" : "1_")));
           put(t, "typ_doc", Value(std::string("D")));
           // Grades run from 0 to 5, so a sixth of the documents carry the 0 that the peer
           // averages as 5.
           put(t, "num_dp", Value(double(d % 6)));
           // The multiplier scatters the documents over the elements of all bases instead of
           // following record order.
           put(t, "kod_head", Value(heads[size_t(d * 7919) % heads.size()]));
         }
       });
}

// The same rows in SQLite.
void exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(g_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", error);
    std::abort();
  }
}

// Fills the in-memory database once, before any timing. It must run after make_installation,
// because it takes HEAD from g_elements and the documents from the finished USERDOCS file.
void load_peer() {
  sqlite3_open(":memory:", &g_db);
  exec(
      "CREATE TABLE head(kod_head TEXT, n5 INT, importance INT, qmax INT, list TEXT);"
      "CREATE TABLE templat(kod_head TEXT PRIMARY KEY);"
      "CREATE TABLE userdocs(doc_key TEXT, doc_parent TEXT, typ_doc TEXT, doc_note TEXT,"
      " num_dp INT, kod_head TEXT);"
      "CREATE TABLE ism_rem(kod_ism TEXT, kod_typ TEXT, name_ism TEXT);"
      "CREATE TABLE ism_typ(kod_typ TEXT);"
      "CREATE INDEX userdocs_head ON userdocs(kod_head);");
  // One transaction around all inserts spares a commit for each of the more than 50,000 rows.
  exec("BEGIN");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(g_db, "INSERT INTO head VALUES(?,?,?,?,?)", -1, &st, nullptr);
  sqlite3_stmt* tp = nullptr;
  // section_code depends only on the section number, so the same kod_head occurs in several bases.
  // OR IGNORE keeps the first and lets the later ones pass without breaking the primary key.
  sqlite3_prepare_v2(g_db, "INSERT OR IGNORE INTO templat VALUES(?)", -1, &tp, nullptr);
  for (const auto& els : g_elements)
    for (const Element& e : els) {
      const std::string kh = e.code + e.key;
      // SQLITE_TRANSIENT makes SQLite take its own copy, since kh is gone at the end of the pass.
      sqlite3_bind_text(st, 1, kh.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(st, 2, e.n5);
      sqlite3_bind_int(st, 3, e.importance);
      // Only the upper limit is loaded; the query has no use for the minimum.
      sqlite3_bind_int(st, 4, e.max);
      sqlite3_bind_text(st, 5, e.list.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(st);
      // A statement must be reset before new values can be bound for the next row.
      sqlite3_reset(st);
      if (e.with_template) {
        sqlite3_bind_text(tp, 1, kh.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(tp);
        sqlite3_reset(tp);
      }
    }
  sqlite3_finalize(st);
  sqlite3_finalize(tp);
  // USERDOCS, references: read back from the same files our side reads.
  const QString year =
      ism::join_path(ism::join_path(ism::trim_right(g_globals->SPR_user), kBranch), kYear);
  auto t = xbase::Table::open((year + QStringLiteral("/userdocs.dbf")).toStdString(), {});
  abort_unless(t.ok(), "userdocs");
  sqlite3_prepare_v2(g_db, "INSERT INTO userdocs VALUES(?,?,?,?,?,?)", -1, &st, nullptr);
  xbase::Table& u = **t;
  for (auto s = u.top(); s.ok() && !u.eof(); s = u.skip(1)) {
    // Column 4, num_dp, is missing from this list because it is a number and is bound separately
    // below. Parameters count from 1, so column 5, kod_head, becomes parameter 6.
    for (int c : {0, 1, 2, 3, 5}) {
      const char* field[] = {"doc_key", "doc_parent", "typ_doc", "doc_note", "", "kod_head"};
      // The blanks that pad character fields are removed below; otherwise the padded parent 3_
      // would not equal the bare key in the SQL comparisons.
      std::string v = *u.get_string(u.field_index(field[c]));
      while (!v.empty() && v.back() == ' ') v.pop_back();
      sqlite3_bind_text(st, c + 1, v.c_str(), -1, SQLITE_TRANSIENT);
    }
    sqlite3_bind_int(st, 5, int(*u.get_number(u.field_index("num_dp"))));
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // The reference rows come from the same loops and factor_code as the DBF tables, so their codes
  // agree.
  for (int a = 1; a <= kAreas; ++a) {
    exec(("INSERT INTO ism_typ VALUES('" + std::to_string(a) + "')").c_str());
    for (int f = 1; f <= kFactorsPerArea; ++f)
      exec(("INSERT INTO ism_rem VALUES('" + factor_code(a, f) + "','" + std::to_string(a) + "','" +
            std::to_string(f) + "')")
               .c_str());
  }
  exec("COMMIT");
}

// The assessment as SQL: documents per template (outgoing copies left out, grade 0 as 5), the
// TMP_STAT rows from the ten groups of the factor list, S per factor, F per row, the sum per
// factor raised to 0.
const char* kPeerSql = R"(
WITH outgoing AS (SELECT doc_key FROM userdocs WHERE typ_doc = 'F'
                    AND doc_note LIKE 'ИСХОДЯЩАЯ ПОЧТА%'),
docs AS (SELECT kod_head, COUNT(*) AS n,
                ROUND(AVG(CASE WHEN num_dp = 0 THEN 5.0 ELSE num_dp END), 3) AS a
           FROM userdocs WHERE typ_doc <> 'F' AND doc_parent NOT IN outgoing
          GROUP BY kod_head),
g(k) AS (VALUES (0),(1),(2),(3),(4),(5),(6),(7),(8),(9)),
tmp AS (SELECT substr(h.list, g.k * 4 + 1, 4) AS kod_ism, h.importance AS i, h.qmax AS m,
               CASE WHEN t.kod_head IS NULL THEN 0 ELSE COALESCE(d.n, 0) END AS n,
               CASE WHEN t.kod_head IS NULL THEN 0 ELSE COALESCE(d.a, 0) END AS a
          FROM head h CROSS JOIN g
          LEFT JOIN templat t ON t.kod_head = h.kod_head
          LEFT JOIN docs d ON d.kod_head = h.kod_head
         WHERE h.n5 BETWEEN 1 AND 16 AND trim(h.list) <> ''
           AND trim(substr(h.list, g.k * 4 + 1, 4)) <> ''),
s AS (SELECT kod_ism, SUM(CASE WHEN m <> 0 THEN i ELSE 0 END) AS s FROM tmp GROUP BY kod_ism),
f AS (SELECT tmp.kod_ism,
             CASE WHEN i < 0 THEN MIN(CASE WHEN s.s = 0 THEN 0 ELSE i * 10.0 / s.s END,
                                      i * (10 - a) / 5.0)
                  WHEN s.s <> 0 AND m <> 0 THEN i * 1.0 / s.s * (n * 1.0 / m) * (a / 5.0) * 10
                  ELSE 0 END AS f
        FROM tmp JOIN s ON s.kod_ism = tmp.kod_ism)
SELECT r.kod_typ, r.name_ism, MAX(0, COALESCE(SUM(f.f), 0))
  FROM ism_typ y JOIN ism_rem r ON r.kod_typ = y.kod_typ
  LEFT JOIN f ON f.kod_ism = r.kod_ism
 GROUP BY r.kod_ism ORDER BY r.kod_typ, r.name_ism)";

void timed(benchmark::State& state, const char* name, const std::function<void()>& body) {
  g_seconds[name] = bench::best_time(state, body);
}

// Sum of all factor scores from the last pass of each side, compared in main.
double g_ours_total = 0, g_peer_total = 0;

// The work table is created once outside the clock and handed to every pass; the analysis and the
// scoring of its areas are timed.
void BM_AreasOurs(benchmark::State& state) {
  ism::ScriptedPrompter prompter;
  ism::SystemClock clock;
  ism::Workspace ws;
  ism::Pause pause;
  ism::DataEnv env{*g_globals, ws, prompter, clock, pause, nullptr};
  size_t records = 0;
  auto table = ism::TmpStatTable::create(*g_globals, clock);
  if (!table) std::abort();
  timed(state, "ours", [&] {
    const auto r = ism::start_analysis(
        env, {ism::AnalysisMode::Areas, QString::fromLatin1(kBranch), QString::fromLatin1(kYear)},
        **table);
    // Without data there is nothing to score, so the run ends instead of recording a time.
    if (!r.data) std::abort();
    double total = 0;
    for (const auto& a : ism::area_scores(*r.data))
      for (const auto& f : a.factors) total += f.score;
    g_ours_total = total;
    records = r.data->tmp_stat.size();
    // Counts the work records with at least one document, which shows that the documents were
    // really matched to elements.
    int counted = 0;
    for (const auto& t : r.data->tmp_stat) counted += t.qty_fact > 0;
    state.counters["counted"] = counted;
  });
  state.counters["tmp_stat"] = double(records);
}

// Runs the prepared query to its end in each pass. An example of one row's score: importance 5,
// factor sum 50, 3 documents of at most 6 and an average grade of 4 give 5/50 * 3/6 * 4/5 * 10 =
// 0.4.
void BM_AreasSqlite(benchmark::State& state) {
  sqlite3_stmt* st = nullptr;
  // Prepared outside the clock, so parsing and planning the SQL are not part of the peer's time.
  sqlite3_prepare_v2(g_db, kPeerSql, -1, &st, nullptr);
  timed(state, "peer", [&] {
    // Column 2 is the factor's score, already raised to 0 where negative, so the total is
    // comparable with ours.
    double total = 0;
    while (sqlite3_step(st) == SQLITE_ROW) total += sqlite3_column_double(st, 2);
    // Rewinds the statement so that the next pass executes the query again from its first row.
    sqlite3_reset(st);
    g_peer_total = total;
  });
  sqlite3_finalize(st);
}

}  // namespace

BENCHMARK(BM_AreasOurs)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AreasSqlite)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  g_dir = &dir;
  ism::Globals g;
  g_globals = &g;
  ism::ScriptedPrompter prompter;
  ism::SystemClock clock;
  // The order is fixed: the files and g_elements must exist before load_peer copies them, and both
  // before the benchmarks run.
  make_installation(g, prompter, clock);
  load_peer();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("CHECK sum of the scores: ours %.4f, peer %.4f\n", g_ours_total, g_peer_total);
  // The two sides add floating-point numbers in different orders, so a small difference is
  // allowed: one millionth of the peer's total, and at least 0.000001. A total of 250 tolerates
  // 0.00025.
  const bool same = std::abs(g_ours_total - g_peer_total) < 1e-6 * std::max(1.0, g_peer_total);
  if (g_seconds.count("ours"))
    std::printf("TIME analysis_areas %.3f s (goal 1 s)\n", g_seconds["ours"]);
  if (g_seconds.count("ours") && g_seconds.count("peer") && g_seconds["peer"] > 0)
    std::printf("RATIO analysis_areas %.4f\n", g_seconds["ours"] / g_seconds["peer"]);
  // The statements have been finalized by now, as closing the connection requires.
  sqlite3_close(g_db);
  // The ratio means something only if both sides computed the same result, so a mismatch turns
  // into a failing exit code.
  return same ? 0 : 1;
}
