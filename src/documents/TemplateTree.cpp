/*
 * Converts a section's HEAD records into TreeRecords, moving the keys out of them, and lets
 * DocumentTree::build link them.
 */
#include "documents/TemplateTree.h"

#include "documents/DocumentBases.h"

namespace ism {

DocumentTree template_tree(std::vector<HeadRecord> records, const QSet<QString>& with_template,
                           bool english, QChar colour) {
  std::vector<TreeRecord> tree;
  tree.reserve(records.size());
  for (HeadRecord& h : records) {
    TreeRecord r;
    r.key = std::move(h.prj_key);
    r.parent = std::move(h.prj_parent);
    r.order = h.prj_numb;
    r.recno = h.recno;
    r.text = (english ? h.name_lat : h.name).trimmed();
    r.folder = h.isfold;
    // The lookup uses r.key because h.prj_key has been moved from. A folder shows as a folder even
    // when it has a template.
    r.picture = template_picture(colour, h.isfold, !h.isfold && with_template.contains(r.key));
    tree.push_back(std::move(r));
  }
  return DocumentTree::build(std::move(tree));
}

}  // namespace ism
