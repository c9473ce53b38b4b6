// The documents window's printing: the lists are prepared by the documents logic
// (DocumentPrints.h) and previewed with the program's report writer.
#include <QDir>

#include "documents/DocumentPrints.h"
#include "documents/ui/IsmHost.h"
#include "documents/ui/IsmWindow.h"
#include "platform/DocumentRenderer.h"
#include "platform/Paths.h"
#include "reports/ui/ReportPreview.h"
#include "settings/CommonProcedures.h"

namespace ism {

namespace {

// The preview belongs to the main window, not to this one: the program may release this window
// while the preview is open (at the end of a non-interactive start).
void preview(IsmHost& host, const QString& name, const ReportSource& rows,
             const ReportProperties& props, QWidget* parent, bool print = false) {
  const ReportWriter writer = program_report_writer();
  auto doc = writer.compose(name, rows, props);
  if (!doc.ok()) {
    host.prompter().message(QString::fromStdString(doc.error().message), Icon::Stop);
    return;
  }
  if (print)
    print_report(writer, doc.value(), 0, 0, parent);
  else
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

void IsmWindow::print_pages() {
  if (!template_node_selected() || !host_.form(QStringLiteral("pages"))) return;
  DocumentRenderer& renderer = shared_renderer(renderer_options_for(g_.dir_tmp.trimmed()));
  const QString work = join_path(g_.dir_tmp.trimmed(), QStringLiteral("P") + NAME_TMP(env_.clock));
  const PagesPrint pages = pages_report(env_, renderer, current_section(), mkod_fix_, work, chrl_);
  if (pages.error.isEmpty())
    preview(host_, pages.layout, pages.rows, pages.props, window());
  else
    host_.prompter().message(pages.error, Icon::Stop);
  QDir(work).removeRecursively();
}

void IsmWindow::print_first_page(const QString& what_do) {
  const QString key = operative_side_->current_key();
  if (key.trimmed().isEmpty() || !host_.form(QStringLiteral("techrep"))) return;
  DocumentRenderer& renderer = shared_renderer(renderer_options_for(g_.dir_tmp.trimmed()));
  const FirstPagePrint first = first_page_report(env_, renderer, operative_side_->mves(), key);
  if (first.nothing) return;  // a picture document or folder without a picture
  if (!first.error.isEmpty()) {
    host_.prompter().message(first.error, Icon::Stop);
    return;
  }
  const MemoryReportSource none;
  preview(host_, first.layout, none, first.props, window(),
          what_do.trimmed().toUpper() != QLatin1String("VIEW"));
}

}  // namespace ism
