// The logic of the pages viewer `pages`: what it shows for the template element selected in the
// documents window. The window (documents/ui/PagesWindow) draws it; the headless render
// command and the page report use the same functions.
//
// Page numbering (calc_folders2) runs over the whole section in tree order: each element, then
// its children by ascending position (ties in record order), from the top level (parent
// "0_"). Every element's page count goes into tot_proc; those of the elements before the
// selected one into start_proc. An element is visited once, so a parent cycle in a damaged
// section can neither loop nor count twice; elements caught in a cycle, unreachable from the
// top level, count for the total after the reachable ones.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

#include "data/DataEnv.h"
#include "platform/EmbeddedDocument.h"

namespace ism {

// The HEAD fields the viewer reads.
struct PageElement {
  QString key;     // trimmed
  QString parent;  // trimmed
  int numb = 0;
  QString name;
  QString name_lat;
  bool isred = false;  // "Image": the pages are pictures
  int pages = 0;
  int vert_hor = 1;
  int n4 = 0, n5 = 0;
  QString checkn;
  QDate checkdate;
  qint64 recno = 0;
};

// The elements of section n of the current base (dir_bas), in record order; nullopt when HEAD
// cannot be opened.
std::optional<std::vector<PageElement>> read_page_elements(DataEnv& env, int section);

struct PageNumbering {
  int start_proc = 0;
  int tot_proc = 0;
};
PageNumbering calc_folders2(const std::vector<PageElement>& elements, const QString& selected);

// What init_f shows, before the page itself.
struct PagesView {
  bool found = false;  // the element exists
  QString what_show;   // "IMAGES" or "DOCUMS"
  QString caption;     // name \ parent \ ... [ who - periodicity ]
  int maxpage = 0;
  PageNumbering numbering;
  int vert_hor = 1;
  QString checkn;
  QDate checkdate;
  QSize page_area() const;  // 700 x 1200 book, 1030 x 700 album
};
PagesView pages_view(const Globals& g, const std::vector<PageElement>& elements, const QString& key,
                     bool english = false);

// One page record of the section's page table.
struct PageRecord {
  bool found = false;
  QString kod_head;
  QString fil_ext;      // with the dot, as stored
  QByteArray picture;   // doc_m
  QByteArray document;  // doc_g, stored form
  int vert_hor = 1;
  qint64 recno = 0;
};
// Page `page` of element key of section n (current base); found false when it has none.
PageRecord read_page(DataEnv& env, int section, const QString& key, int page);

// The shown size of a picture: one wider than 1200 or higher than 900 is scaled to fit
// 1200 x 900, keeping its proportions.
QSize fit_picture(QSize natural);

// ini_image for the page report: for a picture page (kod_head beginning with "IMAG") writes its
// bytes to base_path + extension and gives the extension and base name; true when there was a
// picture.
bool ini_image(const PageRecord& page, const QString& base_path, QString* print_ext,
               QString* print_file);

// What a page shows, ready for the renderer: the picture of a picture page, the embedded
// document of a document page; error when it has none or cannot be read.
struct PageContent {
  std::optional<EmbeddedDocument> document;
  QString error;
  bool placeholder = false;  // a missing record or an empty page: "zzz.gif"
};
PageContent page_content(const PageRecord& page, bool images);

}  // namespace ism
