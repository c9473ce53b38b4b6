/*
 * Runs the report row buffer through adding, filling, changing, ordering and removing rows, once
 * in memory and once in a table on disk. A row is started by new_pnam, filled by new_plist and
 * later changed by its number, while readers go by position in the current order. A failed write
 * is not returned to the caller but kept in the buffer's status, which the shared fixture checks
 * after each test. The remaining tests cover what belongs to the table alone: its file's life,
 * exclusive use, field limits and naming.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "reports/PrintBuffer.h"
#include "reports/PrintBufferFile.h"
#include "xbase/Table.h"

namespace ism {
namespace {

// Reads through the same interface the reports use, so the list shows the current order and leaves
// removed rows out. Positions start at 0, row numbers at 1.
QStringList column(const ReportSource& rows, const char* name) {
  QStringList out;
  for (qsizetype i = 0; i < rows.size(); ++i) out << rows.row(i).value(QString::fromLatin1(name));
  return out;
}

// Every behaviour of the API holds for both storages.
enum class Storage { Memory, Table };

class PrintBufferTest : public ::testing::TestWithParam<Storage> {
 protected:
  void SetUp() override {
    if (GetParam() == Storage::Memory) {
      buffer_ = std::make_unique<PrintBuffer>();
      return;
    }
    auto made = PrintBuffer::create_table(dir_.filePath(QStringLiteral("P1234567.dbf")));
    ASSERT_TRUE(made) << made.error().message;
    buffer_ = std::make_unique<PrintBuffer>(std::move(*made));
  }
  void TearDown() override {
    // The buffer is null if SetUp failed to create the table. Otherwise the status is checked
    // here, so a write that failed unnoticed still fails the test.
    if (buffer_) {
      EXPECT_TRUE(buffer_->status()) << buffer_->status().error().message;
    }
  }
  // Declared before the buffer, so it is destroyed after it: the table is closed before its
  // directory is deleted.
  QTemporaryDir dir_;
  std::unique_ptr<PrintBuffer> buffer_;
};

TEST_P(PrintBufferTest, PlistFillsTheColumnsInOrder) {
  // An analysis "DIR" row: note, blank, area name, blank, area number, blank, factor number.
  PrintBuffer& buffer = *buffer_;
  buffer.new_pnam(QStringLiteral("DIR"));
  // Values go to fixed columns by their place in the list: the first to text, the third to zag,
  // the fifth to text1 and the seventh to text3.
  buffer.new_plist({QStringLiteral("note"), QString(), QStringLiteral("area"), QString(),
                    QStringLiteral("1 "), QString(), QStringLiteral("3 ")});
  ASSERT_EQ(buffer.size(), 1);
  const ReportRow r = buffer.row(0);
  EXPECT_EQ(r.kind(), QStringLiteral("DIR"));
  EXPECT_EQ(r.value(QStringLiteral("text")), QStringLiteral("note"));
  EXPECT_EQ(r.value(QStringLiteral("zag")), QStringLiteral("area"));
  // Column names are found in any letter case. The value is trimmed because it was passed with a
  // blank at its end.
  EXPECT_EQ(r.value(QStringLiteral("TEXT1")).trimmed(), QStringLiteral("1"));
  EXPECT_EQ(r.value(QStringLiteral("text3")).trimmed(), QStringLiteral("3"));
  EXPECT_EQ(r.value(QStringLiteral("nm")), QStringLiteral("1"));
}

TEST_P(PrintBufferTest, KindsAndLevels) {
  PrintBuffer& buffer = *buffer_;
  for (const char* kind : {"DIR", "ZAG", "LEVEL1", "LEVEL9", "TOTAL", "LEVEL0"})
    buffer.new_pnam(QString::fromLatin1(kind), 20);
  std::vector<int> levels;
  for (qsizetype i = 0; i < buffer.size(); ++i) levels.push_back(buffer.row(i).level());
  // The digit after LEVEL is the level; the other kinds count as 0, and so does LEVEL0, so level
  // alone cannot tell them apart.
  EXPECT_EQ(levels, (std::vector<int>{0, 0, 1, 9, 0, 0}));
  EXPECT_EQ(buffer.row(4).kind(), QStringLiteral("TOTAL"));
}

TEST_P(PrintBufferTest, RemovedRowsDisappearAndNumbersStay) {
  PrintBuffer& buffer = *buffer_;
  buffer.new_pnam(QStringLiteral("ZAG"));
  buffer.new_plist({QStringLiteral("empty section")});
  // Right after new_pnam, nm is the number of the new row, so it is kept here for the later
  // removal.
  const int zag = buffer.nm();
  buffer.new_pnam(QStringLiteral("LEVEL1"));
  buffer.new_plist({QStringLiteral("form")});
  buffer.remove(zag);
  buffer.new_pnam(QStringLiteral("LEVEL1"));
  // Row 1 is gone, yet the next row gets 3 and not 2. Numbers are not used again, so a number kept
  // by a caller cannot come to mean another row.
  EXPECT_EQ(buffer.nm(), 3);
  EXPECT_EQ(column(buffer, "text"), (QStringList{QStringLiteral("form"), QString()}));
  EXPECT_EQ(column(buffer, "nm"), (QStringList{"2", "3"}));

  // A folder's count is appended to its row after its documents were listed.
  buffer.replace(2, QStringLiteral("text"), buffer.value(2, QStringLiteral("text")) + " (2 Docs)");
  // Row number 2 now stands at position 0, because the row before it was removed.
  EXPECT_EQ(buffer.row(0).value(QStringLiteral("text")), QStringLiteral("form (2 Docs)"));
  // An unknown number and a removed one both read as empty text and leave the status clean, which
  // TearDown confirms.
  EXPECT_EQ(buffer.value(99, QStringLiteral("text")), QString());
  EXPECT_EQ(buffer.value(zag, QStringLiteral("text")), QString());

  buffer.zap_print_rp();
  EXPECT_EQ(buffer.size(), 0);
  // Emptying the buffer is the one step here that starts the numbering again.
  EXPECT_EQ(buffer.nm(), 0);
  buffer.new_pnam(QStringLiteral("DIR"));
  EXPECT_EQ(buffer.nm(), 1);
}

TEST_P(PrintBufferTest, OrderByColumnKeepsTiesInAddingOrder) {
  PrintBuffer& buffer = *buffer_;
  // Journal dates as the sort key, and Cyrillic that must sort alphabetically.
  for (const char* key : {"Б", "А", "Б", "А", "Я"}) {
    // Each row's text is its own number, so the text column read back shows the order directly:
    // the keys of rows 2 and 4 come first, then 1 and 3, then 5.
    buffer.new_pnam(QStringLiteral("LEVEL1"));
    buffer.new_plist(
        {QString::number(buffer.nm()), QString(), QString(), QString(), QString::fromUtf8(key)});
  }
  buffer.set_order(QStringLiteral("TEXT1"));
  EXPECT_EQ(column(buffer, "text"), (QStringList{"2", "4", "1", "3", "5"}));
  // A change after ordering is placed anew.
  buffer.replace(5, QStringLiteral("text1"), QStringLiteral("0"));
  // The digit 0 sorts before the Cyrillic letters, so row 5 moves from last to first without a new
  // set_order.
  EXPECT_EQ(column(buffer, "text").front(), QStringLiteral("5"));
  // A memo column orders by its text.
  buffer.replace(1, QStringLiteral("text"), QStringLiteral("9"));
  buffer.set_order(QStringLiteral("text"));
  EXPECT_EQ(column(buffer, "text"), (QStringList{"2", "3", "4", "5", "9"}));
  buffer.set_order(QStringLiteral("nm"));
  // Row 1 now carries the text 9, so ordering by number puts 9 in front.
  EXPECT_EQ(column(buffer, "text"), (QStringList{"9", "2", "3", "4", "5"}));
}

// The lambda gives each storage a readable suffix, so a failure names Memory or Table instead of
// an index. Such names must be unique and may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Storages, PrintBufferTest,
                         ::testing::Values(Storage::Memory, Storage::Table), [](const auto& info) {
                           return info.param == Storage::Memory ? "Memory" : "Table";
                         });

TEST(PrintBufferTableTest, IsARealTableRemovedWithTheBuffer) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("P0000001.dbf"));
  {
    auto made = PrintBuffer::create_table(path);
    ASSERT_TRUE(made) << made.error().message;
    // The buffer is moved out of the result and must keep its table through the move. It ends with
    // this block, before the directory is examined.
    PrintBuffer buffer = std::move(*made);
    EXPECT_EQ(buffer.file_p(), path);
    // A journal of more than a thousand rows keeps its numbers.
    for (int i = 0; i < 1200; ++i) buffer.new_pnam(QStringLiteral("LEVEL2"));
    // Fills the row added last, number 1200, with values that are too long or cannot be stored in
    // the table's character set.
    buffer.new_plist({QStringLiteral("Длинное название элемента ").repeated(20),
                      QStringLiteral("12"), QStringLiteral("Раздел"), QString(),
                      QStringLiteral("2024.05.17 Письмо капитану о проверке"),
                      QStringLiteral("✓")});
    buffer.replace(buffer.nm(), QStringLiteral("nina"), QStringLiteral(" FACTORS \r\nАкт\t1,00"));
    ASSERT_TRUE(buffer.status()) << buffer.status().error().message;
    EXPECT_EQ(buffer.size(), 1200);
    ASSERT_TRUE(buffer.status()) << buffer.status().error().message;
    const ReportRow last = buffer.row(1199);
    EXPECT_EQ(last.value(QStringLiteral("nm")), QStringLiteral("1200"));
    EXPECT_EQ(last.value(QStringLiteral("num_pg")), QStringLiteral("12"));
    // The phrase has 26 characters and is repeated 20 times, so all 520 must come back.
    EXPECT_EQ(last.value(QStringLiteral("text")).size(), 26 * 20);  // memo: uncut
    // A plain character column is cut instead: 35 characters remain of the text.
    EXPECT_EQ(last.value(QStringLiteral("text1")),
              QStringLiteral("2024.05.17 Письмо капитану о провер"));
    EXPECT_EQ(last.value(QStringLiteral("text2")), QStringLiteral("?"));
    EXPECT_TRUE(last.value(QStringLiteral("nina")).contains(QStringLiteral("Акт\t1,00")));

    // Nobody else opens the buffer while it lives.
    auto other = xbase::Table::open(path.toStdString(), {});
    // The second open asks for nothing special and still must fail, as long as the buffer is
    // alive.
    EXPECT_FALSE(other) << "the buffer holds its table exclusively";
  }
  // No file at all may remain, which includes the memo file that belongs to the table.
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(PrintBufferTableTest, WrongWritesAreKeptInStatus) {
  QTemporaryDir dir;
  auto made = PrintBuffer::create_table(dir.filePath(QStringLiteral("P0000002.dbf")));
  ASSERT_TRUE(made);
  PrintBuffer& buffer = *made;
  buffer.new_pnam(QStringLiteral("DIR"));
  buffer.replace(1, QStringLiteral("no_such"), QStringLiteral("x"));
  // A good write after a bad one is still carried out, but it does not clear the error: the status
  // keeps reporting the unknown column.
  buffer.replace(1, QStringLiteral("text"), QStringLiteral("kept"));
  ASSERT_FALSE(buffer.status());
  EXPECT_EQ(buffer.status().error().kind, xbase::ErrorKind::NotFound);
  EXPECT_EQ(buffer.row(0).value(QStringLiteral("text")), QStringLiteral("kept"));
  // The second value belongs to the page number column, where words do not fit. Emptying the
  // buffer afterwards clears the status.
  buffer.new_plist({QString(), QStringLiteral("not a page")});
  buffer.zap_print_rp();
  EXPECT_TRUE(buffer.status());

  // The buffer still holds its file, and creating a table under the same name is refused rather
  // than overwriting it.
  EXPECT_EQ(PrintBuffer::create_table(buffer.file_p()).error().kind, xbase::ErrorKind::Exists);
}

TEST(PrintBufferTableTest, PrintBasNamesItsTablesInTheTemporaryDirectory) {
  QTemporaryDir dir;
  Globals g;
  g.dir_tmp = dir.path();
  const FixedClock clock(QDateTime(QDate(2024, 5, 17), QTime(10, 30, 15, 120)));
  auto first = print_bas(g, clock);
  // The first buffer is still alive, so its name is taken and the second must get another.
  auto second = print_bas(g, clock);  // the same hundredth of a second
  ASSERT_TRUE(first && second);
  // The name is the time of day in hundredths of a second: 10:30:15 is 37815 seconds, and 120
  // milliseconds add 12. The second table takes the next number, 13.
  EXPECT_EQ(QFileInfo(first->file_p()).fileName(), QStringLiteral("P3781512.dbf"));
  EXPECT_EQ(QFileInfo(second->file_p()).fileName(), QStringLiteral("P3781513.dbf"));
  EXPECT_TRUE(QFileInfo::exists(first->file_p()));
}

}  // namespace
}  // namespace ism
