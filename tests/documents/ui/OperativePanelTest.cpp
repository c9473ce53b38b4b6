/*
 * Drives an operative panel through widget events (typed text, key presses, lost focus, clicks)
 * and compares what the user sees with the side, its model and the globals. The fixture lays down
 * one vessel with two years of documents, then builds and shows the panel and opens its side. A
 * test that needs a tree first chooses the vessel, because that gives the side its branch and
 * fills the tree. The clock stands still in June 2025, and the scripted prompter records the
 * dialogs, so a test can also prove that nothing was asked.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeView>

#include "documents/OperativeFixture.h"
#include "documents/ui/OperativePanel.h"
#include "platform/Clock.h"
#include "platform/ScriptedPrompter.h"
#include "references/ui/RefCall.h"

namespace ism {
namespace {

using test::doc;
using test::folder;
using C = OperativeControl;

// The fixture ties this name to this branch; tests type the name and expect the branch back from
// the side.
const QString kShip = QStringLiteral("NORD STAR");
const QString kBranch = QStringLiteral("BR_00001");

class OperativePanelTest : public ::testing::Test {
 protected:
  // With the clock in 2025 that year is the working one, and 2024 is an existing year to change
  // to. The data is laid down before the panel is built, so opening the side finds it.
  OperativePanelTest() : clock_(QDateTime(QDate(2025, 6, 15), QTime(10, 0))) {
    inst_.make_vessels({{kShip, kBranch}});
    // Each year has the same tree: 1_ to 4_ at the top, folders 5_ and 6_ under 1_, documents 7_
    // and 8_ in 5_ dated January, and 9_ in 6_ dated 1 February. The tests rely on these keys and
    // months.
    auto year = [&](int y) {
      inst_.make_year(
          kBranch, y,
          {folder("1_", "0_", kShip), folder("2_", "0_", inst_.g.name_incoming, true),
           folder("3_", "0_", inst_.g.name_outgoing, true),
           folder("4_", "0_", inst_.g.name_ControlDocs, true),
           folder("5_", "1_", QStringLiteral("Журналы")),
           folder("6_", "1_", QStringLiteral("Акты")),
           doc("7_", "5_", QStringLiteral("Отчёт"), QDate(y, 1, 10), QStringLiteral("1")),
           doc("8_", "5_", QStringLiteral("Отчёт"), QDate(y, 1, 11), QStringLiteral("2")),
           doc("9_", "6_", QStringLiteral("Акт"), QDate(y, 2, 1), QStringLiteral("3"))});
    };
    year(2024);
    year(2025);
    panel_ = std::make_unique<OperativePanel>(env_);
    panel_->resize(300, 500);
    panel_->show();
    panel_->side().open();
  }

  const OperativeControls& c() const { return panel_->controls(); }
  OperativeSide& side() { return panel_->side(); }

  // Types a name into the vessel field's box and leaves it.
  void choose_vessel(const QString& typed) {
    // Setting the text alone does not leave the box. The focus-out event sent by hand stands for
    // the user moving on, and it makes the field check the name without a real focus change.
    QLineEdit* box = c().Ref_callTYP->ref_name();
    box->setText(typed);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(box, &out);
  }
  // Sent straight to the widget, so it need not have focus. No modifier is passed; a test of
  // Alt+F1 has to build its own event.
  void key(QWidget* w, int k, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
  }
  // Looks the index up on each call, so it fits the tree as it stands after a rebuild.
  void select(const QString& key) {
    const QModelIndex i = side().model().index_of_key(key);
    c().OleTreeUser->setCurrentIndex(i);
  }

  test::OperativeInstallation inst_;
  ScriptedPrompter prompter_;
  FixedClock clock_;
  Workspace ws_;
  test::NoPause pause_;
  // Built from the members above, so it must be declared after them.
  DataEnv env_{inst_.g, ws_, prompter_, clock_, pause_, nullptr};
  // Declared last and so destroyed first, while the environment it was built with still exists.
  std::unique_ptr<OperativePanel> panel_;
};

TEST_F(OperativePanelTest, TheVesselFieldChoosesTheBranchAndEnablesTheSide) {
  EXPECT_FALSE(c().Spinner1->isEnabled());
  EXPECT_FALSE(panel_->binding().button(C::Row1_comRcvd)->isEnabled());
  choose_vessel(kShip);
  EXPECT_EQ(side().mbranch(), kBranch);
  EXPECT_TRUE(c().Spinner1->isEnabled());
  EXPECT_TRUE(c().Combo1->isEnabled());
  EXPECT_TRUE(panel_->binding().button(C::Row2_ComNConf)->isEnabled());
  // A vessel alone does not enable unmarking: nothing is marked yet.
  EXPECT_FALSE(c().ComClearRed->isEnabled());
  // The four rows are the top folders 1_ to 4_; 5_ and 6_ lie one level deeper.
  EXPECT_EQ(c().OleTreeUser->model()->rowCount(), 4);
  EXPECT_TRUE(c().OleTreeUser->isExpanded(side().model().index_of_node(0)));
  // ALL and twelve months, so the index of a month in the list is its number.
  EXPECT_EQ(c().Combo1->count(), 13);
  EXPECT_EQ(c().Combo1->itemText(0), QStringLiteral("ALL"));

  // A name typed in another case that fits one vessel is that vessel.
  choose_vessel(QStringLiteral("nord star"));
  EXPECT_EQ(c().Ref_callTYP->ref_name()->text().trimmed(), kShip);
  EXPECT_EQ(side().mbranch(), kBranch);

  // A name the reference does not know empties the box and leaves no branch.
  choose_vessel(QStringLiteral("south star"));
  EXPECT_TRUE(c().Ref_callTYP->ref_name()->text().trimmed().isEmpty());
  EXPECT_FALSE(side().has_branch());
  EXPECT_EQ(c().OleTreeUser->model()->rowCount(), 0);
  // An unknown name is turned down silently, without a dialog.
  EXPECT_TRUE(prompter_.dialogs().isEmpty());
}

// A caption wider than the tree is not cut: the tree scrolls sideways and the tooltip holds it.
TEST_F(OperativePanelTest, LongCaptionsScrollSidewaysAndShowWhole) {
  choose_vessel(kShip);
  // Narrow enough that the caption of the first node cannot fit.
  panel_->resize(90, 500);
  c().OleTreeUser->expandAll();
  // Lets the pending layout work run, so that the column width and scroll range read below are
  // current.
  QApplication::processEvents();
  QTreeView* tree = c().OleTreeUser;
  const QModelIndex root = side().model().index_of_node(0);
  const QString caption = root.data(Qt::DisplayRole).toString();
  EXPECT_TRUE(caption.contains(QStringLiteral("Docs)"))) << caption.toStdString();
  EXPECT_EQ(root.data(Qt::ToolTipRole).toString(), caption);
  EXPECT_GE(tree->header()->sectionSize(0), tree->fontMetrics().horizontalAdvance(caption));
  EXPECT_GT(tree->horizontalScrollBar()->maximum(), 0);
}

// A focused vessel box checks itself when its window destroys it; the binding, destroyed before
// the window's child widgets, must not be written to then (ASan shows it in sanitizer runs).
TEST_F(OperativePanelTest, DestroyingTheWindowWhileTheVesselBoxHasFocusIsSafe) {
  QLineEdit* box = c().Ref_callTYP->ref_name();
  // A widget gets focus only in the active window, so the panel is activated first.
  QApplication::setActiveWindow(panel_.get());
  box->setFocus();
  // "NORD" is an unfinished name, so the box still holds unchecked text when it is destroyed.
  box->setText(kShip.left(4));
  EXPECT_TRUE(box->hasFocus());
  panel_.reset();
}

TEST_F(OperativePanelTest, TheButtonAndAltF1BrowseTheVesselsReference) {
  // The picker hands back code (20 characters) and name; an empty result is a cancel.
  QVariant answer = QString(kShip.leftJustified(20) + kShip);
  QStringList asked;
  // The lambda holds the answer by reference, so assigning to it later changes what the next
  // browse returns. Each call is noted as code, bar and trimmed start text.
  c().Ref_callTYP->field().picker = [&](const QString& code, const QString& start, bool) {
    asked << code + u'|' + start.trimmed();
    return answer;
  };
  c().Ref_callTYP->ref_comm()->click();
  // Nothing follows the bar, because the box was empty at the first browse.
  EXPECT_EQ(asked, QStringList{QStringLiteral("V_NSHIP|")});
  EXPECT_EQ(panel_->binding().mVes().trimmed(), kShip);
  EXPECT_EQ(side().mbranch(), kBranch);
  EXPECT_EQ(c().Ref_callTYP->ref_name()->text().trimmed(), kShip);

  // Alt+F1 in the box browses as well; a picker that hands nothing back leaves no vessel.
  answer = QVariant();
  QKeyEvent alt_f1(QEvent::KeyPress, Qt::Key_F1, Qt::AltModifier);
  QApplication::sendEvent(c().Ref_callTYP->ref_name(), &alt_f1);
  EXPECT_EQ(asked.size(), 2);
  // The second browse starts from the name chosen by the first.
  EXPECT_EQ(asked.last(), QStringLiteral("V_NSHIP|") + kShip);
  EXPECT_FALSE(side().has_branch());
  EXPECT_EQ(c().OleTreeUser->model()->rowCount(), 0);
  EXPECT_FALSE(c().Spinner1->isEnabled());
  EXPECT_TRUE(prompter_.dialogs().isEmpty());
}

TEST_F(OperativePanelTest, ButtonsCarryTheirTooltips) {
  const auto& b = panel_->binding();
  EXPECT_EQ(b.button(C::Row1_comRcvd)->toolTip(), QStringLiteral("Move & Copy"));
  EXPECT_EQ(b.button(C::Row1_ComEDIT)->toolTip(), QStringLiteral("Edit SMF/ Full View SMF"));
  EXPECT_EQ(b.button(C::Row2_ComEDIT)->toolTip(), QStringLiteral("NEW Adobe Document"));
  EXPECT_EQ(b.button(C::Row2_ComNConf)->toolTip(),
            QStringLiteral("Non-conformities, Vessel's Crew"));
  EXPECT_EQ(c().ComClearRed->toolTip(), QStringLiteral("Unselect Docs"));
  EXPECT_EQ(c().Check5->toolTip(), QStringLiteral("VIEW Window"));
  EXPECT_EQ(c().Check2->toolTip(), QStringLiteral("Window UP"));
  EXPECT_EQ(c().Ref_callTYP->ref_name()->toolTip(), QStringLiteral("Select Ship"));
  // The trailing blank belongs to the expected text.
  EXPECT_EQ(c().Ref_callTYP->ref_comm()->toolTip(), QStringLiteral("Call Reference "));
  EXPECT_EQ(c().ComPrintMsg->toolTip(), QStringLiteral("I/O Mail & Docs Journal"));
}

TEST_F(OperativePanelTest, AYearTakesEffectOnlyOnEnterAndLeavingShowsTheWorkingYear) {
  choose_vessel(kShip);
  QSpinBox* spin = c().Spinner1;
  EXPECT_EQ(spin->minimum(), 1992);
  EXPECT_EQ(spin->maximum(), 2030);
  EXPECT_EQ(spin->value(), 2025);

  // Changes the number in the spinner only; without Enter, losing focus puts the working year
  // back.
  spin->setValue(2024);
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(spin, &out);
  EXPECT_EQ(spin->value(), 2025);
  EXPECT_EQ(inst_.g.cur_year_fixt, QStringLiteral("2025"));

  spin->setValue(2024);
  key(spin, Qt::Key_Return);
  EXPECT_EQ(inst_.g.cur_year_fixt, QStringLiteral("2024"));
  EXPECT_EQ(spin->value(), 2024);
  EXPECT_TRUE(prompter_.dialogs().isEmpty());

  // A refused year leaves the previous one in the spinner.
  prompter_.answer(Button::No);
  // 2019 lies inside the spinner's range but the fixture made no such year, so a question is asked
  // and answered No. Enter on the keypad is tried here, Return above.
  spin->setValue(2019);
  key(spin, Qt::Key_Enter);
  EXPECT_EQ(spin->value(), 2024);
  EXPECT_EQ(inst_.g.cur_year_fixt, QStringLiteral("2024"));
  // One dialog in total: changing to 2024, which exists, asked nothing.
  ASSERT_EQ(prompter_.dialogs().size(), 1);
}

TEST_F(OperativePanelTest, PlusMarksInRedAndOnlyMoveAndUnmarkStayEnabled) {
  choose_vessel(kShip);
  select(QStringLiteral("7_"));
  // Plus marks the current document and moves on to the next one, here from 7_ to 8_.
  key(c().OleTreeUser, Qt::Key_Plus, QStringLiteral("+"));
  EXPECT_EQ(side().mark_qty(), 1);
  const QModelIndex seven = side().model().index_of_key(QStringLiteral("7_"));
  EXPECT_EQ(seven.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
  EXPECT_EQ(c().OleTreeUser->currentIndex(), side().model().index_of_key(QStringLiteral("8_")));

  // A document of another folder is not marked.
  select(QStringLiteral("9_"));
  // The marked 7_ lies in folder 5_ and 9_ in 6_, so the count stays at one.
  key(c().OleTreeUser, Qt::Key_Plus, QStringLiteral("+"));
  EXPECT_EQ(side().mark_qty(), 1);

  const auto& b = panel_->binding();
  EXPECT_TRUE(b.button(C::Row1_comRcvd)->isEnabled());
  EXPECT_FALSE(b.button(C::Row1_ComDEL)->isEnabled());
  EXPECT_FALSE(b.button(C::Row2_ComNewFol)->isEnabled());
  EXPECT_TRUE(c().ComClearRed->isEnabled());

  c().ComClearRed->click();
  // The index taken before unmarking is used again, so this relies on the colour changing in
  // place, without a rebuild of the tree.
  EXPECT_EQ(seven.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
  EXPECT_EQ(side().mark_qty(), 0);
  EXPECT_FALSE(c().ComClearRed->isEnabled());
  EXPECT_TRUE(b.button(C::Row2_ComNewFol)->isEnabled());
}

TEST_F(OperativePanelTest, MonthListRebuildsTheTree) {
  choose_vessel(kShip);
  c().Combo1->setCurrentIndex(2);  // February
  // Folder 5_ holds documents of 10 and 11 January only, so February leaves it with none, while 9_
  // of 1 February stays. Both are looked up after the rebuild.
  const QModelIndex journals = side().model().index_of_key(QStringLiteral("5_"));
  EXPECT_EQ(journals.data().toString(), QStringLiteral("Журналы (0 Docs)"));
  EXPECT_EQ(side().model().index_of_key(QStringLiteral("9_")).data().toString(),
            QStringLiteral("Акт 3"));
}

}  // namespace
}  // namespace ism
