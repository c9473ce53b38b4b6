/*
 * Drives the print control through its buttons and through do_rep, and checks what it would show
 * without opening a dialog. A subclass records each call that reaches present(), while a scripted
 * prompter collects the messages. The last test leaves the control out and sends a composed
 * document to a real QPrinter that writes a PDF.
 */
#include <gtest/gtest.h>

#include <QPrinter>
#include <QTemporaryDir>
#include <QToolButton>

#include "ReportPdfText.h"
#include "platform/ScriptedPrompter.h"
#include "reports/ui/PrintCom.h"
#include "reports/ui/ReportPreview.h"

namespace ism {
namespace {

// A page control that records what it would show instead of opening the dialogs.
class RecordingPrintCom : public PrintComPg {
 public:
  struct Shown {
    QString title;
    int pages, from, to;
    bool preview;
  };
  std::vector<Shown> shown;

 protected:
  // Returns true as if the dialog had been shown and accepted, so the caller takes its success
  // path.
  bool present(const ReportWriter&, const ReportDocument& doc, int from, int to,
               bool preview) override {
    shown.push_back({doc.title, static_cast<int>(doc.pages.size()), from, to, preview});
    return true;
  }
};

// The 150 rows are there to fill at least three pages; the range 2 to 3 used below needs them.
MemoryReportSource many_factors() {
  MemoryReportSource rows;
  for (int i = 1; i <= 150; ++i)
    rows.add(ReportRow{{QStringLiteral("kod_typ"), QStringLiteral("1 ")},
                       {QStringLiteral("name_ism"), QString::number(i)},
                       {QStringLiteral("note_ism"), QStringLiteral("Фактор %1").arg(i)}});
  return rows;
}

TEST(PrintComTest, ButtonsPreviewAndPrintTheNamedReportOverItsRows) {
  // Declared before the control, which is given its address, so the rows outlive it.
  const MemoryReportSource rows = many_factors();
  RecordingPrintCom control;
  control.filrep = QStringLiteral("ISMREM");
  control.set_source(&rows);
  QStringList prepared;
  control.prepare = [&](const QString& what_do) {
    prepared << what_do;
    return true;
  };

  control.comPreview->click();
  // Set only after the preview click: the first record must still have from == 0, the second the
  // range 2 to 3.
  control.set_all_pages(false);
  control.set_range(2, 3);
  control.ComPrint->click();

  EXPECT_EQ(prepared, (QStringList{QStringLiteral("VIEW"), QStringLiteral("PRINT")}));
  ASSERT_EQ(control.shown.size(), 2u);
  EXPECT_EQ(control.shown[0].title, QStringLiteral("Факторы Ключевых Областей"));
  EXPECT_TRUE(control.shown[0].preview);
  EXPECT_EQ(control.shown[0].from, 0);
  EXPECT_GE(control.shown[0].pages, 3);
  EXPECT_FALSE(control.shown[1].preview);
  EXPECT_EQ(control.shown[1].from, 2);
  EXPECT_EQ(control.shown[1].to, 3);
}

TEST(PrintComTest, RefusedPreparationOrUnknownReportShowsNothing) {
  ScriptedPrompter prompter;
  RecordingPrintCom control;
  control.set_prompter(&prompter);
  control.filrep = QStringLiteral("ISMREM");
  control.prepare = [](const QString&) { return false; };
  EXPECT_FALSE(control.do_rep(QStringLiteral("VIEW")));
  // The refusing callback is removed, so the second failure can only come from the report name.
  // The single expected dialog also shows that a refused preparation gives no message.
  control.prepare = nullptr;
  control.filrep = QStringLiteral("NOSUCH");
  EXPECT_FALSE(control.do_rep(QStringLiteral("VIEW")));
  EXPECT_TRUE(control.shown.empty());
  EXPECT_EQ(prompter.dialogs(), QStringList{QStringLiteral("Отчет NOSUCH не найден")});
}

TEST(PrintComTest, PrinterGetsFullA4PagesInTheReportsOrientation) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("printer.pdf"));
  const ReportWriter writer = program_report_writer();
  MemoryReportSource rows;
  ReportRow chart{{QStringLiteral("id"), QStringLiteral("DIR")},
                  {QStringLiteral("nina"), QStringLiteral(" FACTORS \r\n11\t2,50\r\n12\t0,75")},
                  {QStringLiteral("text1"), QStringLiteral("1")}};
  rows.add(chart);
  auto doc = writer.compose(QStringLiteral("TOT_ANG"), rows, {});
  ASSERT_TRUE(doc);

  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
  ASSERT_TRUE(print_on(printer, writer, *doc));

  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {path});
  info.waitForFinished();
  // pdfinfo gives the width first, so 842 x 595 points is A4 in landscape.
  EXPECT_TRUE(
      QString::fromUtf8(info.readAllStandardOutput()).contains(QStringLiteral("842 x 595")));
  const QString text = test::pdf_text(path);
  EXPECT_TRUE(text.contains(QStringLiteral("Область 1"))) << qPrintable(text);
  EXPECT_TRUE(text.contains(QStringLiteral("0,75")));
}

}  // namespace
}  // namespace ism
