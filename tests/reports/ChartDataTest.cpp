/*
 * Parses tab-separated chart text into a corner heading, categories and series of numbers, and
 * checks the result cell by cell. The parser has to decide whether series run down the columns or
 * along the rows, so both layouts and the doubtful one-row case are covered. Later tests cover bad
 * cells, empty input and writing the data back as text.
 */
#include <gtest/gtest.h>

#include "reports/ChartData.h"

namespace ism {
namespace {

TEST(ChartDataTest, SeriesInColumnsForChecklistData) {
  // Fact per checklist: a " FACTORS " heading line, then label, plan and fact per template.
  const ChartData c =
      ChartData::parse(QStringLiteral(" FACTORS \r\nЖурнал \t2,50\t2,50\r\nАкт\t7,50\t3,75\r\n"));
  // Blanks around the heading and labels are dropped, and the line break at the end adds no third
  // category.
  EXPECT_EQ(c.corner, QStringLiteral("FACTORS"));
  EXPECT_EQ(c.categories, (QStringList{QStringLiteral("Журнал"), QStringLiteral("Акт")}));
  ASSERT_EQ(c.series.size(), 2u);
  EXPECT_EQ(c.series[0].values, (std::vector<double>{2.5, 7.5}));
  EXPECT_EQ(c.series[1].values, (std::vector<double>{2.5, 3.75}));
  EXPECT_DOUBLE_EQ(c.max_value(), 7.5);
}

TEST(ChartDataTest, SeriesInRowsForPlanData) {
  // Plan: template names across the first line, their importance on the second.
  const ChartData c = ChartData::parse(QStringLiteral(" \tЖурнал\tАкт осмотра\r\n \t2\t6"));
  EXPECT_EQ(c.categories, (QStringList{QStringLiteral("Журнал"), QStringLiteral("Акт осмотра")}));
  // The second line has no label, so its numbers form one series over the names above.
  ASSERT_EQ(c.series.size(), 1u);
  EXPECT_EQ(c.series[0].values, (std::vector<double>{2, 6}));
}

TEST(ChartDataTest, OneRowUnderOneHeadingIsStillByColumns) {
  const ChartData c = ChartData::parse(QStringLiteral(" FACTORS \r\n11\t-0,50"));
  // The first line holds a heading alone, so 11 is a label and not a value.
  EXPECT_EQ(c.categories, QStringList{QStringLiteral("11")});
  ASSERT_EQ(c.series.size(), 1u);
  EXPECT_DOUBLE_EQ(c.series[0].values[0], -0.5);
  EXPECT_DOUBLE_EQ(c.min_value(), -0.5);
}

TEST(ChartDataTest, BadAndMissingCellsCountZero) {
  const ChartData c = ChartData::parse(QStringLiteral(" FACTORS \nA\tx\t1,5\nB"));
  ASSERT_EQ(c.series.size(), 2u);
  // A has an unreadable first cell and B has no cells at all; each gap becomes 0, so both series
  // keep one value per category.
  EXPECT_EQ(c.series[0].values, (std::vector<double>{0, 0}));
  EXPECT_EQ(c.series[1].values, (std::vector<double>{1.5, 0}));
  EXPECT_TRUE(ChartData::parse(QString()).empty());
  EXPECT_TRUE(ChartData::parse(QStringLiteral(" FACTORS \r\n")).empty());
}

TEST(ChartDataTest, NumbersRoundTripWithDecimalComma) {
  EXPECT_EQ(ChartData::format_number(3.756, 2), QStringLiteral("3,76"));
  EXPECT_EQ(ChartData::format_number(-6, 2), QStringLiteral("-6,00"));
  bool ok = true;
  ChartData::parse_number(QStringLiteral("abc"), &ok);
  EXPECT_FALSE(ok);
  const ChartData c = ChartData::parse(QStringLiteral(" FACTORS \r\nA\t1,25\t2"));
  // Written back, the heading loses its blanks, one tab stands for each unnamed series, and 2
  // becomes 2,00.
  EXPECT_EQ(c.to_text(), QStringLiteral("FACTORS\t\t\r\nA\t1,25\t2,00"));
}

}  // namespace
}  // namespace ism
