// The template tree of one section: HEAD records of the section, with the keys of the elements
// that have a template, become a DocumentTree whose nodes carry the base's picture keys.
#pragma once

#include <QSet>
#include <QString>
#include <vector>

#include "documents/DocumentTree.h"

namespace ism {

// The fields of a HEAD record the tree needs.
struct HeadRecord {
  QString prj_key;     // trimmed
  QString prj_parent;  // trimmed
  int prj_numb = 0;
  QString name;
  QString name_lat;
  bool isfold = false;
  qint64 recno = 0;
};

// The node text is the trimmed name, or name_lat when english; the picture is the colour
// letter + "_folder" for a folder, "_templat" for an element in with_template, else "_docum".
DocumentTree template_tree(std::vector<HeadRecord> records, const QSet<QString>& with_template,
                           bool english, QChar colour);

}  // namespace ism
