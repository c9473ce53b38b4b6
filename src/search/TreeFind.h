// The search of the find-in-tree dialog `find_det`: a cyclic search for a piece of text in the
// node texts of a tree, visited in the order in which the nodes were added to the tree.
//
// The text is trimmed and upper-cased (so is every node text it is compared with). The search
// starts after the last match, or at the first node when the text changed since, when there
// was no match yet, or when the last match was the last node. A search that reaches the last
// node without a match leaves the selection as it was and starts again at the first node next
// time. An empty text finds nothing.
#pragma once

#include <QString>
#include <QStringList>
#include <algorithm>
#include <vector>

#include "documents/DocumentKeys.h"

namespace ism {

class TreeFind {
 public:
  // The index (into texts) of the next match, or -1.
  int next(const QStringList& texts, const QString& typed);
  void reset() { last_ = -1; }

 private:
  QString text_;
  int last_ = -1;
};

// The nodes of a tree in the order in which they were added: by the numeric value of the
// parent key, then in their order among their siblings (every tree of the program is filled
// from its table in that order).
// `Tree` is a DocumentTree or an OperativeTree.
template <class Tree>
std::vector<int> addition_order(const Tree& tree) {
  std::vector<int> order(static_cast<size_t>(tree.size()));
  for (int i = 0; i < tree.size(); ++i) order[static_cast<size_t>(i)] = i;
  auto parent_value = [&](int n) {
    const int p = tree.node(n).parent;
    return p < 0 ? qint64(0) : key_value(tree.node(p).key);
  };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const qint64 pa = parent_value(a), pb = parent_value(b);
    if (pa != pb) return pa < pb;
    return tree.node(a).row < tree.node(b).row;
  });
  return order;
}

}  // namespace ism
