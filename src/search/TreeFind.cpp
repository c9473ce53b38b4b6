#include "search/TreeFind.h"

#include <algorithm>

#include "documents/DocumentKeys.h"

namespace ism {

int TreeFind::next(const QStringList& texts, const QString& typed) {
  const QString text = typed.trimmed().toUpper();
  if (text.isEmpty()) return -1;
  if (text != text_ || last_ < 0 || last_ >= texts.size() - 1) last_ = -1;
  text_ = text;
  for (int i = last_ + 1; i < texts.size(); ++i) {
    if (texts[i].toUpper().contains(text)) {
      last_ = i;
      return i;
    }
  }
  last_ = -1;
  return -1;
}

std::vector<int> addition_order(const DocumentTree& tree) {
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
