/*
 * Writes chart records to a PDF through the report writer and the Qt chart painter, then reads the
 * text of the pages back to see what was drawn. Each test fills a memory buffer with records and
 * hands it to the writer, which asks the painter for the charts. A last test checks the painter's
 * axis labels directly, without a PDF.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "ReportPdfText.h"
#include "reports/PrintBuffer.h"
#include "reports/ReportWriter.h"
#include "reports/ui/ChartPainterQt.h"

namespace ism {
namespace {

// A chart record as the analysis writes it: the chart's data in `nina`, the factor's texts.
void add_chart(PrintBuffer& buffer, const QString& data, const QString& area_name,
               const QString& area, const QString& factor, const QString& note) {
  // The new row's number is what nm returns until the next row is added, so all the replaces below
  // go to this one record.
  buffer.new_pnam(QStringLiteral("DIR"));
  buffer.replace(buffer.nm(), QStringLiteral("nina"), data);
  buffer.replace(buffer.nm(), QStringLiteral("text"), note);
  buffer.replace(buffer.nm(), QStringLiteral("zag"), area_name);
  buffer.replace(buffer.nm(), QStringLiteral("text1"), area);
  buffer.replace(buffer.nm(), QStringLiteral("text3"), factor);
}

class ChartPageTest : public ::testing::Test {
 protected:
  // The painter is given to the writer before any PDF is written, so the tests share one setup.
  ChartPageTest() { writer_.set_chart_painter(qt_chart_painter()); }
  QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  QTemporaryDir dir_;
  ReportWriter writer_;
};

TEST_F(ChartPageTest, ChecklistChartShowsLabelsValuesAndLegend) {
  PrintBuffer buffer;
  add_chart(buffer, QStringLiteral(" FACTORS \r\nЖурнал \t2,50\t2,50\r\nАкт\t7,50\t3,75"),
            QStringLiteral("Политика безопасности"), QStringLiteral("1 "), QStringLiteral("2 "),
            QStringLiteral("Цели политики пересматриваются"));
  buffer.new_pnam(QStringLiteral("DIR"));  // a factor without documents: no chart, no page
  add_chart(buffer, QStringLiteral(" FACTORS \r\nСудовой\t1,00\t0,25"),
            QStringLiteral("Ответственность"), QStringLiteral("2 "), QStringLiteral("1 "),
            QString());

  ReportProperties props;
  props.company = QStringLiteral("ООО «Пароходство»");
  ASSERT_TRUE(writer_.write_pdf(QStringLiteral("ANALYSG"), buffer, props, path("charts.pdf")));
  // Three records give two pages: the middle one has no chart data and takes no page, so the third
  // record is on page 2.
  ASSERT_EQ(test::pdf_pages(path("charts.pdf")), 2);
  const QString first = test::pdf_text(path("charts.pdf"), 1, 1);
  // The heading joins the area 1, the factor 2 and the area's name, without the blanks stored
  // after the numbers. The legend words are not in the chart data, so they are supplied while
  // drawing.
  for (const char* piece : {"Фактор 1.2. Политика безопасности", "Цели политики пересматриваются",
                            "Журнал", "Акт", "План", "Факт", "7,5", "3,75", "ООО «Пароходство»"})
    EXPECT_TRUE(first.contains(QString::fromUtf8(piece))) << piece << "\n" << qPrintable(first);
  EXPECT_TRUE(test::pdf_text(path("charts.pdf"), 2, 2).contains(QStringLiteral("Судовой")));
}

TEST_F(ChartPageTest, ManyCategoriesStayReadableAndDistinct) {
  QString data = QStringLiteral(" FACTORS ");
  // Twelve rows share one label but differ in value: the last one has 12,00 and 11,50.
  for (int i = 1; i <= 12; ++i)
    data += QStringLiteral("\r\nЖурнал\t%1,00\t%2,50").arg(i).arg(i - 1);
  PrintBuffer buffer;
  add_chart(buffer, data, QStringLiteral("Область"), QStringLiteral("3 "), QStringLiteral("4 "),
            QString());
  ASSERT_TRUE(writer_.write_pdf(QStringLiteral("ANALYSG"), buffer, {}, path("many.pdf")));
  const QString text = test::pdf_text(path("many.pdf"));
  // Equal labels would fold into one bar group; each is kept and numbered.
  EXPECT_TRUE(text.contains(QStringLiteral("Журнал (12)"))) << qPrintable(text);
  // The second value of the twelfth row, so the last group has been drawn with its own number and
  // not merged into an earlier one.
  EXPECT_TRUE(text.contains(QStringLiteral("11,5")));
}

TEST(ChartPainterQtTest, AxisLabelsAreUniqueAndShort) {
  const QStringList labels =
      ChartPainterQt::axis_labels({QStringLiteral("Акт"), QStringLiteral("Акт"), QString(),
                                   QStringLiteral("Очень длинное название шаблона документа")},
                                  12);
  // A repeated label gets its count, an empty one becomes its position, 3, and a long one is cut
  // to 11 characters and an ellipsis, which makes the limit of 12.
  EXPECT_EQ(labels, (QStringList{QStringLiteral("Акт"), QStringLiteral("Акт (2)"),
                                 QStringLiteral("3"), QStringLiteral("Очень длинн…")}));
}

}  // namespace
}  // namespace ism
