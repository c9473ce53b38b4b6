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
#include <vector>

#include "documents/DocumentTree.h"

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
std::vector<int> addition_order(const DocumentTree& tree);

}  // namespace ism
