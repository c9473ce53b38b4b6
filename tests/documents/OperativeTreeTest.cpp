/*
 * Checks how flat OperativeRecord lists become the tree shown to the user, entirely in memory with
 * no table files. rec builds padded records, options sets the month filter, selection and mail
 * names, and OperativeTree::build turns both into nodes, captions and a list of problems. Tests
 * then look nodes up by trimmed key. The picture rule and MonthFilter are also tested on their
 * own, since they need no tree.
 */
#include <gtest/gtest.h>

#include "documents/MonthFilter.h"
#include "documents/OperativeTree.h"

namespace ism {
namespace {

// Used both as folder notes in the records and as mail names in the options, so the two sides
// agree. In the records the text is padded to 100 characters, in the options it is not.
const QString kIncoming = QStringLiteral("ВХОДЯЩАЯ ПОЧТА");
const QString kOutgoing = QStringLiteral("ИСХОДЯЩАЯ ПОЧТА");

// The defaults describe an undated, unnumbered, unmarked document that carries no read state. Only
// the key, parent, note and number are padded; the one-letter fields are passed as they are.
OperativeRecord rec(qint64 recno, const char* key, const char* parent, const QString& note,
                    const char* typ = "D", QDate date = {}, const char* numb = "",
                    const char* syst = "", const char* condition = "") {
  OperativeRecord r;
  r.recno = recno;
  // Stored texts come blank-padded.
  r.doc_key = QString::fromLatin1(key).leftJustified(10);
  r.doc_parent = QString::fromLatin1(parent).leftJustified(10);
  r.doc_note = note.leftJustified(100);
  r.doc_numb = QString::fromLatin1(numb).leftJustified(15);
  r.typ_doc = QString::fromLatin1(typ);
  r.doc_date = date;
  r.doc_syst = QString::fromLatin1(syst);
  r.condition = QString::fromLatin1(condition);
  return r;
}

// Month 0 lets every record through, and an empty select string asks for no selection.
OperativeTreeOptions options(int month = 0, const QString& select = {}) {
  OperativeTreeOptions o;
  o.filter = MonthFilter(month);
  o.key_to_select = select;
  o.name_incoming = kIncoming;
  o.name_outgoing = kOutgoing;
  return o;
}

// A missing key gives a visible text instead of indexing the nodes with -1, so a failed comparison
// stays readable.
QString text_of(const OperativeTree& tree, const char* key) {
  const int n = tree.find(QString::fromLatin1(key));
  return n < 0 ? QStringLiteral("<none>") : tree.node(n).text;
}

// A vessel's year: the root with a folder of January documents and one of March documents, a
// nested folder, and the mail folders.
std::vector<OperativeRecord> year_records() {
  // Record order differs from display order on purpose: 11_ is dated March and stands before 12_,
  // dated January. Folder 4_ carries the number 77 to show that it stays out of the caption.
  return {
      rec(1, "1_", "0_", QStringLiteral("VESSEL ONE"), "F"),
      rec(2, "2_", "0_", kIncoming, "F", {}, "", "S"),
      rec(3, "3_", "0_", kOutgoing, "F", {}, "", "S"),
      rec(4, "4_", "1_", QStringLiteral("Журналы"), "F", {}, "77"),
      rec(5, "5_", "4_", QStringLiteral("Отчёт"), "D", QDate(2025, 1, 10), "1/25"),
      rec(6, "6_", "4_", QStringLiteral("Отчёт"), "D", QDate(2025, 1, 20), "2/25"),
      rec(7, "7_", "1_", QStringLiteral("Учения"), "F"),
      rec(8, "8_", "7_", QStringLiteral("Пожарные"), "F"),
      rec(9, "9_", "8_", QStringLiteral("Учение"), "D", QDate(2025, 3, 2), "3"),
      rec(10, "10_", "7_", QStringLiteral("Акт"), "I", QDate(2025, 3, 5)),
      rec(11, "11_", "2_", QStringLiteral("Письмо"), "D", QDate(2025, 3, 7), "12", "S", "R"),
      rec(12, "12_", "2_", QStringLiteral("Циркуляр"), "A", QDate(2025, 1, 3), "", "S", "R"),
  };
}

TEST(OperativeTree, CountsAndCaptionsFollowTheMonthFilter) {
  const auto records = year_records();
  const OperativeTree all = OperativeTree::build(records, options(0));
  EXPECT_TRUE(all.problems().empty());
  // Counts take in documents at any depth but not folders: 5_, 6_, 9_ and 10_ make 4. The letters
  // 11_ and 12_ hang under 2_, a top-level folder beside the root, so they do not add to it.
  EXPECT_EQ(text_of(all, "1_"), QStringLiteral("VESSEL ONE (4 Docs)"));
  EXPECT_EQ(text_of(all, "2_"), kIncoming + QStringLiteral(" (2 Msg)"));
  EXPECT_EQ(text_of(all, "3_"), kOutgoing + QStringLiteral(" (0 Msg)"));
  // A folder never shows a number, a document always does (blank for none).
  EXPECT_EQ(text_of(all, "4_"), QStringLiteral("Журналы (2 Docs)"));
  EXPECT_EQ(text_of(all, "5_"), QStringLiteral("Отчёт 1/25"));
  EXPECT_EQ(text_of(all, "10_"), QStringLiteral("Акт "));
  EXPECT_EQ(text_of(all, "7_"), QStringLiteral("Учения (2 Docs)"));

  const OperativeTree march = OperativeTree::build(records, options(3));
  // The filter removes documents, not folders: 4_ loses both January reports and stays with a
  // count of 0. The counts above it follow, so the root drops from 4 to 2.
  EXPECT_EQ(text_of(march, "4_"), QStringLiteral("Журналы (0 Docs)"));
  EXPECT_EQ(march.find(QStringLiteral("5_")), -1);
  EXPECT_EQ(march.find(QStringLiteral("6_")), -1);
  EXPECT_EQ(text_of(march, "8_"), QStringLiteral("Пожарные (1 Docs)"));
  EXPECT_EQ(text_of(march, "1_"), QStringLiteral("VESSEL ONE (2 Docs)"));
  EXPECT_EQ(text_of(march, "2_"), kIncoming + QStringLiteral(" (1 Msg)"));
  // Documents hidden by the month must not be reported as broken records.
  EXPECT_TRUE(march.problems().empty());
}

TEST(OperativeTree, NodesComeInDisplayOrderWithDepths) {
  const OperativeTree tree = OperativeTree::build(year_records(), options());
  ASSERT_EQ(tree.size(), 12);
  QStringList keys;
  for (const auto& n : tree.nodes()) keys << n.key + u':' + QString::number(n.depth);
  // Each folder is followed by its whole subtree before its next sibling, and top-level nodes have
  // depth 1. Under 7_ the undated folder 8_ precedes 10_, and under 2_ the January letter 12_
  // precedes the March letter 11_.
  EXPECT_EQ(keys.join(u' ').toStdString(), std::string("1_:1 4_:2 5_:3 6_:3 7_:2 8_:3 9_:4 10_:3 "
                                                       "2_:1 12_:2 11_:2 3_:1"));
  EXPECT_EQ(tree.largest_key(), 12);
}

TEST(OperativeTree, ChildrenByDateBlankFirstTiesInRecordOrderAndNumericParents) {
  std::vector<OperativeRecord> records;
  records.push_back(rec(1, "1_", "0_", QStringLiteral("ROOT"), "F"));
  // Fills keys 2_ to 9_ so that 10_ exists among one-digit keys. rec takes a plain C string, so
  // the records get a dummy key first and the next loop writes the real one; key k sits at
  // position k - 1.
  for (int k = 2; k <= 9; ++k) records.push_back(rec(k, "x", "1_", QStringLiteral("pad"), "F"));
  for (int k = 2; k <= 9; ++k)
    records[static_cast<size_t>(k - 1)].doc_key = QString::number(k) + u'_';
  records.push_back(rec(10, "10_", "1_", QStringLiteral("Ten"), "F"));
  records.push_back(rec(11, "11_", "10_", QStringLiteral("late"), "D", QDate(2025, 5, 1)));
  records.push_back(rec(12, "12_", "10_", QStringLiteral("early b"), "D", QDate(2025, 2, 1)));
  records.push_back(rec(13, "13_", "10_", QStringLiteral("early a"), "D", QDate(2025, 2, 1)));
  // The leading blank makes this parent differ from "10_" as text while its number is still 10.
  // The record must land under 10_ all the same.
  records.push_back(rec(14, "14_", " 10_", QStringLiteral("undated"), "F"));
  const OperativeTree tree = OperativeTree::build(records, options());
  const auto& ten = tree.node(tree.find(QStringLiteral("10_")));
  QStringList order;
  for (int c : ten.children) order << tree.node(c).key;
  // 14_ has no date and comes first. 12_ and 13_ share 1 February and keep their record order,
  // although their notes would sort the other way, and 11_ of May ends the list.
  EXPECT_EQ(order.join(u' '), QStringLiteral("14_ 12_ 13_ 11_"));
}

struct PictureCase {
  const char* typ;
  const char* syst;
  const char* condition;
  const char* picture;
};

// Runs the one test body below once for each PictureCase.
class OperativePicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(OperativePicture, FollowsKindMarkAndReadState) {
  const PictureCase& c = GetParam();
  const OperativeRecord r =
      rec(1, "1_", "0_", QStringLiteral("x"), c.typ, {}, "", c.syst, c.condition);
  EXPECT_EQ(operative_picture(r), QLatin1String(c.picture));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OperativePicture,
    ::testing::Values(PictureCase{"D", "", "", "vessel"}, PictureCase{"I", "", "", "image"},
                      PictureCase{"A", "", "", "image2"}, PictureCase{"X", "", "", "vessel"},
                      PictureCase{"D", "", "R", "vessel1"}, PictureCase{"I", "S", "R", "vessel1"},
                      PictureCase{"A", "", "R", "vessel1"}, PictureCase{"F", "S", "", "sysfolder"},
                      PictureCase{"F", "", "", "folder"}));

// A damaged record must not stop the build or upset its neighbours. The first holder of key 2_
// wins, so 5_ still hangs under it and the second one, a document, is not counted. That leaves the
// nodes 1_, 2_ and 5_.
TEST(OperativeTree, BrokenRecordsAreLeftOutAndListed) {
  std::vector<OperativeRecord> records = {
      rec(1, "1_", "0_", QStringLiteral("ROOT"), "F"),
      rec(2, "2_", "1_", QStringLiteral("A"), "F"),
      rec(3, "2_", "1_", QStringLiteral("A again"), "D", QDate(2025, 1, 1), "9"),
      rec(4, "4_", "99_", QStringLiteral("orphan"), "D"),
      rec(5, "5_", "2_", QStringLiteral("kept"), "D", QDate(2025, 1, 2)),
      rec(6, "6_", "6_", QStringLiteral("own parent"), "F"),
      rec(7, "7_", "5_", QStringLiteral("under a document"), "D"),
  };
  const OperativeTree tree = OperativeTree::build(records, options());
  EXPECT_EQ(tree.size(), 3);
  EXPECT_EQ(text_of(tree, "2_"), QStringLiteral("A (1 Docs)"));
  EXPECT_EQ(text_of(tree, "1_"), QStringLiteral("ROOT (1 Docs)"));
  ASSERT_EQ(tree.problems().size(), 4u);
  EXPECT_EQ(tree.problems()[0].kind, OperativeProblem::Kind::DuplicateKey);
  EXPECT_EQ(tree.problems()[0].recno, 3);
  QList<qint64> missing;
  // Three different faults are reported as a missing parent: 99_ does not exist, 6_ names itself,
  // and 7_ hangs under 5_, which is a document and cannot hold children. The duplicate is listed
  // before them.
  for (size_t i = 1; i < tree.problems().size(); ++i) {
    EXPECT_EQ(tree.problems()[i].kind, OperativeProblem::Kind::MissingParent);
    missing << tree.problems()[i].recno;
  }
  EXPECT_EQ(missing, (QList<qint64>{4, 6, 7}));
  EXPECT_EQ(tree.problems()[1].parent, QStringLiteral("99_"));
}

TEST(OperativeTree, KeyToSelectIsFoundTrimmed) {
  const OperativeTree tree =
      OperativeTree::build(year_records(), options(0, QStringLiteral("9_   ")));
  ASSERT_GE(tree.selected(), 0);
  EXPECT_EQ(tree.node(tree.selected()).key, QStringLiteral("9_"));
  EXPECT_EQ(OperativeTree::build(year_records(), options(0, QStringLiteral("77_"))).selected(), -1);
}

TEST(MonthFilter, ListAndEntries) {
  const QStringList list = month_list(QLocale(QLocale::English));
  ASSERT_EQ(list.size(), 13);
  EXPECT_EQ(list.first(), QStringLiteral("ALL"));
  EXPECT_EQ(list[1], QStringLiteral("Jan"));
  EXPECT_EQ(list[12], QStringLiteral("Dec"));
  EXPECT_EQ(month_list(QLocale(QLocale::Russian))[3], QStringLiteral("Мар"));
  // List entries count from 1 and the first is ALL, so the month is the entry less one: entry 4 is
  // March and entry 1 means no filter.
  EXPECT_EQ(MonthFilter::from_entry(4).month(), 3);
  EXPECT_TRUE(MonthFilter::from_entry(1).all());
  OperativeRecord undated = rec(1, "1_", "0_", QStringLiteral("x"));
  // A record without a date belongs to no month, so a month filter rejects it and only the
  // unfiltered view lets it through.
  EXPECT_FALSE(MonthFilter(3).passes(undated));
  EXPECT_TRUE(MonthFilter().passes(undated));
}

}  // namespace
}  // namespace ism
