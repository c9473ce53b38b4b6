/*
 * Checks the row buffer that reports read from. new_pnam adds a row of a given kind, new_plist
 * then fills that row's columns by position, and row numbers stay fixed while removal and sorting
 * change the positions.
 */
#include <gtest/gtest.h>

#include "platform/PrintBuffer.h"

namespace ism {
namespace {

// Reads one column in the buffer's current order, so a single comparison checks both content and
// order.
QStringList column(const ReportSource& rows, const char* name) {
  QStringList out;
  for (qsizetype i = 0; i < rows.size(); ++i) out << rows.row(i).value(QString::fromLatin1(name));
  return out;
}

TEST(PrintBufferTest, PlistFillsTheColumnsInOrder) {
  // An analysis "DIR" row: note, blank, area name, blank, area number, blank, factor number.
  PrintBuffer buffer;
  buffer.new_pnam(QStringLiteral("DIR"));
  // Values go by position, with empty ones holding a place: the first lands in text, the third in
  // zag, the fifth in text1 and the seventh in text3. Column names are matched without regard to
  // case.
  buffer.new_plist({QStringLiteral("note"), QString(), QStringLiteral("area"), QString(),
                    QStringLiteral("1 "), QString(), QStringLiteral("3 ")});
  ASSERT_EQ(buffer.size(), 1);
  const ReportRow r = buffer.row(0);
  EXPECT_EQ(r.kind(), QStringLiteral("DIR"));
  EXPECT_EQ(r.value(QStringLiteral("text")), QStringLiteral("note"));
  EXPECT_EQ(r.value(QStringLiteral("zag")), QStringLiteral("area"));
  EXPECT_EQ(r.value(QStringLiteral("TEXT1")), QStringLiteral("1 "));
  EXPECT_EQ(r.value(QStringLiteral("text3")), QStringLiteral("3 "));
  EXPECT_EQ(r.value(QStringLiteral("nm")), QStringLiteral("1"));
}

TEST(PrintBufferTest, KindsAndLevels) {
  PrintBuffer buffer;
  for (const char* kind : {"DIR", "ZAG", "LEVEL1", "LEVEL9", "TOTAL", "LEVEL0"})
    buffer.new_pnam(QString::fromLatin1(kind), 20);
  std::vector<int> levels;
  for (qsizetype i = 0; i < buffer.size(); ++i) levels.push_back(buffer.row(i).level());
  // Only LEVEL kinds carry a level, taken from their digit: LEVEL9 gives 9, while DIR, ZAG and
  // TOTAL give 0.
  EXPECT_EQ(levels, (std::vector<int>{0, 0, 1, 9, 0, 0}));
  EXPECT_EQ(buffer.row(4).kind(), QStringLiteral("TOTAL"));
}

TEST(PrintBufferTest, RemovedRowsDisappearAndNumbersStay) {
  PrintBuffer buffer;
  buffer.new_pnam(QStringLiteral("ZAG"));
  buffer.new_plist({QStringLiteral("empty section")});
  // nm() is the number of the row just added, so it must be read before the next new_pnam.
  const int zag = buffer.nm();
  buffer.new_pnam(QStringLiteral("LEVEL1"));
  buffer.new_plist({QStringLiteral("form")});
  buffer.remove(zag);
  buffer.new_pnam(QStringLiteral("LEVEL1"));
  // Removing row 1 does not free its number: the third row added is 3 although only two remain.
  EXPECT_EQ(buffer.nm(), 3);
  EXPECT_EQ(column(buffer, "text"), (QStringList{QStringLiteral("form"), QString()}));

  // A folder's count is appended to its row after its documents were listed.
  buffer.replace(2, QStringLiteral("text"), buffer.value(2, QStringLiteral("text")) + " (2 Docs)");
  // replace takes the row number, 2, while row() takes the position, 0 now that the first row is
  // gone.
  EXPECT_EQ(buffer.row(0).value(QStringLiteral("text")), QStringLiteral("form (2 Docs)"));
  EXPECT_EQ(buffer.value(99, QStringLiteral("text")), QString());

  buffer.zap_print_rp();
  EXPECT_EQ(buffer.size(), 0);
  EXPECT_EQ(buffer.nm(), 0);
}

TEST(PrintBufferTest, OrderByColumnKeepsTiesInAddingOrder) {
  PrintBuffer buffer;
  for (const char* key : {"B", "A", "B", "A"}) {
    buffer.new_pnam(QStringLiteral("LEVEL1"));
    // nm() already counts the new row, giving b1, a2, b3 and a4. The key is the fifth value and so
    // lands in TEXT1.
    buffer.new_plist({QString::fromLatin1(key).toLower() + QString::number(buffer.nm()), QString(),
                      QString(), QString(), QString::fromLatin1(key)});
  }
  buffer.set_order(QStringLiteral("TEXT1"));
  EXPECT_EQ(column(buffer, "text"), (QStringList{"a2", "a4", "b1", "b3"}));
  // Sorting by number brings back the adding order.
  buffer.set_order(QStringLiteral("nm"));
  EXPECT_EQ(column(buffer, "text"), (QStringList{"b1", "a2", "b3", "a4"}));
}

}  // namespace
}  // namespace ism
