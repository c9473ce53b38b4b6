/*
 * Drives a real IsmWindow through its widgets and accessors, then checks the base, section,
 * vessel, tree pictures and session state it ends up with. TestHost plays the application and
 * answers from the data in StoreFixture, so a test first prepares records and globals, then calls
 * open(), and finally reads the window, the prompter, the host's logs and the globals. The window
 * takes settings such as the ship flag and the vessel name while it opens, so these have to be in
 * place before open().
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeView>

#include "documents/StoreFixture.h"
#include "documents/ui/IsmHost.h"
#include "documents/ui/IsmWindow.h"
#include "references/ui/RefCall.h"

namespace ism {
namespace {

// Answers from the fixture and keeps a log of what the window asked for, so a test can check calls
// that leave no trace in the window itself.
class TestHost final : public IsmHost {
 public:
  explicit TestHost(test::StoreFixture& f) : f_(f) {}
  Globals& globals() override { return f_.g; }
  Prompter& prompter() override { return f_.prompter; }
  const Clock& clock() const override { return f_.clock; }
  bool isShip() const override { return ship; }
  // True means the password was refused, not accepted. The guard number is logged on either
  // answer.
  bool passw(int guard) override {
    guards << guard;
    return refuse_password;
  }
  QWidget* form(const QString&) const override { return nullptr; }
  bool window_available(const QString&) const override { return false; }
  QWidget* DoSinglForm(const QString& name, bool, const QString&) override {
    opened << name;
    return nullptr;
  }
  void releaseMasFrm(const QStringList& names) override { released << names; }
  void helpcall() override { ++helps; }

  bool ship = false;
  bool refuse_password = false;
  int helps = 0;
  QList<int> guards;
  QStringList opened, released;

 private:
  // Held by reference, so the fixture has to outlive the host.
  test::StoreFixture& f_;
};

class DocumentsWindowTest : public ::testing::Test, public test::StoreFixture {
 protected:
  // The StoreFixture base is complete before the host member is built and is destroyed after it,
  // which makes passing *this here valid.
  DocumentsWindowTest() : host(*this) {}

  // Each call builds a new window over the same fixture, so a second window meets the records and
  // globals the first one left behind.
  std::unique_ptr<IsmWindow> open() {
    auto w = std::make_unique<IsmWindow>(host);
    w->resize(IsmWindow::kWidth, 700);
    return w;
  }
  // Gives the picture on display, which is "current" for the selected node; node().picture keeps
  // the node's own picture even while it is selected.
  QString shown(IsmWindow& w, const char* key) {
    return w.template_model().shown_picture(w.template_model().tree().find(key));
  }
  QString text(IsmWindow& w, const char* key) {
    return w.template_model().data(w.template_model().index_of_key(key)).toString();
  }

  TestHost host;
};

TEST_F(DocumentsWindowTest, OpensOnBaseOneSectionOneAndGivesAnEmptySectionItsRoot) {
  g.SPR_klas = root + "/CLASS";
  auto w = open();
  EXPECT_EQ(w->objectName(), "ism");
  EXPECT_EQ(w->windowTitle(), "List of SMS documents");
  EXPECT_EQ(w->mcolor(), 1);
  // The section number is right-aligned in four characters, so section 1 is three blanks and a 1.
  EXPECT_EQ(w->mkod_prj(), "   1");
  EXPECT_EQ(g.dir_bas, g.dir_bas1);
  EXPECT_TRUE(g.cur_year.isEmpty());  // no vessel chosen in the office
  EXPECT_TRUE(w->mbranch().isEmpty());
  ASSERT_EQ(w->ComboHead()->count(), 3);
  EXPECT_EQ(w->ComboHead()->itemText(0), "D1 Раздел 1");
  EXPECT_EQ(w->ComboHead()->itemData(1).toString(), "DOCUM2");
  ASSERT_EQ(w->template_model().node_count(), 1);
  EXPECT_EQ(text(*w, "1_"), "ISM");
  // The selected key is padded with blanks to ten characters, so comparisons need the trailing
  // blanks.
  EXPECT_EQ(w->mkod_fix(), "1_        ");
  EXPECT_TRUE(w->property("template_node_selected").toBool());
  EXPECT_EQ(shown(*w, "1_"), "current");
  EXPECT_TRUE(w->ComGrTree_button("  Edit")->isEnabled());
  EXPECT_EQ(w->base_button(3)->toolTip(), "ISPS Code");

  // The root stays: a second visit adds nothing.
  w->choose_section(2);
  w->choose_section(1);
  // The first window is destroyed before the next opens, so the second visit has to find the root
  // in the stored records.
  w.reset();
  // The returned window is a temporary and is gone at the end of this statement; the records are
  // then read with no window open.
  open();
  EXPECT_EQ(section_records(1), QStringList({"1_ 0_ ISM"}));
}

TEST_F(DocumentsWindowTest, TreeOrderPicturesAndKeys) {
  // The fourth value orders the siblings: 10_ has 1 and 9_ has 2, so 10_ comes first although 9_
  // was added earlier and has the smaller key.
  add({{1, "1_", "0_", 0, "Руководство", "Manual", true},
       {1, "9_", "1_", 2, "Девятый", "Ninth", false},
       {1, "10_", "1_", 1, "Десятый", "Tenth", false},
       {1, "2_", "10_", 0, "Вложенный", "Nested", false}});
  add_template(1, "9_", "a fill-in template");
  add_template(1, "2_", "");  // a template record without a file
  auto w = open();
  const DocumentTreeModel& m = w->template_model();
  const QModelIndex root_index = m.index_of_key("1_");
  ASSERT_EQ(m.rowCount(root_index), 2);
  EXPECT_EQ(m.key_of(m.index(0, 0, root_index)), "10_");
  EXPECT_EQ(m.key_of(m.index(1, 0, root_index)), "9_");
  // Only a template record that names a file earns the template picture: 9_ has one, while 2_ has
  // a record with an empty name and stays a plain document.
  EXPECT_EQ(m.tree().node(m.tree().find("9_")).picture, "l_templat");
  EXPECT_EQ(m.tree().node(m.tree().find("2_")).picture, "l_docum");
  EXPECT_EQ(m.tree().node(m.tree().find("1_")).picture, "l_folder");
  // Keys are compared as numbers: the highest is 10, so the next is 11_. Compared as text, 9_
  // would come out highest and 10_ would be handed out twice.
  EXPECT_EQ(w->cnextkey(), "11_");
  EXPECT_EQ(w->newkey(), "11_");
  EXPECT_EQ(w->newkey("HEAD"), "11_");
}

TEST_F(DocumentsWindowTest, SelectionPictureGoesBackToThePreviousNode) {
  add({{1, "1_", "0_", 0, "Руководство", "Manual", true},
       {1, "2_", "1_", 0, "Форма", "Form", false},
       {1, "3_", "1_", 1, "Другая", "Other", false}});
  add_template(1, "2_", "file");
  auto w = open();
  w->click_template_node("2_");
  EXPECT_EQ(shown(*w, "2_"), "current");
  EXPECT_EQ(shown(*w, "1_"), "l_folder");
  // The node that loses the selection must get its own picture back: 2_ returns to the template
  // picture, not to that of a plain document.
  w->click_template_node("3_");
  EXPECT_EQ(shown(*w, "2_"), "l_templat");
  EXPECT_EQ(shown(*w, "3_"), "current");
  EXPECT_EQ(w->mkod_fix(), "3_        ");
}

TEST_F(DocumentsWindowTest, EnglishAndBackKeepSectionAndSelection) {
  add({{2, "1_", "0_", 0, "Руководство", "Manual", true},
       {2, "5_", "1_", 0, "Форма", "Form", false}});
  auto w = open();
  w->choose_section(2);
  w->click_template_node("5_");
  // The click switches the captions to English; section 2 and key 5_ have to survive the reload of
  // both the section list and the tree.
  w->Check3()->click();
  EXPECT_TRUE(w->chrl());
  EXPECT_EQ(w->current_section(), 2);
  EXPECT_EQ(w->ComboHead()->currentText(), "D2 Section 2");
  EXPECT_EQ(text(*w, "5_"), "Form");
  EXPECT_EQ(w->mkod_fix(), "5_        ");
  EXPECT_EQ(shown(*w, "5_"), "current");
  w->Check3()->click();
  EXPECT_FALSE(w->chrl());
  EXPECT_EQ(w->ComboHead()->currentText(), "D2 Раздел 2");
  EXPECT_EQ(text(*w, "5_"), "Форма");
  EXPECT_EQ(w->mkod_fix(), "5_        ");
  // A newly opened window selects the root, so the folder picture here shows that the switch did
  // not fall back to that default.
  EXPECT_EQ(shown(*w, "1_"), "l_folder");
}

TEST_F(DocumentsWindowTest, IspsBaseAsksItsPasswordAndARefusalKeepsTheBase) {
  g.SPR_p_ispscode = 1;
  add(g.dir_bas2, {{1, "1_", "0_", 0, "ИМО", "IMO", true}});
  add(g.dir_bas3, {{1, "1_", "0_", 0, "Охрана", "Security", true}});
  auto w = open();
  w->base_button(2)->click();
  EXPECT_EQ(w->mcolor(), 2);
  EXPECT_EQ(text(*w, "1_"), "ИМО");
  // The second base has its own picture set, with y_ in place of l_, and its sections are
  // captioned P instead of D.
  EXPECT_EQ(w->template_model().tree().node(0).picture, "y_folder");
  EXPECT_EQ(w->ComboHead()->itemText(0), "P1 Раздел 1");

  host.refuse_password = true;
  w->base_button(3)->click();
  // A single entry after two base changes: going to base 2 asked for no password, and only base 3
  // did.
  EXPECT_EQ(host.guards, QList<int>({1}));
  EXPECT_EQ(w->mcolor(), 2);
  EXPECT_EQ(g.dir_bas, g.dir_bas2);
  // Qt checks a checkable button as part of the click itself, so after a refusal the window has to
  // put the check mark back on base 2.
  EXPECT_TRUE(w->base_button(2)->isChecked());
  EXPECT_FALSE(w->base_button(3)->isChecked());
  EXPECT_EQ(text(*w, "1_"), "ИМО");

  host.refuse_password = false;
  w->base_button(3)->click();
  EXPECT_EQ(w->mcolor(), 3);
  EXPECT_EQ(g.dir_bas, g.dir_bas3);
  EXPECT_EQ(text(*w, "1_"), "Охрана");
}

TEST_F(DocumentsWindowTest, BrokenRecordsAreReportedAndLeftOut) {
  // Record 3 repeats the key of record 2, and record 4 names a parent 8_ that does not exist. The
  // first holder of a key is kept, which leaves two nodes.
  add({{1, "1_", "0_", 0, "Руководство", "Manual", true},
       {1, "2_", "1_", 0, "Форма", "Form", false},
       {1, "2_", "1_", 0, "Копия", "Copy", false},
       {1, "4_", "8_", 0, "Сирота", "Orphan", false}});
  auto w = open();
  EXPECT_EQ(w->template_model().node_count(), 2);
  const QStringList d = prompter.dialogs();
  // One dialog for each broken record, in file order, with the record number counted from 1.
  ASSERT_EQ(d.size(), 2);
  EXPECT_TRUE(d[0].startsWith("Ошибка в структуре дерева документов:\n"));
  EXPECT_TRUE(d[0].endsWith("KEY=2_, PARENT=1_, RECORD No=     3"));
  EXPECT_TRUE(d[1].endsWith("KEY=4_, PARENT=8_, RECORD No=     4"));
}

TEST_F(DocumentsWindowTest, SplitterNeverTakesATreeBelowItsLimits) {
  auto w = open();
  w->resize(IsmWindow::kWidth, 614);
  // A move by 0 only lays the trees out for the new height, without shifting the border.
  w->move_splitter(0);
  // The two trees share all the height left after the fixed part, so what one loses the other
  // gains.
  EXPECT_EQ(w->split().template_height + w->split().operative_height,
            614 - TreeSplit::kFixedHeight);
  // Fifty steps are far more than the height allows, so only the limit can end the movement. A
  // step of 1 shrinks the template tree and a step of -1 the operative one.
  for (int i = 0; i < 50; ++i) w->move_splitter(1);
  EXPECT_GT(w->split().template_height, 40);
  EXPECT_LE(w->split().template_height, 60);
  // QRect::bottom() is the last row inside the rectangle, hence the 1 to reach the first row below
  // the tree.
  const int top = w->oleTree()->geometry().bottom() + 1;
  EXPECT_EQ(w->OleTreeUser()->y(), top + TreeSplit::kOperativeTreeOffset);
  for (int i = 0; i < 50; ++i) w->move_splitter(-1);
  EXPECT_LE(w->split().operative_height, 60);
  EXPECT_GT(w->split().operative_height, 40);
}

TEST_F(DocumentsWindowTest, OnBoardTheVesselIsFixedAndClosingRestoresTheReferences) {
  host.ship = true;
  // The name is stored padded with blanks; the window is expected to trim it.
  g.SPR_city = "NORD STAR           ";
  g.SPR_klas = root + "/CLASS";
  auto w = open();
  EXPECT_EQ(w->mves(), "NORD STAR");
  EXPECT_EQ(w->mbranch(), "VES_DATA");
  EXPECT_EQ(g.cur_year, "VES_DATA");
  EXPECT_FALSE(w->Ref_callTYP()->isEnabled());
  EXPECT_EQ(w->Ref_callTYP()->ref_name()->text(), "NORD STAR");
  // Template node 1 is selected at opening: the commands that make a document from it are on
  // without a click in the operative tree.
  ASSERT_TRUE(w->template_node_selected());
  for (OperativeControl c : {OperativeControl::Row2_ComGenWord, OperativeControl::Row2_ComGenBmp,
                             OperativeControl::Row2_ComEDIT})
    EXPECT_TRUE(w->operative_binding().button(c)->isEnabled());
  // The window comes back in the next session as it is: base, section and year; the vessel is
  // the installation's own on board and is not remembered.
  EXPECT_TRUE(w->session_mode().startsWith("base=1;section=1;year="))
      << w->session_mode().toStdString();
  EXPECT_FALSE(w->session_mode().contains("vessel="));
  // Changed while the window is open, so that closing must bring back the value found at opening
  // and not merely leave the current one.
  g.SPR_klas = "/elsewhere";
  w->close();
  EXPECT_EQ(g.SPR_klas, root + "/CLASS");
  EXPECT_TRUE(host.released.contains("techrep"));
  EXPECT_TRUE(host.released.contains("non_conf"));
}

TEST_F(DocumentsWindowTest, F1ShowsHelpOnlyFromTheTemplateTree) {
  auto w = open();
  // sendEvent() delivers the key at once to the given widget, so neither keyboard focus nor a
  // visible window is needed.
  auto f1 = [](QWidget* target) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
  };
  f1(w->oleTree());
  EXPECT_EQ(host.helps, 1);
  f1(w->ComboHead());
  f1(w->OleTreeUser());
  // Still 1: the section list and the operative tree added no call of their own.
  EXPECT_EQ(host.helps, 1);
}

}  // namespace
}  // namespace ism
