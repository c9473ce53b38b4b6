// The department page and a running documents window: saving a department's folders switches
// the window's technical-report view off, and an operative documents table open in the window
// leaves the department with the empty table of the new-year set.
#include "documents/StoreFixture.h"
#include "documents/ui/IsmHost.h"
#include "documents/ui/IsmWindow.h"
#include "references/RefFixture.h"
#include "references/ReferenceView.h"
#include "references/ShipEditPage.h"
#include "references/ui/ShipPageHooks.h"

namespace ism::test {
namespace {

// Stands in for the program's main window with fixed answers: no ship, no form, no open window and
// every right refused. The globals, prompter and clock are kept as references, so whoever lends
// them must outlive the host.
class Host final : public IsmHost {
 public:
  Host(Globals& g, Prompter& p, const Clock& c) : g_(g), p_(p), c_(c) {}
  Globals& globals() override { return g_; }
  Prompter& prompter() override { return p_; }
  const Clock& clock() const override { return c_; }
  bool isShip() const override { return false; }
  bool passw(int) override { return false; }
  QWidget* form(const QString&) const override { return nullptr; }
  bool window_available(const QString&) const override { return false; }
  QWidget* DoSinglForm(const QString&, bool, const QString&) override { return nullptr; }
  void releaseMasFrm(const QStringList&) override {}

 private:
  Globals& g_;
  Prompter& p_;
  const Clock& c_;
};

class RefShipHooksTest : public RefFixture {
 protected:
  // A constructor cannot use ASSERT_TRUE, which returns from the function it stands in, so a
  // failed table creation is reported by EXPECT_TRUE and the setup goes on.
  RefShipHooksTest() : host(g, prompter, clock) {
    g.SPR_user = root;
    const char* bases[] = {"COMPANY", "IMO", "SCHEMA", "OFFICE", "VESSEL"};
    QString* dirs[] = {&g.dir_bas1, &g.dir_bas2, &g.dir_bas3, &g.dir_bas4, &g.dir_bas5};
    SectionTable* sections[] = {&g.company_docs, &g.imo_docs, &g.schema_docs, &g.office_docs,
                                &g.vessel_docs};
    // The three arrays run in parallel and must keep the same order: i = 3 makes root/OFFICE,
    // stores it in dir_bas4 and adds a section to office_docs.
    for (int i = 0; i < 5; ++i) {
      *dirs[i] = root + u'/' + QLatin1String(bases[i]);
      QDir().mkpath(*dirs[i]);
      EXPECT_TRUE(
          xbase::Table::create((*dirs[i] + u8("/head.dbf")).toStdString(), old_head_fields()).ok());
      sections[i]->append({u8("Раздел 1"), u8("Книга"), u8("Section 1"), u8("Book")});
    }
    // The form is added while dir_bas points at the OFFICE directory; afterwards dir_bas goes back
    // to COMPANY, before the window is built.
    g.dir_bas = g.dir_bas4;
    add_rows(u8("HEAD"), {{{"prj_kod", u8("   1")},
                           {"prj_key", u8("1_")},
                           {"prj_parent", u8("0_")},
                           {"name", u8("Форма 1")},
                           {"n5", 3}}});
    g.dir_bas = g.dir_bas1;
    documents = std::make_unique<IsmWindow>(host);
  }

  // Saves a new department ALFA with the template folders; the number of its folder rows.
  qsizetype save_with_templates(ReferenceView& v) {
    // The view must already be open. The edit page is fetched after the Add page is shown, because
    // the hook is attached to that page object.
    EXPECT_TRUE(v.show_page(RefPage::Add));
    auto* page = dynamic_cast<ShipEditPage*>(v.edit_page());
    hook_documents_window(*page, ws, [this] { return documents.get(); });
    v.buffer().set(u8("shipname"), u8("ALFA"));
    // The name was written straight into the buffer, so the change is announced here by hand,
    // before the folders are copied and OK is pressed.
    v.box_changed();
    EXPECT_TRUE(page->copy_source_left(u8("ШАБЛОН1")));
    v.press_ok();
    return read_rows(u8("USERDOCS"), u8("BR_00001\\2005")).size();
  }

  Host host;
  // Declared after host, so it is destroyed first and never outlives the host it was built with.
  std::unique_ptr<IsmWindow> documents;
};

TEST_F(RefShipHooksTest, SavingFoldersSwitchesTheTechnicalReportViewOff) {
  // Switched on and checked first; otherwise the final check would also pass for a view that had
  // never been on.
  documents->operative().set_viewer(true);
  ASSERT_TRUE(documents->operative().viewer_on());
  ReferenceView v(env, ReferenceUser{7, 6, 7, false});
  ASSERT_TRUE(v.open(u8("V_NSHIP_ADM<SHOW>")));
  EXPECT_EQ(save_with_templates(v), 5);  // root, БЕРЕГ, the manual, the form, СУДНО
  EXPECT_FALSE(documents->operative().viewer_on());
}

TEST_F(RefShipHooksTest, AnOperativeTableOpenInTheDocumentsWindowSkipsTheRebuild) {
  create(u8("VES_DATA/2005/userdocs.dbf"), userdocs_structure());
  OpenArgs args;
  args.year_path = u8("VES_DATA\\2005");
  // Opened through the window's own environment, not the fixture's, so the table counts as open in
  // the documents window.
  ASSERT_FALSE(opn_basa(documents->env(), u8("USERDOCS"), args).isEmpty());
  ReferenceView v(env, ReferenceUser{7, 6, 7, false});
  ASSERT_TRUE(v.open(u8("V_NSHIP_ADM<SHOW>")));
  EXPECT_EQ(save_with_templates(v), 0);
  // Zero rows alone could also mean that no table was made; the file check shows that the
  // department did get its table, only an empty one.
  EXPECT_TRUE(QFile::exists(path(u8("BR_00001/2005/userdocs.dbf"))));
  EXPECT_TRUE(prompter.dialogs().isEmpty());  // skipped silently
}

}  // namespace
}  // namespace ism::test
