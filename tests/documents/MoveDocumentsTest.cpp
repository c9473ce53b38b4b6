// Moving and copying operative documents: within a file, to another branch and year with new
// keys, folders with their subtrees, the refusals, and the target tree of a damaged file.
#include <gtest/gtest.h>

#include "OperativeFixture.h"
#include "documents/MoveDocuments.h"
#include "platform/Clock.h"
#include "platform/ScriptedPrompter.h"
#include "xbase/Table.h"

namespace ism {
namespace {

using test::doc;
using test::folder;

const QString kShip = QStringLiteral("NORD STAR");
const QString kA = QStringLiteral("BR_00001");
const QString kB = QStringLiteral("BR_00002");

// Branch A in 2025 is the source and branch B in 2024 the target. Each test gets both files anew,
// so tests may move and delete rows freely.
class MoveDocumentsTest : public ::testing::Test {
 protected:
  MoveDocumentsTest() : clock_(QDateTime(QDate(2025, 6, 15), QTime(10, 0))) {
    // Eight rows with 10_ as the highest key, so a copy within this file gets 11_. The order
    // matters too: 7_ is the fifth record, which a later test locks by number. 9_ lies inside 5_,
    // for the test of moving a folder into itself.
    inst_.make_year(
        kA, 2025,
        {folder("1_", "0_", kShip), folder("2_", "0_", inst_.g.name_incoming, true),
         folder("5_", "1_", QStringLiteral("Журналы")),
         doc("6_", "5_", QStringLiteral("Отчёт"), QDate(2025, 1, 10), QStringLiteral("1")),
         doc("7_", "5_", QStringLiteral("Отчёт"), QDate(2025, 1, 20), QStringLiteral("2")),
         doc("8_", "5_", QStringLiteral("Отчёт"), QDate(2025, 1, 25), QStringLiteral("3")),
         folder("9_", "5_", QStringLiteral("Архив")),
         doc("10_", "9_", QStringLiteral("Акт"), QDate(2025, 2, 1))});
    // The highest key is 40_, so rows arriving here are numbered from 41_.
    inst_.make_year(kB, 2024,
                    {folder("1_", "0_", QStringLiteral("SOUTH WIND")),
                     folder("3_", "1_", QStringLiteral("Приём")),
                     doc("40_", "3_", QStringLiteral("Старое"), QDate(2024, 5, 1))});
    inst_.g.cur_year = kA;
    inst_.g.cur_year_fixt = QStringLiteral("2025");
    // A payload in every moved row, to see that it travels.
    auto t = xbase::Table::open(inst_.userdocs(kA, 2025).toStdString(), {});
    // The payload is made from the first field at its full width. The trailing blanks therefore
    // belong to it and appear in the expected strings below.
    for (auto st = (*t)->top(); st.ok() && !(*t)->eof(); st = (*t)->skip(1))
      (void)(*t)->replace_bytes((*t)->field_index("doc_g"), "payload " + *(*t)->get_string(0));
    // Closed here so that the moves do not meet this handle on the source file.
    EXPECT_TRUE((*t)->close().ok());
  }

  // The source is fixed at branch A in 2025. More than one key counts as a marked selection. The
  // vessel is SOUTH WIND even for moves inside branch A, where the question does not mention it.
  MoveRequest request(QStringList keys, const QString& branch, int year, const QString& folder,
                      bool copy) {
    MoveRequest r;
    r.branch = kA;
    r.year = QStringLiteral("2025");
    r.keys = std::move(keys);
    r.marked = r.keys.size() > 1;
    r.to_branch = branch;
    r.to_year = QString::number(year);
    r.to_vessel = QStringLiteral("SOUTH WIND");
    r.to_folder = folder;
    r.copy = copy;
    return r;
  }

  // key -> parent, syst, payload of every live row.
  std::map<QString, std::tuple<QString, QString, std::string>> rows(const QString& branch,
                                                                    int year) {
    // Opens the file afresh, so it shows what was written and not what the workspace holds. The
    // text fields are trimmed, while the payload is read as raw bytes. A repeated key would
    // overwrite its earlier entry, so the size is the number of distinct keys.
    std::map<QString, std::tuple<QString, QString, std::string>> out;
    auto t = xbase::Table::open(inst_.userdocs(branch, year).toStdString(), {});
    for (auto st = (*t)->top(); st.ok() && !(*t)->eof(); st = (*t)->skip(1)) {
      auto text = [&](const char* f) {
        return QString::fromStdString(*(*t)->get_string((*t)->field_index(f))).trimmed();
      };
      out[text("doc_key")] = {text("doc_parent"), text("doc_syst"),
                              *(*t)->get_bytes((*t)->field_index("doc_g"))};
    }
    return out;
  }

  test::OperativeInstallation inst_;
  ScriptedPrompter prompter_;
  FixedClock clock_;
  Workspace ws_;
  test::NoPause pause_;
  // Members are initialised in the order they are declared, and this one is built from those
  // above, so it has to stay last.
  DataEnv env_{inst_.g, ws_, prompter_, clock_, pause_, nullptr};
};

TEST_F(MoveDocumentsTest, WithinTheFileAMoveKeepsKeysAndACopyDrawsNewOnes) {
  prompter_.answer(Button::Yes);
  CommandResult r =
      move_documents(env_, request({"6_", "7_"}, kA, 2025, QStringLiteral("2_"), false));
  ASSERT_TRUE(r.done());
  // After a move the result names the folder the documents came from, since they are no longer
  // there themselves.
  EXPECT_EQ(r.key, QStringLiteral("5_"));  // the source folder
  EXPECT_EQ(prompter_.dialogs(),
            QStringList{QStringLiteral("Do You Want To MOVE     2 Selected Documents\nTo the "
                                       "Folder ВХОДЯЩАЯ ПОЧТА ?")});
  auto a = rows(kA, 2025);
  // 2_ is a system folder, so the moved row takes the mark S along with its new parent. The key
  // and the payload stay as they were.
  EXPECT_EQ(a[QStringLiteral("6_")], std::make_tuple(QStringLiteral("2_"), QStringLiteral("S"),
                                                     std::string("payload 6_        ")));
  // Back into an ordinary folder: the system mark goes.
  prompter_.answer(Button::Yes);
  ASSERT_TRUE(move_documents(env_, request({"6_"}, kA, 2025, QStringLiteral("5_"), false)).done());
  EXPECT_EQ(std::get<1>(rows(kA, 2025)[QStringLiteral("6_")]), QString());

  prompter_.answer(Button::Yes);
  // A copy needs a key of its own: 11_, one above the highest, 10_. The original 8_ keeps its
  // parent 5_.
  r = move_documents(env_, request({"8_"}, kA, 2025, QStringLiteral("1_"), true));
  ASSERT_TRUE(r.done());
  EXPECT_EQ(r.key, QStringLiteral("8_"));  // the source document after a copy
  a = rows(kA, 2025);
  ASSERT_TRUE(a.count(QStringLiteral("11_")));
  EXPECT_EQ(std::get<0>(a[QStringLiteral("11_")]), QStringLiteral("1_"));
  EXPECT_EQ(std::get<2>(a[QStringLiteral("11_")]), std::string("payload 8_        "));
  EXPECT_EQ(std::get<0>(a[QStringLiteral("8_")]), QStringLiteral("5_"));
}

TEST_F(MoveDocumentsTest, ToAnotherVesselAndYearRowsGetConsecutiveKeysAndLeaveTheSource) {
  prompter_.answer(Button::Yes);
  const CommandResult r =
      move_documents(env_, request({"6_", "7_", "8_"}, kB, 2024, QStringLiteral("3_"), false));
  ASSERT_TRUE(r.done());
  EXPECT_EQ(r.count, 3);
  // For a target in another file the question also names the vessel and the year.
  EXPECT_TRUE(prompter_.dialogs().first().endsWith(
      QStringLiteral("To the Folder Приём of SOUTH WIND (2024) ?")));
  auto b = rows(kB, 2024);
  for (const char* key : {"41_", "42_", "43_"}) ASSERT_TRUE(b.count(QLatin1String(key))) << key;
  // Keys follow the order of the request, so 43_ must carry the payload of 8_, the third one asked
  // for.
  EXPECT_EQ(std::get<2>(b[QStringLiteral("43_")]), std::string("payload 8_        "));
  const auto a = rows(kA, 2025);
  for (const char* key : {"6_", "7_", "8_"}) EXPECT_FALSE(a.count(QLatin1String(key))) << key;
  // Eight rows less the three that left.
  EXPECT_EQ(a.size(), 5u);
}

TEST_F(MoveDocumentsTest, AFolderTravelsWithItsSubtreeButNeverIntoItself) {
  // The answer is queued, but the refusal comes before any question, as the list of dialogs shows.
  prompter_.answer(Button::Yes);
  EXPECT_EQ(move_documents(env_, request({"5_"}, kA, 2025, QStringLiteral("9_"), false)).outcome,
            Outcome::Refused);
  EXPECT_EQ(prompter_.dialogs(),
            QStringList{QStringLiteral("The Folder Журналы Can't Be Moved Into Itself ...")});
  prompter_.clear();
  // A system folder cannot be moved, and the user is asked to select a document instead.
  EXPECT_EQ(move_documents(env_, request({"2_"}, kA, 2025, QStringLiteral("5_"), false)).outcome,
            Outcome::Refused);
  EXPECT_EQ(prompter_.dialogs(), QStringList{QStringLiteral("Select a Document, Please ...")});
  // There is no folder 77_ in the target file.
  EXPECT_EQ(move_documents(env_, request({"6_"}, kA, 2025, QStringLiteral("77_"), false)).outcome,
            Outcome::Refused);
  EXPECT_EQ(prompter_.dialogs().last(), QStringLiteral("Select a Target Folder, Please ..."));

  prompter_.answer(Button::Yes);
  ASSERT_TRUE(move_documents(env_, request({"9_"}, kB, 2024, QStringLiteral("1_"), true)).done());
  auto b = rows(kB, 2024);
  // The folder gets its new key first, and its document 10_ becomes 42_ with the parent changed
  // from 9_ to 41_. With the old parent key the copy would be cut off from its folder.
  EXPECT_EQ(std::get<0>(b[QStringLiteral("41_")]), QStringLiteral("1_"));   // the folder
  EXPECT_EQ(std::get<0>(b[QStringLiteral("42_")]), QStringLiteral("41_"));  // its document
  EXPECT_EQ(rows(kA, 2025).size(), 8u);  // a copy leaves the source
}

TEST_F(MoveDocumentsTest, ARowHeldElsewhereRefusesTheWholeMove) {
  prompter_.answer(Button::No);
  // A No gives Declined, which callers can tell from Refused. The target keeps its three rows.
  EXPECT_EQ(move_documents(env_, request({"6_"}, kB, 2024, QStringLiteral("3_"), false)).outcome,
            Outcome::Declined);
  EXPECT_EQ(rows(kB, 2024).size(), 3u);

  auto other = xbase::Table::open(inst_.userdocs(kA, 2025).toStdString(), {});
  // The lock is taken through a second handle, which stays open during the move. Only 7_ is held,
  // but 6_ must stay as well: the source keeps eight rows and the target three.
  ASSERT_TRUE((*other)->lock_record(5).ok());  // "7_"
  prompter_.clear();
  prompter_.answer(Button::Yes);
  EXPECT_EQ(
      move_documents(env_, request({"6_", "7_"}, kB, 2024, QStringLiteral("3_"), false)).outcome,
      Outcome::Refused);
  EXPECT_EQ(prompter_.dialogs().last(), QStringLiteral("Document is Being Edited Now..."));
  EXPECT_EQ(rows(kA, 2025).size(), 8u);
  EXPECT_EQ(rows(kB, 2024).size(), 3u);
}

TEST_F(MoveDocumentsTest, TheTargetTreeSurvivesMissingParentsAndAnyKeyOrder) {
  // Gives the target file awkward contents: 3_ hangs under the higher key 20_, and the parent of
  // 5_ does not exist.
  inst_.make_year(kB, 2024,
                  {folder("1_", "0_", QStringLiteral("SOUTH WIND")),
                   folder("3_", "20_", QStringLiteral("Ниже старшего ключа")),
                   folder("20_", "1_", QStringLiteral("Старший ключ")),
                   folder("5_", "99_", QStringLiteral("Сирота")),
                   doc("50_", "1_", QStringLiteral("Документ"), QDate(2024, 1, 1))});
  const MoveTargetTree t = move_target_tree(env_, kB, QStringLiteral("2024"));
  ASSERT_TRUE(t.exists);
  // The next key counts documents as well, 50_ being one, although the tree offers only folders as
  // targets.
  EXPECT_EQ(t.next_key, QStringLiteral("51_"));
  QStringList keys;
  for (const auto& n : t.tree.nodes()) keys << n.key;
  // 20_ comes before its child 3_ whatever their keys, and the orphan 5_ is left out without harm
  // to the others.
  EXPECT_EQ(keys, (QStringList{"1_", "20_", "3_"}));
  EXPECT_EQ(t.captions.value(QStringLiteral("3_")), QStringLiteral("Ниже старшего ключа"));
  // A year without a file is reported through exists.
  EXPECT_FALSE(move_target_tree(env_, kB, QStringLiteral("2023")).exists);
}

}  // namespace
}  // namespace ism
