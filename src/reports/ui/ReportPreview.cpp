/*
 * Sends a composed report to a printer, through the preview dialog or after the print dialog. Both
 * ways end in print_on, which prepares the printer and lets the writer paint the page range. The
 * dialogs run modally, so the writer and document passed by reference need to live only until the
 * call returns.
 */
#include "reports/ui/ReportPreview.h"

#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "reports/ui/ChartPainterQt.h"

namespace ism {

ReportWriter program_report_writer() {
  return ReportWriter(ReportLayouts::program(), qt_chart_painter());
}

xbase::Status print_on(QPrinter& printer, const ReportWriter& writer, const ReportDocument& doc,
                       int from, int to) {
  // Set on every call and before the painter begins, so paper or orientation changed in a dialog
  // gives way to A4 and the document's own orientation.
  printer.setFullPage(true);
  printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), doc.orientation,
                                    QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
  if (!doc.title.isEmpty()) printer.setDocName(doc.title);
  QPainter painter;
  if (!painter.begin(&printer))
    return xbase::make_error(xbase::ErrorKind::Io, "the printer cannot be opened");
  xbase::Status status = writer.paint(painter, printer, doc, from, to);
  painter.end();
  return status;
}

void preview_report(const ReportWriter& writer, const ReportDocument& doc, int from, int to,
                    QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageOrientation(doc.orientation);
  // On the heap and watched: the window that owns the dialog may be released while the dialog
  // is open (the end of a non-interactive start), and then takes the dialog with it.
  QPointer<QPrintPreviewDialog> dialog = new QPrintPreviewDialog(&printer, parent);
  dialog->setWindowTitle(doc.title);
  // Runs again each time the dialog needs the pages; capturing by reference works because exec()
  // below blocks until the dialog closes.
  QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                   [&](QPrinter* target) { (void)print_on(*target, writer, doc, from, to); });
  dialog->resize(900, 1000);
  dialog->exec();
  delete dialog.data();
}

bool print_report(const ReportWriter& writer, const ReportDocument& doc, int from, int to,
                  QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageOrientation(doc.orientation);
  QPointer<QPrintDialog> dialog = new QPrintDialog(&printer, parent);  // as the preview
  dialog->setWindowTitle(doc.title);
  // The answer is kept because the dialog is deleted before it is checked; a dialog already gone
  // with its owner counts as cancelled.
  const int answer = dialog->exec();
  if (!dialog) return false;
  delete dialog.data();
  if (answer != QDialog::Accepted) return false;
  return print_on(printer, writer, doc, from, to).ok();
}

}  // namespace ism
