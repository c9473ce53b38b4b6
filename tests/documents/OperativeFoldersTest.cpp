/*
 * Checks how the special folders of a year are planned, using record vectors in memory and no
 * files. plan_special_folders compares the records with the wanted captions and returns the
 * renames and appends to be written; it also applies them to the vector it is given, so a second
 * call on the same vector must find nothing to do. first_year_folders instead derives the starting
 * folders of an empty year from another year's records. Expected appends are compared as strings
 * of the form key<parent>caption/system mark.
 */
#include <gtest/gtest.h>

#include "OperativeFixture.h"
#include "documents/OperativeFolders.h"

namespace ism {
namespace {

// Filled by position: incoming, outgoing, control, office.
const SpecialFolderNames kNames{QStringLiteral("ВХОДЯЩАЯ ПОЧТА"), QStringLiteral("ИСХОДЯЩАЯ ПОЧТА"),
                                QStringLiteral("Документы на Контроле"),
                                QStringLiteral("ДОКУМЕНТЫ ОФИСА")};

// recno is set separately from the key because a planned rename addresses its record by number.
OperativeRecord folder_rec(qint64 recno, const QString& key, const QString& parent,
                           const QString& note, bool system) {
  OperativeRecord r;
  r.recno = recno;
  r.doc_key = key;
  r.doc_parent = parent;
  r.doc_note = note;
  r.typ_doc = QStringLiteral("F");
  r.doc_syst = system ? QStringLiteral("S") : QString();
  return r;
}

// Flattens the planned appends in their order, so one comparison covers keys, parents, captions
// and marks, and a failure prints readable text.
QStringList appended(const FolderPlan& plan) {
  QStringList out;
  for (const FolderRecord& f : plan.appends)
    out << f.doc_key + u'<' + f.doc_parent + u'>' + f.doc_note + u'/' + f.doc_syst;
  return out;
}

TEST(OperativeFolders, OfficeFileGetsTheMailAndControlFoldersWithNextKeys) {
  std::vector<OperativeRecord> records = {
      folder_rec(1, QStringLiteral("1_"), QStringLiteral("0_"), QStringLiteral("SHIP"), false),
      folder_rec(2, QStringLiteral("7_"), QStringLiteral("1_"),
                 QStringLiteral("ИСХОДЯЩАЯ ПОЧТА 2024"), false)};
  // New keys continue from the highest one, 7_, and not from the number of records: two records
  // exist, but the next key is 8_.
  const FolderPlan plan = plan_special_folders(records, kNames, false);
  EXPECT_TRUE(plan.renames.empty());
  // The outgoing folder exists already: its caption begins with the folder's caption.
  EXPECT_EQ(appended(plan), (QStringList{QStringLiteral("8_<0_>ВХОДЯЩАЯ ПОЧТА/S"),
                                         QStringLiteral("9_<0_>Документы на Контроле/S")}));
  // The two planned folders have been added to the vector as well, which is what makes the
  // repeated call below come back empty.
  EXPECT_EQ(records.size(), 4u);
  EXPECT_TRUE(plan_special_folders(records, kNames, false).empty());
}

TEST(OperativeFolders, OnBoardAFreshFileGetsTheOfficeSetInItsOrder) {
  std::vector<OperativeRecord> records = {
      folder_rec(1, QStringLiteral("1_"), QStringLiteral("0_"), QStringLiteral("SHIP"), false)};
  const FolderPlan plan = plan_special_folders(records, kNames, true);
  // The "Другие" made in this pass becomes the instruction letters before it is written (there
  // is no record to rename yet), and a new "Другие" closes the set.
  EXPECT_TRUE(plan.renames.empty());
  // The office folder gets 5_ during this same pass, and the five folders after it already use 5_
  // as their parent. Planning must therefore see its own earlier appends.
  EXPECT_EQ(
      appended(plan),
      (QStringList{
          QStringLiteral("2_<0_>ВХОДЯЩАЯ ПОЧТА/S"), QStringLiteral("3_<0_>ИСХОДЯЩАЯ ПОЧТА/S"),
          QStringLiteral("4_<0_>Документы на Контроле/S"),
          QStringLiteral("5_<0_>ДОКУМЕНТЫ ОФИСА/S"), QStringLiteral("6_<5_>Приказы/S"),
          QStringLiteral("7_<5_>Распоряжения/S"), QStringLiteral("8_<5_>Инструктивные Письма/S"),
          QStringLiteral("9_<5_>Корректирующие Действия/S"), QStringLiteral("10_<5_>Другие/S")}));
  // Index 7 is the eighth record, key 8_: the vector shows the final caption too, not the one it
  // was first planned with.
  EXPECT_EQ(records[7].doc_note, QStringLiteral("Инструктивные Письма"));
  EXPECT_TRUE(plan_special_folders(records, kNames, true).empty());
}

TEST(OperativeFolders, OnBoardAnOlderFileHasItsOthersFolderRenamed) {
  std::vector<OperativeRecord> records = {
      folder_rec(1, QStringLiteral("1_"), QStringLiteral("0_"), QStringLiteral("SHIP"), false),
      folder_rec(2, QStringLiteral("2_"), QStringLiteral("0_"), QStringLiteral("ВХОДЯЩАЯ ПОЧТА"),
                 true),
      folder_rec(3, QStringLiteral("3_"), QStringLiteral("0_"), QStringLiteral("ИСХОДЯЩАЯ ПОЧТА"),
                 true),
      folder_rec(4, QStringLiteral("4_"), QStringLiteral("0_"),
                 QStringLiteral("Документы на Контроле"), true),
      folder_rec(5, QStringLiteral("5_"), QStringLiteral("0_"), QStringLiteral("ДОКУМЕНТЫ ОФИСА"),
                 true),
      folder_rec(6, QStringLiteral("6_"), QStringLiteral("5_"), QStringLiteral("Приказы"), true),
      folder_rec(7, QStringLiteral("7_"), QStringLiteral("5_"), QStringLiteral("Распоряжения"),
                 true),
      // A user's folder of the same name is not the system folder.
      folder_rec(8, QStringLiteral("8_"), QStringLiteral("1_"), QStringLiteral("Другие"), false),
      folder_rec(9, QStringLiteral("12_"), QStringLiteral("5_"), QStringLiteral("ДРУГИЕ документы"),
                 true)};
  // Key 12_ sits in record 9, so the test can tell the two apart: the rename must carry 9, while
  // new keys continue from 12. The caption matches by its beginning and without regard to case.
  const FolderPlan plan = plan_special_folders(records, kNames, true);
  ASSERT_EQ(plan.renames.size(), 1u);
  EXPECT_EQ(plan.renames[0], (FolderPlan::Rename{9, QStringLiteral("Инструктивные Письма")}));
  // After the rename no system "Другие" is left, so a new one is appended last, as 14_. The user's
  // folder 8_ does not stand in for it.
  EXPECT_EQ(appended(plan), (QStringList{QStringLiteral("13_<5_>Корректирующие Действия/S"),
                                         QStringLiteral("14_<5_>Другие/S")}));
}

TEST(OperativeFolders, OfficeFoldersAreKeptOnlyOnBoard) {
  std::vector<OperativeRecord> records;
  const FolderPlan office = plan_special_folders(records, kNames, false);
  // Even an empty list gets the three mail and control folders; the vessel's root is not this
  // function's task.
  EXPECT_EQ(office.appends.size(), 3u);
  for (const FolderRecord& f : office.appends)
    EXPECT_FALSE(f.doc_note.startsWith(kNames.name_Office));
}

TEST(OperativeFolders, FirstUseOfAYearTakesTheNeighboursFoldersOrTheRoot) {
  OperativeRecord document;
  document.doc_key = QStringLiteral("9_");
  document.doc_parent = QStringLiteral("2_");
  document.typ_doc = QStringLiteral("D");
  // The padded first row checks that keys, parents and captions are trimmed on the way, and the
  // document checks that only folders are taken over.
  const std::vector<OperativeRecord> neighbour = {
      folder_rec(1, QStringLiteral("1_        "), QStringLiteral("0_        "),
                 QStringLiteral("OLD NAME  "), false),
      folder_rec(2, QStringLiteral("2_"), QStringLiteral("0_"), QStringLiteral("ВХОДЯЩАЯ ПОЧТА"),
                 true),
      document};
  // When there are folders to copy, their keys and captions are kept, so the root stays "OLD NAME"
  // and the vessel name passed in is not used.
  EXPECT_EQ(first_year_folders(neighbour, QStringLiteral("SHIP")),
            (std::vector<FolderRecord>{
                {QStringLiteral("1_"), QStringLiteral("0_"), QStringLiteral("OLD NAME"), QString()},
                {QStringLiteral("2_"), QStringLiteral("0_"), QStringLiteral("ВХОДЯЩАЯ ПОЧТА"),
                 QStringLiteral("S")}}));
  // A neighbour with documents but no folders counts as having nothing to copy, and a root 1_ is
  // made from the trimmed vessel name.
  EXPECT_EQ(first_year_folders({document}, QStringLiteral("SHIP  ")),
            (std::vector<FolderRecord>{
                {QStringLiteral("1_"), QStringLiteral("0_"), QStringLiteral("SHIP"), {}}}));
}

}  // namespace
}  // namespace ism
