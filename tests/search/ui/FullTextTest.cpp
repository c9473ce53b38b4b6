// The full-text search on the demo installation, with the real renderer helper reading the
// word-processor documents: words in other grammatical forms found in a template page, an
// operative document and a library PDF; a document stored after the index was built; the
// index deleted and rebuilt. The demo is cut down to a few documents of each kind so that
// LibreOffice reads only those.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include "documents/ui/IsmWindow.h"
#include "installation/DocxWriter.h"
#include "installation/Installation.h"
#include "installation/InstallationTable.h"
#include "platform/Paths.h"
#include "search/DemoTrim.h"
#include "search/FullTextIndex.h"
#include "search/FullTextUpdate.h"
#include "search/LibraryPlaces.h"
#include "search/ui/FullTextPanel.h"
#include "search/ui/GoToPlace.h"
#include "search/ui/PdfList.h"
#include "search/ui/SearchFixture.h"
#include "xbase/Table.h"

namespace ism::test {
namespace {

// Holds the installation through a static pointer and does not inherit it, so the tests share one
// demo and one index on disk. Tests that need a ready index call update() first and so do not
// depend on the order of running; the ones that need it absent delete it themselves.
class FullTextTest : public ::testing::Test {
 protected:
  // The trimming comes before the first update(), so the documents it removes are never read.
  static void SetUpTestSuite() {
    fixture_ = new SearchInstallation();
    trim_demo(fixture_->root);
  }
  static void TearDownTestSuite() {
    delete fixture_;
    fixture_ = nullptr;
  }

  DataEnv& env() { return *fixture_->env; }
  xbase::Result<FullTextUpdateResult> update() {
    return update_full_text(env(), program_text_of(fixture_->g));
  }
  // Opens the index anew on each call, so it sees what the latest update() wrote. If it cannot be
  // opened, the failure is recorded and an empty list returned, which lets the calling test go on
  // to its own checks. At most 50 hits come back.
  std::vector<FullTextHit> find(const QString& words) {
    auto index = FullTextIndex::open_readonly(full_text_dir(fixture_->g));
    EXPECT_TRUE(index.ok());
    if (!index) return {};
    auto hits = index->search(words, 50);
    EXPECT_TRUE(hits.ok());
    return hits ? *hits : std::vector<FullTextHit>{};
  }
  // Tells whether at least one hit is of the given kind. The order of the hits plays no part, so a
  // change in ranking does not break these checks.
  static bool has_kind(const std::vector<FullTextHit>& hits, const char* kind) {
    for (const auto& h : hits)
      if (h.place.kind == QLatin1String(kind)) return true;
    return false;
  }

  static SearchInstallation* fixture_;
};

SearchInstallation* FullTextTest::fixture_ = nullptr;

TEST_F(FullTextTest, FindsOtherFormsOfAWordInEveryKindOfDocument) {
  auto built = update();
  ASSERT_TRUE(built.ok()) << built.error().message;
  EXPECT_TRUE(built->problems.isEmpty()) << built->problems.join(" | ").toStdString();
  // "судно" finds the pages that say "судах" or "Судно", and "судов" those that say "судна".
  const auto ships = find(QStringLiteral("судно"));
  EXPECT_TRUE(has_kind(ships, "template"));
  EXPECT_TRUE(has_kind(ships, "document"));
  // The query is in capitals as well as in another form, so case folding and word forms are both
  // needed for a hit.
  EXPECT_TRUE(has_kind(find(QStringLiteral("СУДОВ")), "template"));
  // The library: "drills" finds "drill", "учение" finds "учений", in the demo's PDFs.
  const auto drills = find(QStringLiteral("drills"));
  ASSERT_TRUE(has_kind(drills, "library"));
  EXPECT_TRUE(has_kind(find(QStringLiteral("учение")), "library"));
  for (const auto& h : drills)
    if (h.place.kind == QLatin1String("library")) {
      EXPECT_EQ(h.place.library, QDir::cleanPath(default_library_dir(fixture_->g)));
      EXPECT_FALSE(h.place.key.isEmpty());
      // The snippet puts the matched word in square brackets. Only the opening bracket and the
      // stem are looked for, so "[drill]" and "[drills]" both pass.
      EXPECT_TRUE(h.snippet.contains(QStringLiteral("[drill"), Qt::CaseInsensitive))
          << h.snippet.toStdString();
    }
  // Template hits know their base, section, element and page.
  for (const auto& h : ships)
    if (h.place.kind == QLatin1String("template")) {
      EXPECT_EQ(h.place.base, "COMPANY");
      EXPECT_GE(h.place.page, 1);
      EXPECT_FALSE(h.place.name.isEmpty());
    }
  // Nothing changed: a second update reads no table.
  auto again = update();
  ASSERT_TRUE(again.ok());
  // Zero tables read is a stronger demand than zero documents indexed: unchanged tables must be
  // recognised without going through their rows.
  EXPECT_EQ(again->tables_read, 0);
  EXPECT_EQ(again->indexed, 0);
}

TEST_F(FullTextTest, ADocumentStoredLaterIsFoundAfterTheNextUpdate) {
  ASSERT_TRUE(update().ok());
  // The word has to be absent beforehand, or the single hit expected at the end would not prove
  // that it came from the new row.
  EXPECT_TRUE(find(QStringLiteral("кранбалка")).empty());
  Globals& g = fixture_->g;
  // The row goes into the current year's folder of branch 1. The hit is later expected to name
  // that branch's vessel and the same year.
  const QString year =
      Installation::year_path(Installation::branch_dir(1), QDate::currentDate().year());
  {
    // The block ends the life of the table object before update() reads the same table.
    InstallationTable docs(env(), QStringLiteral("USERDOCS"), year);
    DocxWriter w(QStringLiteral("Акт осмотра"));
    // The text says "кранбалки" and the note below "кранбалок", while the search is for
    // "кранбалка". None of them is the exact word, so the document is found only through its word
    // forms.
    w.add_paragraph(QStringLiteral("Осмотрены кранбалки машинного отделения."));
    auto docx = w.to_docx();
    ASSERT_TRUE(docx.ok());
    docs.append()
        .text("doc_key", QStringLiteral("900_"))
        .text("doc_parent", QStringLiteral("1_"))
        .text("doc_note", QStringLiteral("Акт осмотра кранбалок"))
        .text("typ_doc", QStringLiteral("D"))
        .text("fil_ext", QStringLiteral(".DOCX"))
        .bytes("doc_g",
               embed_document({QStringLiteral("DOCX"), QStringLiteral("akt.docx"), *docx}));
    ASSERT_TRUE(docs.finish().ok());
  }
  (void)g;
  auto updated = update();
  ASSERT_TRUE(updated.ok());
  EXPECT_EQ(updated->indexed, 1);  // only the new document is read
  const auto hits = find(QStringLiteral("кранбалка"));
  // The word stands both in the note and in the text of the document, yet one row must give one
  // hit.
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].place.kind, "document");
  EXPECT_EQ(hits[0].place.key, "900_");
  EXPECT_EQ(hits[0].place.vessel, QStringLiteral("КАПИТАН ВОРОНИН"));
  EXPECT_EQ(hits[0].place.year, QDate::currentDate().year());
}

TEST_F(FullTextTest, ADeletedIndexIsRebuilt) {
  ASSERT_TRUE(update().ok());
  const QString dir = full_text_dir(fixture_->g);
  ASSERT_TRUE(QDir(dir).removeRecursively());
  // Opening read-only must fail when the folder is gone and must not create an empty index, or a
  // search would report no hits where it should report no index.
  EXPECT_FALSE(FullTextIndex::open_readonly(dir).ok());
  auto rebuilt = update();
  ASSERT_TRUE(rebuilt.ok());
  EXPECT_GT(rebuilt->indexed, 0);
  EXPECT_TRUE(has_kind(find(QStringLiteral("drill")), "library"));
  EXPECT_TRUE(has_kind(find(QStringLiteral("судна")), "document"));
}

TEST_F(FullTextTest, TheSearchBoxUpdatesTheIndexInTheBackgroundAndListsTheHits) {
  // Earlier tests may have left an index behind. It is removed so that the first search has to
  // start a build.
  ASSERT_TRUE(QDir(full_text_dir(fixture_->g)).removeRecursively());
  FullTextPanel panel(*fixture_->host);
  panel.box()->setText(QStringLiteral("Drills"));  // capitals, another form
  panel.search();  // no index yet: the helper builds it
  // search() has returned while the update is still going on, which shows that the window is not
  // blocked by it.
  EXPECT_TRUE(panel.updating());
  // The end of the update reaches the panel through the event loop, so the wait has to process
  // events; a plain sleep would never see it finish. The timer is not restarted, so both waits in
  // this test share the same 60 seconds.
  QElapsedTimer t;
  t.start();
  while (panel.updating() && t.elapsed() < 60000) QCoreApplication::processEvents();
  // One more round delivers events that are still queued when updating() turns false, before the
  // state label is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(panel.state()->text(), QStringLiteral("Индекс готов"));
  // The first search had no index to look in, so the words are searched again now. This may start
  // another update, and the loop at the end waits for it so that the panel is not destroyed in the
  // middle.
  panel.search();
  ASSERT_FALSE(panel.hits().empty());
  EXPECT_EQ(panel.list()->topLevelItemCount(), static_cast<int>(panel.hits().size()));
  EXPECT_TRUE(has_kind(panel.hits(), "library"));
  panel.resize(700, 400);
  panel.grab().save(QStringLiteral("/tmp/ism-search-panel.png"));
  while (panel.updating() && t.elapsed() < 60000) QCoreApplication::processEvents();
}

TEST_F(FullTextTest, ChoosingAHitGoesToItsPlace) {
  ASSERT_TRUE(update().ok());
  AppHost& app = *fixture_->host;
  // The kinds go through one host. The documents window opened for the template hit is still there
  // for the document hit, so the second step also shows that an open window moves to a new place.
  for (const char* kind : {"template", "document", "library"}) {
    const auto hits =
        find(QString::fromUtf8(kind == std::string_view("library") ? "drill" : "судно"));
    const auto hit = std::find_if(hits.begin(), hits.end(), [&](const FullTextHit& h) {
      return h.place.kind == QLatin1String(kind);
    });
    // A missing hit stops the test here, because the iterator is dereferenced next.
    ASSERT_NE(hit, hits.end()) << kind;
    ASSERT_TRUE(go_to_hit(app, env(), hit->place)) << kind;
    if (hit->place.kind == QLatin1String("library")) {
      // form() returns only windows that are already open, so a non-null result means that going
      // to the hit opened the library window.
      auto* w = qobject_cast<PdfList*>(app.form(QStringLiteral("PdfList")));
      ASSERT_TRUE(w);
      EXPECT_EQ(w->mkey_kod(), hit->place.key);
      continue;
    }
    // Templates and documents share this window but are selected in different trees, so each kind
    // is compared with the current key of its own tree. The window's keys may carry padding, hence
    // trimmed().
    auto* ism = qobject_cast<IsmWindow*>(app.form(QStringLiteral("ism")));
    ASSERT_TRUE(ism);
    if (hit->place.kind == QLatin1String("template"))
      EXPECT_EQ(ism->mkod_fix().trimmed(), hit->place.key);
    else
      EXPECT_EQ(ism->operative().current_key().trimmed(), hit->place.key);
  }
}

}  // namespace
}  // namespace ism::test
