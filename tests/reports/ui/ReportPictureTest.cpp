/*
 * Checks how a picture ends up in a report PDF, once from a JPG file and once from the first page
 * of another PDF rendered to a QImage. Each test writes into its own temporary directory, then
 * inspects the finished file with poppler's command-line tools, which must be installed for the
 * checks to pass.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "ReportPdfText.h"
#include "reports/ui/ReportPageImage.h"
#include "reports/ui/ReportPreview.h"

namespace ism {
namespace {

// The output is trimmed so that the final newline adds no empty line: two headings and one image
// give 3 - 2 = 1. If the tool prints nothing, the split still yields one empty piece and the
// result is -1, which no test expects.
int pdf_image_count(const QString& path) {
  QProcess p;
  p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
  p.waitForFinished(30000);
  // Two heading lines, then one line per image.
  return static_cast<int>(
             QString::fromUtf8(p.readAllStandardOutput()).trimmed().split('\n').size()) -
         2;
}

TEST(ReportPictureTest, PictureFileIsPlacedUnderTheHeadings) {
  QTemporaryDir dir;
  QImage picture(600, 300, QImage::Format_RGB32);
  picture.fill(QColor(200, 30, 30));
  const QString file = dir.filePath(QStringLiteral("I1234567.JPG"));
  ASSERT_TRUE(picture.save(file, "JPG"));

  ReportProperties props;
  props.company = QStringLiteral("ООО «Пароходство»");
  props.print_zag = QStringLiteral("ООО «Пароходство» [ КАПИТАН ИВАНОВ ] ");
  props.print_note = QStringLiteral("Схема эвакуации");
  props.print_file = file;
  props.print_ext = QStringLiteral(".JPG");
  const ReportWriter writer = program_report_writer();
  const QString pdf = dir.filePath(QStringLiteral("image.pdf"));
  ASSERT_TRUE(writer.write_pdf(QStringLiteral("IMAGEHOR"), MemoryReportSource(), props, pdf));
  EXPECT_EQ(test::pdf_pages(pdf), 1);
  EXPECT_EQ(pdf_image_count(pdf), 1);
  const QString text = test::pdf_text(pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("[ КАПИТАН ИВАНОВ ]")));
  EXPECT_TRUE(text.contains(QStringLiteral("Схема эвакуации")));
}

TEST(ReportPictureTest, FirstPageOfAPdfBecomesThePicture) {
  QTemporaryDir dir;
  const ReportWriter writer = program_report_writer();
  MemoryReportSource rows;
  rows.add(ReportRow{{QStringLiteral("kod_typ"), QStringLiteral("1")},
                     {QStringLiteral("note_ism"), QStringLiteral("Фактор")}});
  const QString source = dir.filePath(QStringLiteral("source.pdf"));
  ASSERT_TRUE(writer.write_pdf(QStringLiteral("ISMREM"), rows, {}, source));

  // At 72 dots per inch a pixel is one point, so A4 (210 x 297 mm) comes out at about 595 x 842;
  // the tolerance of 1 absorbs rounding.
  const QImage page = pdf_first_page(source, 72.0);
  ASSERT_FALSE(page.isNull());
  EXPECT_NEAR(page.width(), 595, 1);
  EXPECT_NEAR(page.height(), 842, 1);
  EXPECT_TRUE(pdf_first_page(dir.filePath(QStringLiteral("missing.pdf"))).isNull());

  ReportProperties props;
  // The picture is handed over in memory here; print_file stays unset.
  props.print_image = page;
  props.print_pageno = QStringLiteral("Страница 1 из 1");
  const QString pdf = dir.filePath(QStringLiteral("document.pdf"));
  ASSERT_TRUE(writer.write_pdf(QStringLiteral("DOCUMENT"), rows, props, pdf));
  EXPECT_EQ(pdf_image_count(pdf), 1);
}

}  // namespace
}  // namespace ism
