/*
 * Converts library rows to a document tree and back to node numbers, so that the window can search
 * nodes in the order of the rows.
 */
#include "search/LibraryTree.h"

namespace ism {

DocumentTree library_tree(const std::vector<LibraryRow>& rows) {
  std::vector<TreeRecord> records;
  records.reserve(rows.size());
  qint64 position = 0;
  // position numbers the rows 0, 1, 2 and so on, which carries their sorted order into the tree.
  for (const LibraryRow& r : rows)
    records.push_back({r.key, r.parent, position++, r.recno, r.name, library_picture(r), r.folder});
  return DocumentTree::build(std::move(records));
}

std::vector<int> library_addition_order(const DocumentTree& tree,
                                        const std::vector<LibraryRow>& rows) {
  std::vector<int> order;
  order.reserve(rows.size());
  // A row the tree left out has no node and is skipped, so the result can be shorter than rows.
  for (const LibraryRow& r : rows)
    if (const int n = tree.find(r.key); n >= 0) order.push_back(n);
  return order;
}

int library_prefix_node(const DocumentTree& tree, const std::vector<int>& addition_order,
                        const QString& typed) {
  // Only trailing blanks go; a leading blank still has to match.
  QString t = typed;
  while (t.endsWith(u' ')) t.chop(1);
  if (t.isEmpty()) return -1;
  for (int n : addition_order)
    if (tree.node(n).text.startsWith(t, Qt::CaseInsensitive)) return n;
  return -1;
}

}  // namespace ism
