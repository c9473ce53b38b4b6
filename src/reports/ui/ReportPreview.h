// Preview and printing of composed reports in the windows: the print preview dialog (from which
// the user may also print), the print dialog, and the report writer the windows use (the
// program's layouts with Qt Charts).
#pragma once

#include "reports/ReportWriter.h"

class QPrinter;
class QWidget;

namespace ism {

ReportWriter program_report_writer();

// Sets the printer to A4 in the document's orientation, full page, and paints the pages of the
// range on it. This is what the preview and the print dialog draw with.
xbase::Status print_on(QPrinter& printer, const ReportWriter& writer, const ReportDocument& doc,
                       int from = 0, int to = 0);

// The modal print preview of the pages of the range, titled with the report's title.
void preview_report(const ReportWriter& writer, const ReportDocument& doc, int from, int to,
                    QWidget* parent);

// The print dialog, then printing; false when the user cancels or printing fails.
bool print_report(const ReportWriter& writer, const ReportDocument& doc, int from, int to,
                  QWidget* parent);

}  // namespace ism
