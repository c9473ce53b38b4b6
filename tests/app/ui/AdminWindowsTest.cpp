// The maintenance windows over a small installation: what each control enables and shows, and
// that START runs the logic with the window's choices and shows its messages.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

#include "app/ui/ManualsWindow.h"
#include "app/ui/ReindexWindow.h"
#include "app/ui/TreeRepairWindow.h"
#include "documents/StoreFixture.h"
#include "settings/AppHost.h"
#include "settings/WindowRegistry.h"

namespace ism::test {
namespace {

// Answers AppHost from the fixture, so a window and the test share one set of globals, one
// prompter and one clock. What would lead out of the window under test is inert: passw() refuses,
// and DoSinglForm() and form() give no window.
class Host final : public AppHost {
 public:
  explicit Host(StoreFixture& f) : f_(f) {}
  Globals& globals() override { return f_.g; }
  Prompter& prompter() override { return f_.prompter; }
  const Clock& clock() const override { return f_.clock; }
  bool isShip() const override { return f_.g.is_ship; }
  bool passw(int) override { return false; }
  QWidget* DoSinglForm(const QString&, bool, const QString&) override { return nullptr; }
  QWidget* form(const QString&) const override { return nullptr; }
  void releaseMasFrm(const QStringList&) override {}
  WindowRegistry& registry() override { return registry_; }
  void prev_close(bool) override {}
  bool can_close() const override { return true; }
  QWidget* dialog_parent() const override { return nullptr; }
  void helpcall() override {}
  const QMap<QString, QString>& start_options() const override { return options_; }

 private:
  StoreFixture& f_;
  WindowRegistry registry_;
  QMap<QString, QString> options_;
};

class AdminWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in make_vessels() returns only from that helper. SetUp still runs its last
    // line, but googletest then skips the test body.
    make_vessels();
    f.g.SPR_user = f.root;  // the branches live beside the bases, as in an installation
  }
  void make_vessels() {
    using T = xbase::FieldType;
    const std::string path = (f.g.SPR_klas + "/shipfile.dbf").toStdString();
    // The column order matters: the replace() calls below address shipname as 0 and dir_br as 1.
    ASSERT_TRUE(
        xbase::Table::create(path, {{"shipname", T::Character, 20}, {"dir_br", T::Character, 8}})
            .ok());
    auto t = xbase::Table::open(path, {});
    ASSERT_TRUE(t.ok());
    for (auto [name, dir] :
         {std::pair{"КАПИТАН ВОРОНИН", "BR_00001"}, std::pair{"БЕЗ ПАПКИ", ""}}) {
      ASSERT_TRUE((*t)->append_blank().ok());
      ASSERT_TRUE((*t)->replace(0, std::string(name)).ok());
      ASSERT_TRUE((*t)->replace(1, std::string(dir)).ok());
    }
  }
  StoreFixture f;
  // Keeps a reference to f, so it must stay declared after it: built later, destroyed earlier.
  Host host{f};
};

TEST_F(AdminWindows, TreeRepairFollowsTheScopeAndRepairsTheChosenBase) {
  // The two records agree in their first three values and differ in the next two; the repair is
  // expected to count one duplicate from the pair.
  f.add({{1, "7_", "0_", 1, "a", "", true}, {1, "7_", "0_", 2, "b", "", true}});
  TreeRepairWindow w(host);
  // A vessel without a branch directory is not listed; the first branch is chosen.
  ASSERT_EQ(w.scopes()->count(), 2);
  // Row 0 is the company and row 1 the first branch. A branch needs a year and has no choice of
  // base; the company scope below is the reverse.
  EXPECT_EQ(w.scopes()->currentRow(), 1);
  EXPECT_FALSE(w.bases()->isEnabled());
  EXPECT_TRUE(w.year()->isEnabled());
  // The path joins SPR_user as set in SetUp, the vessel's dir_br and the year.
  EXPECT_EQ(w.table_field()->text(), f.root + "/BR_00001/2005/USERDOCS.DBF");
  // The scope must change before start(), which works on the base chosen at that moment.
  w.scopes()->setCurrentRow(0);
  EXPECT_TRUE(w.bases()->isEnabled());
  EXPECT_FALSE(w.year()->isEnabled());
  EXPECT_TRUE(w.table_field()->text().endsWith("COMPANY/head.dbf"));
  const TreeRepairResult r = w.start();
  EXPECT_EQ(r.counts.duplicate_keys, 1);
  // The count is padded to four places, hence three blanks before the 1.
  EXPECT_TRUE(f.prompter.dialogs().back().startsWith("   1 Duplicate Key Has Been Repaired"));
}

TEST_F(AdminWindows, ReindexRepairsOnlyABranchAndEndsComplete) {
  ReindexWindow w(host);
  EXPECT_EQ(w.sources()->item(0)->text(), "Руководства");
  EXPECT_FALSE(w.repair_mode()->isEnabled());
  EXPECT_EQ(w.from_field()->text(), f.root);
  w.sources()->setCurrentRow(1);
  EXPECT_TRUE(w.repair_mode()->isEnabled());
  EXPECT_EQ(w.from_field()->text(), f.root + "/BR_00001");
  // Back to the first source before the run, since the report below counts the tables of the
  // manuals and not those of a branch.
  w.sources()->setCurrentRow(0);
  const ReindexReport report = w.start();
  EXPECT_EQ(report.outcome, ReindexOutcome::Complete);
  EXPECT_EQ(report.processed.size(), 6);  // the five HEADs and SHIPFILE
  EXPECT_EQ(f.prompter.dialogs().back(), "Reindex Is Complete");
  // The run must leave the source field as the chosen row set it.
  EXPECT_EQ(w.from_field()->text(), f.root);
}

TEST_F(AdminWindows, ManualsMarksDriveTheBaseBoxes) {
  ManualsWindow w(host, false);
  EXPECT_TRUE(w.package_field()->text().endsWith("DOCUMS_14_03_2005.rar"));
  ASSERT_EQ(w.section_list()->topLevelItemCount(), 3);
  // One section of three marked: the box shows that base 1 takes part but is locked, because the
  // marks now decide what goes.
  w.toggle_section(1);
  EXPECT_EQ(w.section_list()->topLevelItem(1)->text(0), "X");
  EXPECT_TRUE(w.base_box(1)->isChecked());
  EXPECT_FALSE(w.base_box(1)->isEnabled());  // some sections: only they go
  w.toggle_section(0);
  w.toggle_section(2);
  EXPECT_TRUE(w.base_box(1)->isChecked());
  EXPECT_TRUE(w.base_box(1)->isEnabled());  // every section: the whole base
  // With all three sections marked the selection names base 1 with an empty section list, which
  // stands for the whole base.
  EXPECT_EQ(w.marks().selection(), (ManualsSelection{{1, {}}}));

  // In the other mode the boxes and the section list start locked and no package name is proposed.
  ManualsWindow import(host, true);
  EXPECT_FALSE(import.base_box(1)->isEnabled());
  EXPECT_FALSE(import.section_list()->isEnabled());
  EXPECT_TRUE(import.package_field()->text().isEmpty());
}

}  // namespace
}  // namespace ism::test
