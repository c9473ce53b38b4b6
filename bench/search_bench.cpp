// The full-text search and the PDF library against their peers, in the same run:
//  - query: the median time of a query over 10,000 documents of 5 pages in our index against
//    `grep -ril` over the same texts extracted to files;
//  - indexing: pages per second read from real PDFs and indexed, against reading the same text
//    alone (QtPdf), as a ratio of rates;
//  - library: opening a library of 1,000 PDFs and building its tree (noted in milliseconds).
// Prints "RATIO <name> <ours / peer>" and "NOTE <name> <value>".
//
// The data set is generated once under $ISM_BENCH_DIR or /tmp/ism-search-bench.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>

#include "data/DataEnv.h"
#include "documents/DocumentTreeModel.h"
#include "platform/ScriptedPrompter.h"
#include "search/FullTextIndex.h"
#include "search/FullTextUpdate.h"
#include "search/Library.h"
#include "search/LibraryTree.h"

using namespace ism;

namespace {

// Measures searching, indexing and library opening over data kept under one directory, and prints
// the results as text lines. The vocabulary feeds page_text, whose pages become either the large
// corpus, built once and reused by later runs, or a hundred PDFs made anew each time.
// bench_indexing has to run before bench_library, which adds the first of those PDFs as each of
// its documents. bench_query builds the corpus itself if the marker file is absent.
constexpr int kDocuments = 10000;
constexpr int kPages = 5;
constexpr int kWordsPerPage = 120;

QString bench_dir() {
  const QString env = qEnvironmentVariable("ISM_BENCH_DIR");
  return env.isEmpty() ? QStringLiteral("/tmp/ism-search-bench") : env;
}

// A vocabulary of the documents' language: real words of both languages and made-up ones.
QStringList vocabulary() {
  // These 24 words must stay first and stay 24: page_text takes its common words from positions 0
  // to 23.
  QStringList words = {"судно", "судна",   "судов",   "капитан",  "учение",     "учения",
                       "пожар", "пожаром", "тревога", "проверка", "вахта",      "журнал",
                       "drill", "drills",  "fire",    "safety",   "bridge",     "engine",
                       "cargo", "master",  "crew",    "report",   "бункеровка", "экипаж"};
  const char* syllables[] = {"ка", "ро", "ми", "та", "ле", "ну", "за", "во", "ри", "ск",
                             "ba", "to", "ne", "ri", "sa", "mo", "ku", "li", "de", "po"};
  QRandomGenerator rng(7);
  while (words.size() < 3000) {
    QString w;
    const int n = 2 + rng.bounded(3);
    // 0 selects the Cyrillic syllables and 10 the Latin ones, once per word, so no made-up word
    // mixes the two.
    const int alphabet = rng.bounded(2) * 10;
    for (int i = 0; i < n; ++i) w += QString::fromUtf8(syllables[alphabet + rng.bounded(10)]);
    words << w;
  }
  return words;
}

// rng is taken by reference, so each call carries on the sequence and gives a new page, while the
// fixed seeds keep the whole run repeatable. A fifth of the picks go to the 24 common words: 120 *
// 0.2 / 24 makes each turn up about once a page.
QString page_text(QRandomGenerator& rng, const QStringList& words) {
  QString t;
  for (int i = 0; i < kWordsPerPage; ++i) {
    // Common words often, the rest rarely (a long tail, as in real documents).
    const int pick = rng.bounded(100) < 20 ? rng.bounded(24) : 24 + rng.bounded(words.size() - 24);
    t += words[pick];
    t += i % 12 == 11 ? QStringLiteral(". ") : QStringLiteral(" ");
  }
  return t;
}

// Sorts its own copy, so the caller's order is kept. 25 times give the 13th smallest; an even
// count gives the upper of the middle two. The list must not be empty.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The marker file alone decides whether the corpus is built. After a change to the vocabulary, the
// seed or the sizes, corpus-ready must be deleted, or the old data is measured again.
void build_corpus(const QString& root) {
  if (QFile::exists(root + "/corpus-ready")) return;
  QDir(root + "/texts").removeRecursively();
  QDir(root + "/index").removeRecursively();
  QDir().mkpath(root + "/texts");
  const QStringList words = vocabulary();
  QRandomGenerator rng(42);
  auto index = FullTextIndex::open_writable(root + "/index");
  if (!index) std::abort();
  for (int d = 0; d < kDocuments; ++d) {
    QStringList pages;
    for (int p = 0; p < kPages; ++p) pages << page_text(rng, words);
    FullTextPlace place;
    place.kind = QStringLiteral("document");
    place.key = QStringLiteral("%1_").arg(d + 1);
    place.name = QStringLiteral("Документ %1").arg(d + 1);
    place.branch = QStringLiteral("BR_00001");
    place.year = 2026;
    if (!index->put(QStringLiteral("doc#%1").arg(d), QString::number(d), place, pages).ok())
      std::abort();
    QFile f(QStringLiteral("%1/texts/%2.txt").arg(root).arg(d));
    f.open(QIODevice::WriteOnly);
    // The same pages that went into the index, joined by form feeds, so grep reads the same words.
    f.write(pages.join(QStringLiteral("\f")).toUtf8());
    if (d % 1000 == 999) {
      (void)index->commit();
      std::fprintf(stderr, "corpus: %d documents\n", d + 1);
    }
  }
  (void)index->commit();
  // Written last: a run stopped earlier leaves no marker, and the next one starts over.
  QFile(root + "/corpus-ready").open(QIODevice::WriteOnly);
}

void bench_query(const QString& root) {
  build_corpus(root);
  auto index = FullTextIndex::open_readonly(root + "/index");
  if (!index) std::abort();
  // All of these are common words, so nearly every document contains them.
  const QStringList queries = {"судно", "drills", "пожар", "капитан журнал", "bridge"};
  std::vector<double> ours, peer;
  for (int round = 0; round < 5; ++round)
    for (const QString& q : queries) {
      QElapsedTimer t;
      t.start();
      auto hits = index->search(q, 50);  // as many as the window lists
      ours.push_back(t.nsecsElapsed() / 1e6);
      // A query that finds nothing would be fast for the wrong reason, so it ends the run.
      if (!hits || hits->empty()) std::abort();
      QProcess grep;
      t.restart();
      // grep gets the first word alone: for the two-word query it looks for just капитан. With -l
      // it stops at the first match in a file. Starting the process is part of its time.
      grep.start(QStringLiteral("grep"),
                 {QStringLiteral("-ril"), q.split(u' ').front(), root + QStringLiteral("/texts")});
      grep.waitForFinished(-1);
      peer.push_back(t.nsecsElapsed() / 1e6);
    }
  std::printf("NOTE fulltext_query_median_ms %.3f\nNOTE grep_ril_median_ms %.3f\n", median(ours),
              median(peer));
  std::printf("RATIO fulltext_query %.4f\n", median(ours) / median(peer));
}

// Puts the same text on each page and returns the file's bytes. The text goes into the HTML
// unescaped, which works because the vocabulary has no markup characters.
QByteArray make_pdf(const QString& path, const QString& text, int pages) {
  {
    // The block destroys the writer before the file is read back, so the bytes are those of a
    // finished PDF.
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QTextDocument doc;
    QString html;
    for (int p = 0; p < pages; ++p)
      html +=
          QStringLiteral("<p>%1</p>%2")
              .arg(text, p + 1 < pages ? QStringLiteral("<p style=\"page-break-after:always\"></p>")
                                       : QString());
    doc.setHtml(html);
    doc.print(&writer);
  }
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

void bench_indexing(const QString& root) {
  const QStringList words = vocabulary();
  QRandomGenerator rng(9);
  QDir().mkpath(root + "/pdf");
  std::vector<QByteArray> pdfs;
  for (int i = 0; i < 100; ++i)
    pdfs.push_back(
        make_pdf(QStringLiteral("%1/pdf/%2.pdf").arg(root).arg(i), page_text(rng, words), kPages));
  // Reading the text alone.
  QElapsedTimer t;
  t.start();
  // Counted from what the reader returns and not from kPages, since the layout decides the real
  // number of pages.
  int pages = 0;
  for (const QByteArray& pdf : pdfs) pages += static_cast<int>(pdf_page_texts(pdf)->size());
  const double extract_s = t.nsecsElapsed() / 1e9;
  // Reading and indexing it.
  QDir(root + "/index-pdf").removeRecursively();
  auto index = FullTextIndex::open_writable(root + "/index-pdf");
  if (!index) std::abort();
  t.restart();
  int indexed = 0;
  for (size_t i = 0; i < pdfs.size(); ++i) {
    // Reads the text again, so this time covers reading, put and the final commit, but not opening
    // the index.
    const QStringList texts = *pdf_page_texts(pdfs[i]);
    FullTextPlace place;
    place.kind = QStringLiteral("library");
    place.key = QStringLiteral("%1_").arg(i + 2);
    if (!index->put(QStringLiteral("lib#%1").arg(i), QString::number(i), place, texts).ok())
      std::abort();
    indexed += static_cast<int>(texts.size());
  }
  (void)index->commit();
  const double index_s = t.nsecsElapsed() / 1e9;
  std::printf("NOTE extract_pages_per_s %.1f\nNOTE index_pages_per_s %.1f\n", pages / extract_s,
              indexed / index_s);
  // If 500 pages take 2 s to read and 2.5 s to read and index, this gives 200 / 250 = 0.8; at 1
  // indexing would cost nothing.
  std::printf("RATIO fulltext_indexing_rate %.4f\n", (indexed / index_s) / (pages / extract_s));
}

void bench_library(const QString& root) {
  const QString dir = root + "/library";
  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
  Globals g;
  g.dir_tmp = root;
  Workspace ws;
  ScriptedPrompter prompter;
  SystemClock clock;
  Pause pause;
  DataEnv env{g, ws, prompter, clock, pause, nullptr};
  const QString pdf = root + "/pdf/0.pdf";
  {
    Library lib(env);
    if (!lib.create(dir).ok()) std::abort();
    QString folder = QStringLiteral("1_");
    for (int i = 0; i < 1000; ++i) {
      // Each 50th document starts a new folder under 1_, which makes 20 folders.
      if (i % 50 == 0) folder = *lib.add_folder(QStringLiteral("Папка %1").arg(i / 50), "1_");
      if (!lib.add_document(QStringLiteral("Документ %1").arg(i), pdf, folder).ok()) std::abort();
    }
  }
  std::vector<double> times;
  for (int round = 0; round < 5; ++round) {
    QElapsedTimer t;
    t.start();
    Library lib(env);
    if (!lib.open(dir).ok()) std::abort();
    auto rows = lib.rows();
    DocumentTreeModel model;
    model.set_tree(library_tree(*rows));
    const auto order = library_addition_order(model.tree(), *rows);
    // 1,000 documents, 20 folders and one more entry; any other number means the tree is not the
    // one built above.
    if (order.size() != 1021) std::abort();
    times.push_back(t.nsecsElapsed() / 1e6);
  }
  std::printf("NOTE library_1000_open_and_tree_ms %.1f (limit 300)\n", median(times));
}

}  // namespace

int main(int argc, char** argv) {
  // Must be set before QGuiApplication is constructed, which chooses the platform. Offscreen lets
  // the text layout and PDF printing run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QString root = bench_dir();
  QDir().mkpath(root);
  bench_indexing(root);
  bench_library(root);
  bench_query(root);
  return 0;
}
