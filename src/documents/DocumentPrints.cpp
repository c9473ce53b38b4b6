/*
 * Prepares the data of four printouts: the template tree, the list of a year's documents, the
 * first page of one document and the pages of a template element. Each function reads the records,
 * fills rows or an image and adds the heading properties, leaving the printing to its caller.
 * Failures come back as text, in the return value or in an error field, and no dialog is opened
 * here.
 */
#include "documents/DocumentPrints.h"

#include <QDir>

#include "documents/OperativeSide.h"
#include "documents/PagesView.h"
#include "documents/TechrepView.h"
#include "documents/TemplateList.h"
#include "platform/DocumentRenderer.h"
#include "platform/Paths.h"

namespace ism {

ReportProperties document_print_properties(const Globals& g, const Clock& clock) {
  ReportProperties props;
  props.company = g.SPR_comp.trimmed();
  props.printed_at = clock.now();
  return props;
}

ReportProperties project_report(DataEnv& env, PrintBuffer& print, bool english, int base,
                                int section) {
  print_tree(env, print, english, base, section);
  return document_print_properties(env.g, env.clock);
}

// The year is padded with zeros to four digits, so a vessel "X" in 2024 gives " [ X ] 2024".
QString userdocs_heading(const QString& vessel, int year) {
  return QStringLiteral(" [ ") + vessel + QStringLiteral(" ] ") +
         QString::number(year).rightJustified(4, u'0');
}

// Returns an empty string on success and the reason otherwise; props is filled only on success.
// The report borrows the session's globals to point an OperativeSide at the wanted vessel and
// year, so nothing else should rely on cur_year or cur_year_fixt while it runs.
QString userdocs_report(DataEnv& env, const QString& vessel, int year, int month,
                        PrintBuffer& print, ReportProperties& props) {
  const QString kept_year = env.g.cur_year, kept_fixt = env.g.cur_year_fixt;
  // Puts both globals back on every return path. It is declared before the hooks and the side, so
  // it is destroyed after them and they see the report's values to the end.
  struct Restore {
    Globals& g;
    QString year, fixt;
    ~Restore() {
      g.cur_year = year;
      g.cur_year_fixt = fixt;
    }
  } restore{env.g, kept_year, kept_fixt};

  // The check reads the globals at the moment it is called, so it follows whichever branch and
  // year are set by then.
  OperativeHooks hooks;
  // A report reads what is there: a year without documents is not made for it.
  hooks.year_check = [&env] {
    const QString dir = join_path(join_path(trim_right(env.g.SPR_user), env.g.cur_year.trimmed()),
                                  env.g.cur_year_fixt.trimmed());
    return file_exists(join_path(dir, QStringLiteral("userdocs.dbf")));
  };
  OperativeSide side(env, hooks);
  // Set before open(), so that the side opens with the report's year and not the session's.
  env.g.cur_year_fixt = QString::number(year);
  side.open();
  // Only the office chooses a vessel; on board the argument serves just for the error text.
  if (!env.g.is_ship) side.storclas(vessel);
  if (!side.has_branch()) return QStringLiteral("vessel %1 not found").arg(vessel.trimmed());
  // Both tests are needed: the side may have settled on another year, and the wanted year may lack
  // its userdocs.dbf.
  if (side.working_year() != year || !hooks.year_check())
    return QStringLiteral("%1 has no documents of %2").arg(side.mves()).arg(year);
  // Month entries are shifted by one, so month 3 selects entry 4. A month outside 1 to 12 leaves
  // the entry as the side set it.
  if (month >= 1 && month <= 12) side.set_month_entry(month + 1);
  print.zap_print_rp();
  side.refresh_oleuser({}, QStringLiteral("PRINT"), &print);
  props = document_print_properties(env.g, env.clock);
  props.print_zag = userdocs_heading(side.mves(), year);
  return {};
}

// Has three outcomes: a page image with its properties, an error text, or `nothing` set without an
// error when the record has only a placeholder to show.
FirstPagePrint first_page_report(DataEnv& env, DocumentRenderer& renderer, const QString& vessel,
                                 const QString& key) {
  FirstPagePrint out;
  const ShownDocument record = read_shown_document(env, key);
  if (!record.found) {
    out.error = QStringLiteral("document %1 is not in the year's file").arg(key.trimmed());
    return out;
  }
  const bool album = record.vert_hor == 2;
  // Chosen before the content is read, so the layout is known even when there is nothing to print.
  // An object record with vert_hor 2 gets DOCUMHOR, an image record with any other value IMAGE.
  out.layout = record.shows_object()
                   ? (album ? QStringLiteral("DOCUMHOR") : QStringLiteral("DOCUMENT"))
                   : (album ? QStringLiteral("IMAGEHOR") : QStringLiteral("IMAGE"));
  const ShownContent content = shown_content(record);
  if (content.placeholder) {
    out.nothing = true;
    return out;
  }
  if (!content.document) {
    out.error = content.error;
    return out;
  }
  const RenderedPage page = renderer.render_page(*content.document, 1, kPrintPageWidth);
  if (!page.ok) {
    out.error = page.error;
    return out;
  }
  out.props = document_print_properties(env.g, env.clock);
  out.props.print_image = page.image;
  out.props.print_note = record.doc_note.trimmed();
  out.props.print_zag =
      env.g.SPR_comp.trimmed() + QStringLiteral(" [ ") + vessel.trimmed() + QStringLiteral(" ] ");
  out.props.print_what = QStringLiteral("USERDOC");
  return out;
}

// Makes one report row per page and writes the page pictures as PNG files into work_dir. The
// written paths are collected in out.files, and the rows refer to them, so the files must outlive
// the printing.
PagesPrint pages_report(DataEnv& env, DocumentRenderer& renderer, int section, const QString& key,
                        const QString& work_dir, bool english) {
  PagesPrint out;
  auto elements = read_page_elements(env, section);
  if (!elements) {
    out.error = QStringLiteral("the template tables cannot be opened");
    return out;
  }
  const PagesView view = pages_view(env.g, *elements, key, english);
  if (!view.found) {
    out.error = QStringLiteral("element %1 is not in section %2").arg(key.trimmed()).arg(section);
    return out;
  }
  if (view.maxpage < 1) {
    out.error = QStringLiteral("element %1 has no pages").arg(key.trimmed());
    return out;
  }
  out.layout = view.vert_hor == 2 ? QStringLiteral("PAGESHOR") : QStringLiteral("PAGES");
  const bool images = view.what_show == QLatin1String("IMAGES");
  QDir().mkpath(work_dir);
  for (int n = 1; n <= view.maxpage; ++n) {
    // Numbers run on from the element's place in the whole procedure: with start_proc 4 and
    // tot_proc 20, the first page reads 5 of 20.
    const QString pageno = QStringLiteral("Страница %1 из %2")
                               .arg(view.numbering.start_proc + n)
                               .arg(view.numbering.tot_proc);
    QString file;
    const PageContent content = page_content(read_page(env, section, key, n), images);
    if (content.document) {
      // Each template page is a document of its own, of which page 1 is printed.
      const RenderedPage page = renderer.render_page(*content.document, 1, kPrintPageWidth);
      if (page.ok) {
        // Three digits with leading zeros, as in page007.png. Names repeat from one report to the
        // next, so a shared work_dir is overwritten.
        file = join_path(work_dir, QStringLiteral("page%1.png").arg(n, 3, 10, QLatin1Char('0')));
        if (page.image.save(file, "PNG"))
          out.files << file;
        else
          file.clear();
      }
    }
    // Added even when rendering or saving failed. The file is then empty, but the page keeps its
    // number and the sequence has no gap.
    out.rows.add(ReportRow{{QStringLiteral("id"), QStringLiteral("LEVEL1")},
                           {QStringLiteral("file"), file},
                           {QStringLiteral("pageno"), pageno}});
  }
  for (const PageElement& e : *elements)
    if (e.key == key.trimmed())
      out.props.print_zag = english ? e.name_lat.trimmed() : e.name.trimmed();
  out.props.company = env.g.SPR_comp.trimmed();
  out.props.printed_at = env.clock.now();
  out.props.print_note = view.caption;
  out.props.print_what = QStringLiteral("DOCUM");
  return out;
}

}  // namespace ism
