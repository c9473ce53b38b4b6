// Building the template tree of a section with 20,000 elements: our builder and item model
// against the usual QStandardItemModel build (one item per record, parents found through a
// key -> item hash, records in parent order as the table's index delivers them).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QHash>
#include <QStandardItemModel>
#include <algorithm>
#include <cstdio>
#include <map>
#include <random>

#include "documents/DocumentBases.h"
#include "documents/DocumentKeys.h"
#include "documents/DocumentTreeModel.h"
#include "documents/TemplateTree.h"

namespace {

// Both sides turn the same generated records into a tree with a name, key and picture per element,
// and the mean times become one ratio. The records and the set of keys with templates are made
// before the timed loop. The item side works in a single pass, so it depends on section()
// delivering parents ahead of their children.
constexpr int kElements = 20000;

// A base section as the element editor makes them: folders a few levels deep, documents
// under them, keys handed out in creation order, records in parent order.
std::vector<ism::HeadRecord> section(int count) {
  // Each benchmark calls this for itself, and the fixed seed makes both get identical records.
  std::mt19937 rng(11);
  std::vector<ism::HeadRecord> out;
  std::vector<int> folders{1};
  // The only record whose parent is "0_", so the finished tree has one top-level row.
  out.push_back({"1_", "0_", 0, "ISM", "ISM", true, 1});
  for (int k = 2; k <= count; ++k) {
    // The parent is drawn from folders already made, so its key is smaller than the child's. No
    // cycle can arise, and sorting by parent puts a folder before its contents: folder 5 under 1
    // is in group 1, document 9 under 5 in group 5.
    const int parent = folders[rng() % folders.size()];
    const bool folder = rng() % 8 == 0;
    out.push_back({QString::number(k) + u'_', QString::number(parent) + u'_',
                   static_cast<int>(rng() % 50), QStringLiteral("Документ СУБ номер %1").arg(k),
                   QStringLiteral("SMS document %1").arg(k), folder, k});
    if (folder) folders.push_back(k);
  }
  // Parents are compared as numbers, since as text "10_" would come before "2_". Siblings with the
  // same prj_numb keep their creation order because the sort is stable.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    const qint64 pa = ism::key_value(a.prj_parent), pb = ism::key_value(b.prj_parent);
    return pa != pb ? pa < pb : a.prj_numb < b.prj_numb;
  });
  return out;
}

QSet<QString> templates(const std::vector<ism::HeadRecord>& head) {
  QSet<QString> t;
  for (const auto& h : head)
    if (!h.isfold && ism::key_value(h.prj_key) % 3 == 0) t.insert(h.prj_key);
  return t;
}

void BM_Ours_TemplateTree(benchmark::State& state) {
  const auto head = section(kElements);
  const auto with_template = templates(head);
  for (auto _ : state) {
    // The model is made and destroyed inside the loop, so freeing the tree is measured too, as it
    // is for the peer.
    ism::DocumentTreeModel model;
    model.set_tree(ism::template_tree(head, with_template, false, u'l'));
    benchmark::DoNotOptimize(model.rowCount());
  }
}
BENCHMARK(BM_Ours_TemplateTree)->Unit(benchmark::kMillisecond);

void BM_QStandardItemModel_TemplateTree(benchmark::State& state) {
  const auto head = section(kElements);
  const auto with_template = templates(head);
  for (auto _ : state) {
    QStandardItemModel model;
    QHash<QString, QStandardItem*> by_key;
    for (const auto& h : head) {
      auto* item = new QStandardItem(h.name.trimmed());
      item->setData(h.prj_key, Qt::UserRole + 1);
      item->setData(ism::template_picture(u'l', h.isfold, with_template.contains(h.prj_key)),
                    Qt::UserRole + 2);
      // value() gives null for a parent not yet seen, which the check below relies on.
      QStandardItem* parent = h.prj_parent == QLatin1String("0_") ? model.invisibleRootItem()
                                                                  : by_key.value(h.prj_parent);
      // An item without a known parent, or with a key already used, is dropped. Nothing owns it
      // yet, so it must be deleted here. Since it never enters the hash, records below a dropped
      // orphan are dropped as well.
      if (!parent || by_key.contains(h.prj_key)) {
        delete item;
        continue;
      }
      // From here the model owns the item, and the hash holds only a borrowed pointer.
      parent->appendRow(item);
      by_key.insert(h.prj_key, item);
    }
    benchmark::DoNotOptimize(model.rowCount());
  }
}
BENCHMARK(BM_QStandardItemModel_TemplateTree)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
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
  // Must be set before the application object is made, which picks its platform plugin then. With
  // this one the benchmark runs without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.ratio("documents_tree_20000", "BM_Ours_TemplateTree",
                 "BM_QStandardItemModel_TemplateTree");
  benchmark::Shutdown();
  return 0;
}
