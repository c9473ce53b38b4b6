// The documents window's printing: the lists are prepared by the documents logic
// (DocumentPrints.h) and previewed with the program's report writer.
#include "documents/DocumentPrints.h"
#include "documents/ui/IsmHost.h"
#include "documents/ui/IsmWindow.h"
#include "reports/ui/ReportPreview.h"

namespace ism {

namespace {

// The preview belongs to the main window, not to this one: the program may release this window
// while the preview is open (at the end of a non-interactive start).
void preview(IsmHost& host, const QString& name, const ReportSource& rows,
             const ReportProperties& props, QWidget* parent) {
  const ReportWriter writer = program_report_writer();
  auto doc = writer.compose(name, rows, props);
  if (!doc.ok()) {
    host.prompter().message(QString::fromStdString(doc.error().message), Icon::Stop);
    return;
  }
  preview_report(writer, doc.value(), 0, 0, parent);
}

}  // namespace

void IsmWindow::print_tree() {
  PrintBuffer print;
  const ReportProperties props = project_report(env_, print, chrl_);
  preview(host_, QStringLiteral("PROJECT"), print, props, window());
}

void IsmWindow::print_messages() {
  if (!operative_side_->has_branch()) return;
  // The tree pass of the side itself, in print mode, for its vessel, year and month.
  PrintBuffer print;
  operative_side_->refresh_oleuser({}, QStringLiteral("PRINT"), &print);
  ReportProperties props = document_print_properties(g_, env_.clock);
  props.print_zag = userdocs_heading(operative_side_->mves(), operative_side_->working_year());
  preview(host_, QStringLiteral("USERDOCS"), print, props, window());
}

}  // namespace ism
