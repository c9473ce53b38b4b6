// The operative tree of a large year: 50,000 documents in 2,000 folders, read from USERDOCS and
// built with its counts into the tree's item model (what choosing a vessel or a month costs).
// The peer builds the same captions and counts the straightforward way: every level scans the
// whole record list for its children and adds QStandardItems. Prints
// "RATIO <name> <our time / peer time>".
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>

#include "Timing.h"
#include "data/DataEnv.h"
#include "documents/OperativeFile.h"
#include "documents/OperativeSide.h"
#include "platform/Clock.h"
#include "platform/ScriptedPrompter.h"
#include "settings/Globals.h"
#include "xbase/Table.h"

namespace {

constexpr int kFolders = 2000;
constexpr int kDocuments = 50000;
// The paths in userdocs and make_year spell out the same branch and must change together with it.
const char* kBranch = "BR_00001";

// Best time per benchmark name, written by timed and read by main. A name is absent when a
// command-line filter left its benchmark out.
std::map<std::string, double> g_seconds;
// Points to a local of main and must be set before make_year or a benchmark asks for a path.
QTemporaryDir* g_dir = nullptr;

// The incoming, outgoing and control names equal the notes of the folders make_year writes.
// cur_year stays unset here; BM_TreeOurs fills it in.
ism::Globals make_globals() {
  ism::Globals g;
  g.SPR_user = g_dir->path();
  g.SPR_soft = g_dir->path();
  g.name_incoming = QStringLiteral("ВХОДЯЩАЯ ПОЧТА");
  g.name_outgoing = QStringLiteral("ИСХОДЯЩАЯ ПОЧТА");
  g.name_ControlDocs = QStringLiteral("Документы на Контроле");
  g.name_Office = QStringLiteral("ДОКУМЕНТЫ ОФИСА");
  g.cur_year_fixt = QStringLiteral("2025");
  return g;
}

QString userdocs() { return g_dir->path() + QStringLiteral("/BR_00001/2025/userdocs.dbf"); }

// Root, the three special folders, 2,000 folders (a tenth of them one level deeper) and the
// documents spread over them with dates through the year.
void make_year() {
  using T = xbase::FieldType;
  QDir().mkpath(g_dir->path() + QStringLiteral("/BR_00001/2025"));
  const std::string path = userdocs().toStdString();
  if (!xbase::Table::create(path,
                            {{"doc_key", T::Character, 10},
                             {"doc_parent", T::Character, 10},
                             {"doc_date", T::Date, 8},
                             {"doc_note", T::Character, 100},
                             {"doc_numb", T::Character, 15},
                             {"typ_doc", T::Character, 1},
                             {"doc_syst", T::Character, 1},
                             {"condition", T::Character, 1},
                             {"num_dp", T::Numeric, 2},
                             {"kod_head", T::Character, 14}},
                            {})
           .ok())
    std::abort();
  auto t = xbase::Table::open(path, {});
  if (!t.ok()) std::abort();
  xbase::Table& table = **t;
  // Number of the last record added; its text form with an underscore is the record's key.
  int key = 0;
  // Appends one record and returns its number for use as a parent. Fields are addressed by
  // position, 0 for doc_key to 6 for doc_syst, so the order of the structure above must not
  // change. The last three fields stay blank.
  auto add = [&](int parent, const std::string& note, const char* typ, const char* syst,
                 xbase::Date date, const std::string& numb) {
    (void)table.append_blank();
    (void)table.replace(0, std::to_string(++key) + "_");
    (void)table.replace(1, std::to_string(parent) + "_");
    // Folders pass an empty date and keep the field blank.
    if (!date.empty()) (void)table.replace(2, date);
    (void)table.replace(3, note);
    (void)table.replace(4, numb);
    (void)table.replace(5, std::string(typ));
    (void)table.replace(6, std::string(syst));
    return key;
  };
  // The first record gets key 1_, which the folders below rely on when they name 1 as their
  // parent.
  add(0, "VESSEL", "F", "", {}, "");
  add(0, "ВХОДЯЩАЯ ПОЧТА", "F", "S", {}, "");
  add(0, "ИСХОДЯЩАЯ ПОЧТА", "F", "S", {}, "");
  add(0, "Документы на Контроле", "F", "S", {}, "");
  std::vector<int> folders;
  for (int f = 0; f < kFolders; ++f) {
    // A folder whose number ends in 9 goes under the one before it: folder 9 has key 14_ and
    // parent 13_. Folder 8 itself hangs on the root, so the nesting goes no deeper.
    const int parent = (f % 10 == 9 && !folders.empty()) ? folders[static_cast<size_t>(f - 1)] : 1;
    folders.push_back(add(parent, "Папка " + std::to_string(f), "F", "", {}, ""));
  }
  for (int d = 0; d < kDocuments; ++d) {
    // 7919 has no common factor with 2,000, so any 2,000 consecutive documents hit each folder
    // once, and every folder ends up with exactly 25. The largest product, about 396 million, fits
    // an int.
    const int parent = folders[static_cast<size_t>((d * 7919) % kFolders)];
    // Every fifth document has type I, the others D. Days stop at 28 so that each date exists in
    // its month; document 13 gets 14 February.
    add(parent, "Отчёт о проверке", d % 5 == 0 ? "I" : "D", "",
        xbase::Date::from_ymd(2025, 1 + d % 12, 1 + d % 28), std::to_string(d) + "/25");
  }
  (void)table.close();
}

// Stores the best time under the name from which main later builds its TIME and RATIO lines.
void timed(benchmark::State& state, const char* name, const std::function<void()>& body) {
  g_seconds[name] = bench::best_time(state, body);
}

// The environment and the side object are built once, outside the clock; each timed pass is a full
// refresh_oleuser on the same object.
void BM_TreeOurs(benchmark::State& state) {
  ism::Globals g = make_globals();
  ism::ScriptedPrompter prompter;
  ism::SystemClock clock;
  ism::Workspace ws;
  ism::Pause pause;
  ism::DataEnv env{g, ws, prompter, clock, pause, nullptr};
  ism::OperativeSide side(env);
  // The branch goes into cur_year and must be there before the first refresh.
  g.cur_year = QString::fromLatin1(kBranch);
  timed(state, "tree_ours", [&] {
    side.refresh_oleuser();
    benchmark::DoNotOptimize(side.model().node_count());
  });
  // The counter shows the size of the tree left by the last refresh, a check that the whole year
  // was really built.
  state.counters["nodes"] = side.model().node_count();
}

// The same tree the plain way: each level scans every record for its children.
void naive_level(const std::vector<ism::OperativeRecord>& records, const QString& parent,
                 QStandardItem* into, int& count) {
  // Every call scans the full list once. With 2,004 folders and the top level that is 2,005 scans
  // of 52,004 records, about 104 million parent comparisons.
  for (const ism::OperativeRecord& r : records) {
    if (r.doc_parent.trimmed() != parent) continue;
    QString text = r.doc_note.trimmed();
    auto* item = new QStandardItem;
    // The parent item takes ownership here, so the tree is freed with the model.
    into->appendRow(item);
    if (r.is_folder()) {
      // Counts the documents of the whole subtree, not the folders. Folder 8 has 25 of its own and
      // 25 in folder 9, so its caption ends in (50 Docs).
      int below = 0;
      naive_level(records, r.doc_key.trimmed(), item, below);
      text += QStringLiteral(" (%1 Docs)").arg(below);
      count += below;
    } else {
      text += u' ' + r.doc_numb.trimmed();
      ++count;
    }
    // The caption is set last because a folder's count is known only after the recursion returns.
    item->setText(text);
  }
}

// Reading the file, sorting, building and destroying the model all lie inside the clock.
void BM_TreeNaive(benchmark::State& state) {
  timed(state, "tree_naive", [&] {
    auto records = ism::OperativeFile::read(userdocs());
    // Orders siblings by date; being stable, the sort leaves documents of one day in record order.
    std::stable_sort(records->begin(), records->end(),
                     [](const auto& a, const auto& b) { return a.doc_date < b.doc_date; });
    QStandardItemModel model;
    int count = 0;
    // Starts at 0_, the parent shared by the four top folders, and leaves the number of all
    // documents in count.
    naive_level(*records, QStringLiteral("0_"), model.invisibleRootItem(), count);
    benchmark::DoNotOptimize(count);
  });
}

}  // namespace

// Iteration counts are fixed so that the library does not choose them itself; the slow peer gets
// only two.
BENCHMARK(BM_TreeOurs)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeNaive)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  g_dir = &dir;
  // The year is written once, before any benchmark runs, and both sides read the same file.
  make_year();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_seconds.count("tree_ours"))
    std::printf("TIME tree_ours %.3f s (goal 0.5 s)\n", g_seconds["tree_ours"]);
  // The ratio needs both times, so a filtered run prints none.
  if (g_seconds.count("tree_ours") && g_seconds.count("tree_naive") && g_seconds["tree_naive"] > 0)
    std::printf("RATIO tree_vs_naive %.4f\n", g_seconds["tree_ours"] / g_seconds["tree_naive"]);
  return 0;
}
