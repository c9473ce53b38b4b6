/*
 * Writes reports through ReportWriter into temporary PDFs and reads their text back with poppler
 * to check order, page breaks, page ranges and errors. The table layout test stops earlier: it
 * composes a document in memory and looks at the position and font of the placed texts. The last
 * test deals only with how a report name is matched to its layout.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "ReportPdfText.h"
#include "reports/PrintBuffer.h"
#include "reports/ReportLayouts.h"
#include "reports/ReportTableLayout.h"
#include "reports/ReportWriter.h"

namespace ism {
namespace {

// Builds one row of the factor report. The code joins the area and factor numbers and turns their
// padding blanks into underscores: "1 " and "1 " give "1_1_", which the first test looks for in
// the printed text.
ReportRow factor(const QString& kod_typ, const QString& name_typ, const QString& name_ism,
                 const QString& note) {
  QString code = kod_typ + name_ism;
  code.replace(QLatin1Char(' '), QLatin1Char('_'));
  return ReportRow{{QStringLiteral("kod_ism"), code},
                   {QStringLiteral("kod_typ"), kod_typ},
                   {QStringLiteral("name_typ"), name_typ},
                   {QStringLiteral("name_ism"), name_ism},
                   {QStringLiteral("note_ism"), note}};
}

// Each test gets a fresh fixture, so the PDFs of one test are never seen by another, and the
// temporary directory goes away with it.
class ReportWriterTest : public ::testing::Test {
 protected:
  QString pdf(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  // The print time is fixed rather than taken from the clock, so the heading can be compared with
  // the literal 05.03.2024.
  ReportProperties props() const {
    ReportProperties p;
    p.company = QStringLiteral("ООО «Северное пароходство»");
    p.printed_at = QDateTime(QDate(2024, 3, 5), QTime(9, 30));
    return p;
  }
  QTemporaryDir dir_;
  ReportWriter writer_;
};

TEST_F(ReportWriterTest, IsmremPrintsAreasAndFactorsInRowOrder) {
  MemoryReportSource rows;
  rows.add(factor(QStringLiteral("1 "), QStringLiteral("Политика безопасности"),
                  QStringLiteral("1 "), QStringLiteral("Политика доведена до экипажа")));
  rows.add(factor(QStringLiteral("1 "), QStringLiteral("Политика безопасности"),
                  QStringLiteral("2 "), QStringLiteral("Цели политики пересматриваются")));
  rows.add(factor(QStringLiteral("2 "), QStringLiteral("Ответственность компании"),
                  QStringLiteral("1 "), QStringLiteral("Назначено лицо на берегу")));

  ASSERT_TRUE(writer_.write_pdf(QStringLiteral("ISMREM"), rows, props(), pdf("ismrem.pdf")));
  // simplified() turns line breaks and runs of blanks into single spaces, so a phrase that was
  // wrapped in its table cell is still found as one piece.
  const QString text = test::pdf_text(pdf("ismrem.pdf")).simplified();
  const QStringList expected{QStringLiteral("ООО «Северное пароходство»"),
                             QStringLiteral("05.03.2024"),
                             QStringLiteral("Факторы Ключевых Областей"),
                             QStringLiteral("Описание фактора"),
                             QStringLiteral("Область 1. Политика безопасности"),
                             QStringLiteral("1_1_"),
                             QStringLiteral("Политика доведена до экипажа"),
                             QStringLiteral("Цели политики пересматриваются"),
                             QStringLiteral("Область 2. Ответственность компании"),
                             QStringLiteral("Назначено лицо на берегу"),
                             QStringLiteral("Страница 1 из 1")};
  // Each search starts where the previous piece ended, so a piece that is printed but stands too
  // early counts as missing. The loop has to stop at the first failure, because -1 would give a
  // wrong starting point for the next search.
  qsizetype at = 0;
  for (const QString& piece : expected) {
    const qsizetype found = text.indexOf(piece, at);
    ASSERT_GE(found, 0) << qPrintable(piece) << " missing or out of order in: " << qPrintable(text);
    at = found + piece.size();
  }
}

TEST_F(ReportWriterTest, LongTableRepeatsItsHeaderAndLosesNoText) {
  MemoryReportSource rows;
  // Rows 1 to 29 fall into area 1, 30 to 59 into area 2, 60 to 89 into area 3, and row 90 alone
  // into area 4. The factor number runs from 1 to 30 and starts again with each area: row 29 gets
  // 30, row 30 gets 1. The field width of 2 pads single digits with a blank on the left.
  for (int i = 1; i <= 90; ++i)
    rows.add(factor(QStringLiteral("%1").arg(1 + i / 30, 2), QStringLiteral("Область"),
                    QStringLiteral("%1").arg(i % 30 + 1, 2),
                    QStringLiteral("Фактор номер %1 с описанием").arg(i)));
  // A description longer than a whole page must go on over the page break.
  QString long_note;
  for (int i = 1; i <= 120; ++i) long_note += QStringLiteral("строка%1 ").arg(i);
  // A marker as the very last word: finding it shows that the end of the note was printed too.
  long_note += QStringLiteral("КОНЕЦОПИСАНИЯ");
  rows.add(
      factor(QStringLiteral("9 "), QStringLiteral("Длинная"), QStringLiteral("1 "), long_note));

  ASSERT_TRUE(writer_.write_pdf(QStringLiteral("ISMREM"), rows, props(), pdf("long.pdf")));
  const int pages = test::pdf_pages(pdf("long.pdf"));
  // At least three pages, so the loop also sees a page that is neither the first nor the last.
  ASSERT_GE(pages, 3);
  for (int p = 1; p <= pages; ++p) {
    const QString text = test::pdf_text(pdf("long.pdf"), p, p);
    EXPECT_TRUE(text.contains(QStringLiteral("Описание фактора"))) << "page " << p;
    EXPECT_TRUE(text.contains(QStringLiteral("Страница %1 из %2").arg(p).arg(pages))) << p;
  }
  const QString all = test::pdf_text(pdf("long.pdf"));
  EXPECT_TRUE(all.contains(QStringLiteral("Фактор номер 90 с описанием")));
  EXPECT_TRUE(all.contains(QStringLiteral("КОНЕЦОПИСАНИЯ")));
}

TEST_F(ReportWriterTest, PageRangePrintsOnlyThosePages) {
  MemoryReportSource rows;
  for (int i = 1; i <= 120; ++i)
    rows.add(factor(QStringLiteral("1 "), QStringLiteral("Область"), QStringLiteral("%1").arg(i),
                    QStringLiteral("Фактор %1").arg(i)));
  ReportProperties p = props();
  // Printing one page out of several keeps its number in the whole report: the file has a single
  // page, but its footer still says page 2.
  p.page_from = 2;
  p.page_to = 2;
  ASSERT_TRUE(writer_.write_pdf(QStringLiteral("ISMREM"), rows, p, pdf("range.pdf")));
  EXPECT_EQ(test::pdf_pages(pdf("range.pdf")), 1);
  EXPECT_TRUE(test::pdf_text(pdf("range.pdf")).contains(QStringLiteral("Страница 2 из")));

  // The range lies wholly past the end of the report, which is an error and not an empty PDF.
  p.page_from = 50;
  p.page_to = 60;
  EXPECT_FALSE(writer_.write_pdf(QStringLiteral("ISMREM"), rows, p, pdf("none.pdf")));
}

TEST_F(ReportWriterTest, UnknownLayoutAndUnwritableFileAreErrors) {
  MemoryReportSource rows;
  auto unknown = writer_.compose(QStringLiteral("NOSUCH"), rows, props());
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().kind, xbase::ErrorKind::NotFound);
  // The name is in lower case with a trailing blank and still finds its layout, since the error is
  // Io and not NotFound; what fails is the missing directory.
  auto status = writer_.write_pdf(QStringLiteral("ismrem "), rows, props(),
                                  dir_.filePath(QStringLiteral("no/such/dir/x.pdf")));
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().kind, xbase::ErrorKind::Io);
}

}  // namespace
}  // namespace ism

namespace ism {
namespace {

TEST(ReportTableLayoutTest, KindsBecomeHeadingsIndentedRowsAndTotals) {
  ReportLayouts layouts;
  layouts.add(QStringLiteral("LIST"),
              std::make_shared<ReportTableLayout>(
                  QStringLiteral("Список"), QPageLayout::Portrait,
                  std::vector<ReportTableColumn>{
                      {QStringLiteral("Наименование"), QStringLiteral("text"), 70},
                      {QStringLiteral("Периодичность"), QStringLiteral("text1"), 30}}));
  // Each new_pnam names the kind of the row that the following new_plist fills, so the calls must
  // stay in pairs. The first value of a row is its text and the fifth goes to the text1 column;
  // the empty ones between only hold the places.
  PrintBuffer buffer;
  buffer.new_pnam(QStringLiteral("DIR"));
  buffer.new_plist({QStringLiteral("SMS Documents")});
  buffer.new_pnam(QStringLiteral("LEVEL1"));
  buffer.new_plist({QStringLiteral("Руководство"), {}, {}, {}, QStringLiteral("Ежегодно")});
  buffer.new_pnam(QStringLiteral("LEVEL3"));
  buffer.new_plist({QStringLiteral("Журнал"), {}, {}, {}, QStringLiteral("Ежемесячно")});
  buffer.new_pnam(QStringLiteral("TOTAL"));
  buffer.new_plist({QStringLiteral("Итого 2")});
  const ReportWriter writer(layouts, nullptr);
  auto doc = writer.compose(QStringLiteral("list"), buffer, {});
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->pages.size(), 1u);

  // The positions start at 0, so if neither text were found the difference would be 0 and the
  // check for 8 would fail, as it should.
  double x_level1 = 0, x_level3 = 0;
  bool heading_spans = false, total_bold = false;
  for (const ReportItem& item : doc->pages[0].items) {
    // A page holds items of several kinds; only the texts matter here.
    const auto* t = std::get_if<ReportText>(&item);
    if (!t) continue;
    if (t->text == QLatin1String("SMS Documents"))
      heading_spans = t->rect.width() > 150 && t->font.bold;
    if (t->text == QStringLiteral("Руководство")) x_level1 = t->rect.x();
    if (t->text == QStringLiteral("Журнал")) x_level3 = t->rect.x();
    if (t->text == QStringLiteral("Итого 2")) total_bold = t->font.bold;
  }
  EXPECT_TRUE(heading_spans);
  // LEVEL3 must start 8 units to the right of LEVEL1.
  EXPECT_NEAR(x_level3 - x_level1, 8.0, 0.01);
  EXPECT_TRUE(total_bold);
  EXPECT_TRUE(doc->page_text(0).contains(QStringLiteral("Ежемесячно")));
}

}  // namespace
}  // namespace ism

namespace ism {
namespace {

// The user action journal and the mail centre's package journal have names that differ only in
// case; each keeps its own layout, and a name typed in another case still finds a unique one.
TEST(ReportLayoutNames, NamesThatDifferOnlyInCaseKeepTheirOwnLayouts) {
  // An exact match wins, which keeps the two journals apart. "journal" matches neither exactly and
  // both when case is ignored, so find() returns null instead of picking one.
  const ReportLayouts& layouts = ReportLayouts::program();
  const ReportLayout* user_journal = layouts.find(QStringLiteral("Journal"));
  const ReportLayout* mail_journal = layouts.find(QStringLiteral("JOURNAL"));
  ASSERT_NE(user_journal, nullptr);
  ASSERT_NE(mail_journal, nullptr);
  EXPECT_NE(user_journal, mail_journal);
  EXPECT_EQ(layouts.find(QStringLiteral("journal")), nullptr);  // ambiguous
  EXPECT_EQ(layouts.find(QStringLiteral(" ismrem ")), layouts.find(QStringLiteral("ISMREM")));
  // Needed beside the comparison above, which would also hold if both lookups returned null.
  EXPECT_NE(layouts.find(QStringLiteral("ISMREM")), nullptr);
}

}  // namespace
}  // namespace ism
