// The window properties a report layout reads besides its rows. The names are those the
// printing windows set; `company` is the company name of the settings (`SPR_comp`).
#pragma once

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QString>

namespace ism {

struct ReportProperties {
  QString print_zag;     // heading
  QString print_note;    // note under the heading
  QString print_note2;   // second note
  QString print_file;    // picture or page document to print (path)
  QString print_ext;     // its extension (".JPG", ".PDF", ...)
  QString print_date;    // date text the layout shows, empty for none
  QString print_pageno;  // page number text of a page report
  QString print_what;    // "USERDOC" or "DOCUM"
  QString company;       // `SPR_comp`
  // The picture of a picture or page report, already loaded (the first page of an embedded
  // document, rendered); when null the layout reads `print_file` as a picture file.
  QImage print_image;
  QDateTime printed_at;  // when the report was made; invalid: no date in the page header
  // Page range of the print control: 0 and 0 print all pages; otherwise 1-based, inclusive.
  int page_from = 0;
  int page_to = 0;
  // Further values a particular layout reads (the mail centre's journal title, for example).
  QHash<QString, QString> extra;
};

}  // namespace ism
