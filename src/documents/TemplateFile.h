// The fill-in template of a template element as the document commands take it: the element's
// HEAD fields a new document needs, the template file out of the section's template table, the
// extension the file is written out with, and the file itself in the temporary directory.
//
// The template table keeps only the bytes, so the extension is read from them: a template
// replaced by a spreadsheet stays a spreadsheet when a document is made from it (.docx stays
// .docx, .xls stays .xls), rather than every file being called ".doc".
#pragma once

#include <QByteArray>
#include <QString>

#include "data/DataEnv.h"

namespace ism {

struct TemplateElement {
  bool found = false;  // the section's HEAD has the element
  QString name;        // trimmed
  QString name_lat;    // trimmed
  bool isfold = false;
  int vert_hor = 1;
  int n5 = 0;
  QByteArray document;  // the template file; empty when the element has none
};

// The element `key` of section n of the current base (dir_bas). HEAD and the template table
// are opened and closed again unless they were open (then their order and record come back).
TemplateElement read_template_element(DataEnv& env, int section, const QString& key);

// The extension, with the dot and in upper case, that a file with these bytes has: ".DOCX",
// ".XLSX", ".ODT", ".ODS", ".DOC", ".XLS", ".RTF", ".PDF"; ".DOC" when the bytes say nothing.
QString document_extension(const QByteArray& bytes);

// Writes the template out for embedding: dir_tmp \ "W" + a temporary name + its extension.
// The path, empty when it cannot be written.
QString write_template_file(DataEnv& env, const QByteArray& document);

}  // namespace ism
