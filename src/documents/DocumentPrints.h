// What the documents window's print commands hand to their reports, made without the window so
// that ism-admin makes the same reports: the list of templates ("PROJECT"), the mail and
// documents journal of a vessel's year ("USERDOCS"), the first page of an operative document
// ("DOCUMENT", "DOCUMHOR", "IMAGE", "IMAGEHOR") and every page of a template element ("PAGES",
// "PAGESHOR"). Documents are drawn through the renderer (DocumentRenderer.h).
#pragma once

#include <QString>

#include "data/DataEnv.h"
#include "reports/PrintBuffer.h"
#include "reports/ReportProperties.h"
#include "reports/ReportSource.h"

namespace ism {

// The properties every print of the documents window starts from: the company and the moment.
ReportProperties document_print_properties(const Globals& g, const Clock& clock);

// "PROJECT": print_tree of every base, or of one base and section.
ReportProperties project_report(DataEnv& env, PrintBuffer& print, bool english = false,
                                int base = 0, int section = 0);

// The heading of the mail and documents journal: " [ " + vessel + " ] " + the year.
QString userdocs_heading(const QString& vessel, int year);

// "USERDOCS": the operative tree pass in print mode for the vessel (on board the
// installation's own), year and month (0 = all) with the folder counts; print_zag
// " [ " + vessel + " ] " + year. An empty text when done, otherwise why not (an unknown vessel,
// a year without documents). Globals cur_year and cur_year_fixt are restored; nothing is made.
QString userdocs_report(DataEnv& env, const QString& vessel, int year, int month,
                        PrintBuffer& print, ReportProperties& props);

class DocumentRenderer;

// The width, in pixels, pages are drawn at for printing.
inline constexpr int kPrintPageWidth = 1400;

// The first page of the operative document key of the current branch and year (cur_year /
// cur_year_fixt) for the print control Print_com2: a picture or folder with a picture prints
// as "IMAGE" ("IMAGEHOR" in album orientation), a document or PDF document as "DOCUMENT"
// ("DOCUMHOR"); print_note the document's name, print_zag the company + " [ " + vessel + " ] ",
// print_what "USERDOC". `nothing` when the record holds no picture or document (nothing is
// printed); error when it cannot be read or drawn.
struct FirstPagePrint {
  QString layout;
  ReportProperties props;
  bool nothing = false;
  QString error;
};
FirstPagePrint first_page_report(DataEnv& env, DocumentRenderer& renderer, const QString& vessel,
                                 const QString& key);

// Every page of element key of section n of the current base (dir_bas), each drawn into a
// picture file in work_dir (the caller removes them), one row per page with "file" and
// "pageno": "Страница " + (start_proc + page) + " из " + tot_proc, the page numbers of the
// section as the pages viewer counts them. print_zag the element's name, print_note its
// caption in the viewer, print_what "DOCUM". Error when the element does not exist or has no
// pages.
struct PagesPrint {
  QString layout;  // "PAGES" or "PAGESHOR" (album)
  MemoryReportSource rows;
  ReportProperties props;
  QStringList files;
  QString error;
};
PagesPrint pages_report(DataEnv& env, DocumentRenderer& renderer, int section, const QString& key,
                        const QString& work_dir, bool english = false);

}  // namespace ism
