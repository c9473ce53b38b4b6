/*
 * Drives the operative side as a user would, over real tables in a temporary installation and with
 * scripted answers. Choosing a vessel with storclas looks up its branch, checks the year,
 * completes the folders in the file and builds the tree; clicks, marks, filters and the viewer
 * then work on that tree. Tests write the year files, globals and hooks first and only then call
 * side(), which builds the object on first use. Results are read from the model, the enabled
 * controls, the recorded dialogs and, where records change, the file itself.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "OperativeFixture.h"
#include "documents/OperativeSide.h"
#include "platform/Clock.h"
#include "platform/ScriptedPrompter.h"
#include "reports/PrintBuffer.h"

namespace ism {
namespace {

using test::doc;
using test::folder;
using C = OperativeControl;

const QString kShip = QStringLiteral("NORD STAR");
const QString kBranch = QStringLiteral("BR_00001");

// The clock stands at 15.06.2025 and the current year starts as 2025, so choosing a vessel opens
// its 2025 file unless a test asks for another year.
class OperativeSideTest : public ::testing::Test {
 protected:
  // Only the vessels reference is written here. Each test makes the year files it needs, so that
  // missing and empty years can be tested as well.
  OperativeSideTest() : clock_(QDateTime(QDate(2025, 6, 15), QTime(10, 0))) {
    inst_.make_vessels(
        {{kShip, kBranch}, {QStringLiteral("SOUTH WIND"), QStringLiteral("BR_00002")}});
  }

  // Built on first use so that a test can still change inst_.g and hooks_ beforehand.
  OperativeSide& side() {
    if (!side_) side_ = std::make_unique<OperativeSide>(env_, hooks_);
    return *side_;
  }

  // Uses side_ directly, so side() must have been called before. The order is that of the tree's
  // nodes, each parent directly followed by its subtree.
  QStringList texts() const {
    QStringList out;
    for (const auto& n : side_->model().tree().nodes()) out << n.text;
    return out;
  }
  // Gives -1 for a key that is not in the tree. Indexes change with a rebuild, so look them up
  // again afterwards.
  int node(const QString& key) const { return side_->model().tree().find(key); }

  // A year of the vessel: two folders of documents, mail, a picture and a PDF.
  void make_documents_year() {
    // Keys 1_ to 12_ follow the row order, so here the record number equals the number in the key.
    // 8_ is the last document of 5_, and 11_ has no number.
    inst_.make_year(
        kBranch, 2025,
        {folder("1_", "0_", kShip), folder("2_", "0_", inst_.g.name_incoming, true),
         folder("3_", "0_", inst_.g.name_outgoing, true),
         folder("4_", "0_", inst_.g.name_ControlDocs, true),
         folder("5_", "1_", QStringLiteral("Журналы")),
         doc("6_", "5_", QStringLiteral("Отчёт"), QDate(2025, 1, 10), QStringLiteral("1/25")),
         doc("7_", "5_", QStringLiteral("Отчёт"), QDate(2025, 1, 20), QStringLiteral("2/25")),
         doc("8_", "5_", QStringLiteral("Отчёт"), QDate(2025, 1, 25), QStringLiteral("3/25")),
         folder("9_", "1_", QStringLiteral("Учения")),
         doc("10_", "9_", QStringLiteral("Учение"), QDate(2025, 3, 2), QStringLiteral("7")),
         doc("11_", "9_", QStringLiteral("Фото"), QDate(2025, 3, 3), {}, QStringLiteral("I")),
         doc("12_", "2_", QStringLiteral("Письмо"), QDate(2025, 3, 7), QStringLiteral("12"),
             QStringLiteral("A"), QStringLiteral("R"))});
  }

  test::OperativeInstallation inst_;
  ScriptedPrompter prompter_;
  FixedClock clock_;
  Workspace ws_;
  test::NoPause pause_;
  DataEnv env_{inst_.g, ws_, prompter_, clock_, pause_, nullptr};
  OperativeHooks hooks_;
  // Declared last so that it is destroyed first, while the environment and hooks it was given
  // still exist.
  std::unique_ptr<OperativeSide> side_;
};

TEST_F(OperativeSideTest, ChoosingAVesselBuildsItsYearWithCountsAndEnablesTheSide) {
  make_documents_year();
  // Opening in the office chooses no vessel: the tree stays empty, and the control for picking a
  // vessel is enabled while those that need a branch are not.
  side().open();
  EXPECT_FALSE(side().has_branch());
  EXPECT_FALSE(side().enabled(C::Row1_comRcvd));
  EXPECT_FALSE(side().enabled(C::Spinner1));
  EXPECT_TRUE(side().enabled(C::Ref_callTYP));
  EXPECT_EQ(side().model().node_count(), 0);

  // The name comes padded, as from a fixed-width field, and must still be found.
  side().storclas(kShip + QStringLiteral("   "));
  EXPECT_EQ(side().mbranch(), kBranch);
  // Despite its name, g.cur_year holds the branch; the year itself is in cur_year_fixt.
  EXPECT_EQ(inst_.g.cur_year, kBranch);
  EXPECT_TRUE(prompter_.dialogs().isEmpty());
  // A folder counts the documents of its whole subtree and not the folders: the vessel has 3 + 2 =
  // 5. Mail folders count in "Msg". A document's caption is its note, a space and its number, so
  // "Фото " keeps the space although there is no number.
  EXPECT_EQ(
      texts(),
      (QStringList{kShip + QStringLiteral(" (5 Docs)"), QStringLiteral("Журналы (3 Docs)"),
                   QStringLiteral("Отчёт 1/25"), QStringLiteral("Отчёт 2/25"),
                   QStringLiteral("Отчёт 3/25"), QStringLiteral("Учения (2 Docs)"),
                   QStringLiteral("Учение 7"), QStringLiteral("Фото "),
                   inst_.g.name_incoming + QStringLiteral(" (1 Msg)"), QStringLiteral("Письмо 12"),
                   inst_.g.name_outgoing + QStringLiteral(" (0 Msg)"),
                   inst_.g.name_ControlDocs + QStringLiteral(" (0 Docs)")}));
  // Node 1 is selected (showing "current") and expanded.
  EXPECT_EQ(side().current(), 0);
  EXPECT_EQ(side().model().shown_picture(0), QStringLiteral("current"));
  EXPECT_EQ(side().expand_after_build(), std::vector<int>{0});
  EXPECT_EQ(side().model().shown_picture(node("12_")), QStringLiteral("vessel1"));
  // One above the highest key in the file, 12_.
  EXPECT_EQ(side().cnextkey2(), QStringLiteral("13_"));
  for (C c : {C::Row1_ComGenBmp, C::Row1_comRcvd, C::Row1_ComDelMail, C::Row2_ComNewFol,
              C::Row2_ComNConf, C::Check5, C::Spinner1, C::Combo1, C::ComPrintMsg})
    EXPECT_TRUE(side().enabled(c)) << operative_tooltip(c).toStdString();
  // These two depend on more than a branch: one needs marked documents, the other an open viewer.
  EXPECT_FALSE(side().enabled(C::ComClearRed));
  EXPECT_FALSE(side().enabled(C::Check2));

  // The month filter: March leaves the January folder empty.
  side().set_month_entry(4);
  EXPECT_EQ(side().model().tree().node(node("5_")).text, QStringLiteral("Журналы (0 Docs)"));
  // The filter removes documents but keeps their folders, and the counts follow it: only 10_ and
  // 11_ are left below the vessel, hence 2 Docs.
  EXPECT_EQ(node("6_"), -1);
  EXPECT_EQ(side().model().tree().node(node("1_")).text, kShip + QStringLiteral(" (2 Docs)"));

  // A cleared vessel leaves nothing chosen: no branch, no tree, no year question.
  side().storclas(QString());
  EXPECT_TRUE(inst_.g.cur_year.isEmpty());
  EXPECT_EQ(side().model().node_count(), 0);
  EXPECT_FALSE(side().enabled(C::Row2_ComNewFol));
  EXPECT_TRUE(prompter_.dialogs().isEmpty());
}

// The year file exists but holds no records, so no question about creating it is involved. The
// folders come from 2024 and must be stored before the missing special folders get their keys.
TEST_F(OperativeSideTest, AnEmptyYearTakesThePreviousYearsFoldersAndTheSpecialFolders) {
  inst_.make_year(kBranch, 2024,
                  {folder("1_", "0_", QStringLiteral("OLD NAME")),
                   folder("2_", "0_", inst_.g.name_incoming, true),
                   folder("5_", "1_", QStringLiteral("Журналы")),
                   doc("6_", "5_", QStringLiteral("Отчёт"), QDate(2024, 3, 1))});
  inst_.make_year(kBranch, 2025, {});
  side().storclas(kShip);
  QStringList stored;
  for (const auto& r : inst_.records(kBranch, 2025))
    stored << r.doc_key.trimmed() + u'<' + r.doc_parent.trimmed() + u'>' + r.doc_note.trimmed() +
                  u'/' + r.typ_doc + r.doc_syst.trimmed();
  // The folders keep their old keys. The document 6_ is not taken over, so the highest copied key
  // is 5_ and the outgoing folder can receive 6_.
  EXPECT_EQ(
      stored,
      (QStringList{QStringLiteral("1_<0_>OLD NAME/F"), QStringLiteral("2_<0_>ВХОДЯЩАЯ ПОЧТА/FS"),
                   QStringLiteral("5_<1_>Журналы/F"), QStringLiteral("6_<0_>ИСХОДЯЩАЯ ПОЧТА/FS"),
                   QStringLiteral("7_<0_>Документы на Контроле/FS")}));
  // Building again changes nothing.
  side().refresh_oleuser();
  EXPECT_EQ(inst_.records(kBranch, 2025).size(), 5u);
}

TEST_F(OperativeSideTest, AYearWithoutNeighboursStartsWithTheVesselRoot) {
  inst_.make_year(kBranch, 2025, {});
  side().storclas(kShip);
  const auto records = inst_.records(kBranch, 2025);
  // The root plus the incoming, outgoing and control folders. The office folder is added only on
  // board.
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].doc_key.trimmed(), QStringLiteral("1_"));
  EXPECT_EQ(records[0].doc_note.trimmed(), kShip);
  EXPECT_FALSE(records[0].is_system());
}

// year_in_force is the year that remains after the attempt: 2023 if it was created, otherwise the
// 2025 that was open before.
struct YearCase {
  const char* name;
  bool archived;
  Button answer;
  int year_in_force;
  const char* dialog;
};

// Inherits the whole fixture, so each case runs in its own installation.
class OperativeYearTest : public OperativeSideTest,
                          public ::testing::WithParamInterface<YearCase> {};

TEST_P(OperativeYearTest, AnotherYearIsCheckedCreatedOrRefused) {
  const YearCase& c = GetParam();
  make_documents_year();
  side().storclas(kShip);
  // Only the dialogs of the year change are to be counted.
  prompter_.clear();
  if (c.archived)
    test::write_file(inst_.year_dir(kBranch, 2023) + QStringLiteral("/USERDOCS.SUB"), "x");
  prompter_.answer(c.answer);
  // confirm_year returns the year that is really in force, so a refused 2023 gives 2025, and the
  // global follows it.
  EXPECT_EQ(side().confirm_year(2023), c.year_in_force);
  EXPECT_EQ(inst_.g.cur_year_fixt, QString::number(c.year_in_force));
  ASSERT_EQ(prompter_.dialogs().size(), 1);
  EXPECT_EQ(prompter_.dialogs()[0], QString::fromUtf8(c.dialog));
  // Neither a refusal nor an archived year may leave a new file behind.
  EXPECT_EQ(QFile::exists(inst_.userdocs(kBranch, 2023)), c.year_in_force == 2023);
  // The tree shows the year in force.
  EXPECT_EQ(side().model().tree().find(QStringLiteral("6_")) >= 0, c.year_in_force == 2025);
}

// The archived case shows a message without a choice, hence Button::None. The last argument makes
// the case name part of the test name.
INSTANTIATE_TEST_SUITE_P(
    Years, OperativeYearTest,
    ::testing::Values(
        YearCase{"created", false, Button::Yes, 2023,
                 "There Is No Structure For 2023. Do You Want To Create It? "},
        YearCase{"declined", false, Button::No, 2025,
                 "There Is No Structure For 2023. Do You Want To Create It? "},
        YearCase{"archived", true, Button::None, 2025,
                 "Документы 2023 заархивированы. Необходимо провести извлечение из архива..."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OperativeSideTest, TheSameYearIsNotCheckedAgainUnlessForced) {
  make_documents_year();
  int checks = 0;
  // Replaces the check with a counter that always accepts. It must be set before side() is first
  // called.
  hooks_.year_check = [&] {
    ++checks;
    return true;
  };
  side().storclas(kShip);
  EXPECT_EQ(checks, 1);  // a new branch forces the check
  side().confirm_year(2025);
  // 2025 is already in force, so confirming it again does not run the check.
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(side().year_minimum(), 1992);
  EXPECT_EQ(side().year_maximum(), 2030);
}

// The marks live in the tree model, while their number and common parent are kept by the side. The
// first mark fixes the parent, and later ones must share it until no mark is left.
TEST_F(OperativeSideTest, PlusMarksDocumentsOfOneFolderOnly) {
  make_documents_year();
  side().storclas(kShip);
  OperativeTreeModel& m = side().model();

  side().click(node("6_"));
  // Plus toggles the mark of the selected node, so the second call below acts on 7_, where the
  // selection has moved.
  side().plus_key();
  EXPECT_TRUE(m.marked(node("6_")));
  EXPECT_EQ(side().current(), node("7_"));  // the selection moves on to the next sibling
  EXPECT_EQ(side().mark_qty(), 1);
  EXPECT_EQ(side().mark_parent(), QStringLiteral("5_"));
  side().plus_key();
  EXPECT_EQ(side().mark_qty(), 2);

  // While something is marked only "Move & Copy" and the unmark button are enabled.
  for (int i = 0; i < kOperativeControls; ++i) {
    const auto c = static_cast<C>(i);
    if (is_command_button(c)) {
      EXPECT_EQ(side().enabled(c), c == C::Row1_comRcvd) << operative_tooltip(c).toStdString();
    }
  }
  EXPECT_TRUE(side().enabled(C::ComClearRed));

  // A document of another folder is not marked; folders never are.
  side().click(node("10_"));
  // 10_ belongs to 9_ and the marking was started in 5_, so the call changes nothing in the count.
  side().plus_key();
  EXPECT_FALSE(m.marked(node("10_")));
  EXPECT_EQ(side().mark_qty(), 2);
  side().click(node("9_"));
  side().plus_key();
  EXPECT_FALSE(m.marked(node("9_")));
  // On a folder the selection does not move on either.
  EXPECT_EQ(side().current(), node("9_"));

  // A marked document is unmarked; the last selected node has no next sibling.
  side().click(node("7_"));
  side().plus_key();
  EXPECT_FALSE(m.marked(node("7_")));
  EXPECT_EQ(side().mark_qty(), 1);

  // Clears the marks, the count and the remembered parent together; a leftover parent would keep
  // the next marking tied to the old folder.
  side().select_mode(QStringLiteral("CLEAR_SELECT"));
  EXPECT_TRUE(m.marked_nodes().empty());
  EXPECT_EQ(side().mark_qty(), 0);
  EXPECT_TRUE(side().mark_parent().isEmpty());
  EXPECT_FALSE(side().enabled(C::ComClearRed));
  EXPECT_TRUE(side().enabled(C::Row2_ComNewFol));

  // Unmarking the last mark ends the marking as well.
  side().click(node("8_"));
  side().plus_key();
  // Clicked again so that the second plus is sure to act on 8_ and unmark it.
  side().click(node("8_"));
  side().plus_key();
  EXPECT_EQ(side().mark_qty(), 0);
  EXPECT_FALSE(side().enabled(C::ComClearRed));
  EXPECT_TRUE(side().enabled(C::Row1_ComSend));

  // A rebuild drops every mark.
  side().click(node("6_"));
  side().plus_key();
  // Marks belong to nodes of the old tree, so the count and the unmark button have to be reset
  // together with it.
  side().refresh_oleuser();
  EXPECT_EQ(side().mark_qty(), 0);
  EXPECT_FALSE(side().enabled(C::ComClearRed));
}

// The selected node shows "current" in place of its own picture, which must be remembered and put
// back when the selection moves.
TEST_F(OperativeSideTest, SelectionPictureGoesBackToTheNodeBefore) {
  make_documents_year();
  side().storclas(kShip);
  OperativeTreeModel& m = side().model();
  side().click(node("12_"));
  EXPECT_EQ(m.shown_picture(node("12_")), QStringLiteral("current"));
  EXPECT_EQ(m.shown_picture(0), QStringLiteral("folder"));
  side().click(node("2_"));
  EXPECT_EQ(m.shown_picture(node("12_")), QStringLiteral("vessel1"));
  // 2_ is selected now and shows "current"; this holds the picture it will get back.
  EXPECT_EQ(side().old_oleuser_image(), QStringLiteral("sysfolder"));
}

TEST_F(OperativeSideTest, KeyToSelectIsSelectedAndAFolderExpanded) {
  make_documents_year();
  side().storclas(kShip);
  side().refresh_oleuser(QStringLiteral("9_"));
  EXPECT_EQ(side().current_key(), QStringLiteral("9_"));
  // The folder asked for comes first and the root second. The widget expands them after the build,
  // as the model only lists them.
  EXPECT_EQ(side().expand_after_build(), (std::vector<int>{node("9_"), 0}));
}

TEST_F(OperativeSideTest, BrokenRecordsAreReportedOneByOne) {
  // All special folders are present, so nothing is appended and record numbers in the messages
  // match the rows above. Record 6 repeats the key 5_, and record 7 names a parent that does not
  // exist.
  inst_.make_year(kBranch, 2025,
                  {folder("1_", "0_", kShip), folder("2_", "0_", inst_.g.name_incoming, true),
                   folder("3_", "0_", inst_.g.name_outgoing, true),
                   folder("4_", "0_", inst_.g.name_ControlDocs, true),
                   doc("5_", "1_", QStringLiteral("a"), QDate(2025, 1, 1)),
                   doc("5_", "1_", QStringLiteral("b"), QDate(2025, 1, 2)),
                   doc("6_", "44_", QStringLiteral("c"), QDate(2025, 1, 3))});
  side().storclas(kShip);
  EXPECT_EQ(
      prompter_.dialogs(),
      (QStringList{
          QStringLiteral("Ошибка в структуре дерева документов:\nKey is not unique in the tree\n"
                         "KEY=5_, PARENT=1_, RECORD No=     6"),
          QStringLiteral("Ошибка в структуре дерева документов:\nParent element not found\n"
                         "KEY=6_, PARENT=44_, RECORD No=     7")}));
  // Seven records less the two reported. The first record with key 5_ stays in the tree.
  EXPECT_EQ(side().model().node_count(), 5);
}

TEST_F(OperativeSideTest, PrintModeFillsTheJournalRowsAndLeavesTheTree) {
  make_documents_year();
  side().storclas(kShip);
  const int nodes = side().model().node_count();
  PrintBuffer print;
  // In this mode the rows go into the given buffer, and the tree on screen must keep its nodes.
  side().refresh_oleuser({}, QStringLiteral("PRINT"), &print);
  EXPECT_EQ(side().model().node_count(), nodes);
  ASSERT_EQ(print.size(), nodes);
  EXPECT_EQ(print.value(1, QStringLiteral("text")), kShip + QStringLiteral(" (5 Docs)"));
  // Rows count from 1, so row 3 is the third node. It lies below the root and "Журналы", which
  // makes it level 3.
  EXPECT_EQ(print.value(3, QStringLiteral("id")).trimmed(), QStringLiteral("LEVEL3"));
  EXPECT_EQ(print.value(3, QStringLiteral("text")), QStringLiteral("Отчёт 1/25"));
}

TEST_F(OperativeSideTest, OnBoardTheVesselIsFixedAndOldOthersFolderRenamed) {
  // Must be set before side() is called. On board the vessel's name comes from SPR_city, trimmed,
  // and the branch is VES_DATA; this vessel is not in the vessels reference at all.
  inst_.g.is_ship = true;
  inst_.g.SPR_city = QStringLiteral("SEA WIND            ");
  inst_.make_year(QStringLiteral("VES_DATA"), 2025,
                  {folder("1_", "0_", QStringLiteral("SEA WIND")),
                   folder("2_", "0_", inst_.g.name_incoming, true),
                   folder("3_", "0_", inst_.g.name_outgoing, true),
                   folder("4_", "0_", inst_.g.name_ControlDocs, true),
                   folder("5_", "0_", inst_.g.name_Office, true),
                   folder("6_", "5_", QStringLiteral("Приказы"), true),
                   folder("7_", "5_", QStringLiteral("Распоряжения"), true),
                   folder("8_", "5_", QStringLiteral("Другие"), true)});
  // Opening is enough here: the tree is built without storclas, and the control for picking a
  // vessel stays disabled.
  side().open();
  EXPECT_EQ(side().mves(), QStringLiteral("SEA WIND"));
  EXPECT_EQ(side().mbranch(), QStringLiteral("VES_DATA"));
  EXPECT_FALSE(side().enabled(C::Ref_callTYP));
  const OperativeTree& tree = side().model().tree();
  QStringList office;
  for (int c : tree.node(tree.find(QStringLiteral("5_"))).children) office << tree.node(c).text;
  EXPECT_EQ(office, (QStringList{QStringLiteral("Приказы (0 Docs)"),
                                 QStringLiteral("Распоряжения (0 Docs)"),
                                 QStringLiteral("Инструктивные Письма (0 Docs)"),
                                 QStringLiteral("Корректирующие Действия (0 Docs)"),
                                 QStringLiteral("Другие (0 Docs)")}));
  // The old folder keeps its key through the rename, so documents filed below it would stay there.
  EXPECT_EQ(tree.node(tree.find(QStringLiteral("8_"))).text,
            QStringLiteral("Инструктивные Письма (0 Docs)"));
}

// The hooks stand in for the viewer window: open is its state and calls logs what the side asks
// for, so both the requests and their order can be compared.
TEST_F(OperativeSideTest, ViewerToggleDrivesWindowUpAndTheViewer) {
  make_documents_year();
  bool open = false;
  QStringList calls;
  // The side asks for the state through this hook, so viewer_open must keep open up to date.
  hooks_.viewer_is_open = [&] { return open; };
  hooks_.viewer_open = [&](bool on) {
    open = on;
    calls << (on ? "open" : "close");
  };
  hooks_.viewer_window_up = [&](bool up) { calls << (up ? "up" : "down"); };
  hooks_.viewer_show = [&](qint64 recno, const QString& key) {
    calls << QStringLiteral("show %1 %2").arg(recno).arg(key);
  };
  hooks_.viewer_kind = [] { return QStringLiteral("D"); };
  side().storclas(kShip);
  // A branch alone is not enough for editing; the viewer has to be open too.
  EXPECT_FALSE(side().enabled(C::Row1_ComEDIT));  // the viewer is closed
  side().set_viewer(true);
  EXPECT_TRUE(side().enabled(C::Check2));
  EXPECT_TRUE(side().enabled(C::Row1_ComEDIT));
  side().set_window_up(true);
  side().click(node("6_"));
  side().set_viewer(false);
  side().set_viewer(true);
  // Opening shows the selected node at once, first the root and, after reopening, 6_. A click
  // while the viewer is open shows the new node. Window-up is passed on once when it is set and is
  // not repeated on reopening.
  EXPECT_EQ(calls,
            (QStringList{"open", "show 1 1_", "up", "show 6 6_", "close", "open", "show 6 6_"}));
  // With no vessel there is nothing to show, so the viewer is closed through the hook and the
  // toggle goes off with it.
  side().storclas(QString());
  EXPECT_FALSE(open);
  EXPECT_FALSE(side().viewer_on());
}

}  // namespace
}  // namespace ism
