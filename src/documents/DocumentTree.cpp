#include "documents/DocumentTree.h"

#include <algorithm>
#include <numeric>

#include "documents/DocumentKeys.h"

namespace ism {

QString TreeProblem::message() const {
  return kind == Kind::DuplicateKey ? QStringLiteral("Key is not unique in the tree")
                                    : QStringLiteral("Parent element not found");
}

int DocumentTree::find(const QString& key) const {
  const auto it = by_key_.constFind(key.trimmed());
  return it == by_key_.cend() ? -1 : it.value();
}

DocumentTree DocumentTree::build(std::vector<TreeRecord> records) {
  DocumentTree tree;
  const int n = static_cast<int>(records.size());

  // Keys first: the first record of a key owns it; the rest are duplicates.
  QHash<QString, int> owner;
  owner.reserve(n);
  std::vector<char> duplicate(static_cast<size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    const TreeRecord& r = records[static_cast<size_t>(i)];
    tree.largest_ = std::max(tree.largest_, key_value(r.key));
    if (owner.contains(r.key))
      duplicate[static_cast<size_t>(i)] = 1;
    else
      owner.insert(r.key, i);
  }

  // Children of each record (and of the top level, index n), in sibling order. Placing by
  // walking down from the top rather than in input order keeps a tree whole even where a
  // child's key is smaller than its parent's.
  std::vector<std::vector<int>> children(static_cast<size_t>(n) + 1);
  for (int i = 0; i < n; ++i) {
    if (duplicate[static_cast<size_t>(i)]) continue;
    const TreeRecord& r = records[static_cast<size_t>(i)];
    int parent = -1;
    if (r.parent == QLatin1String(kTopParent) || r.parent.isEmpty()) {
      parent = n;
    } else {
      const auto it = owner.constFind(r.parent);
      if (it != owner.cend()) parent = it.value();
    }
    if (parent >= 0 && parent != i) children[static_cast<size_t>(parent)].push_back(i);
  }
  for (auto& list : children) {
    if (list.size() < 2) continue;
    std::stable_sort(list.begin(), list.end(), [&](int a, int b) {
      return records[static_cast<size_t>(a)].order < records[static_cast<size_t>(b)].order;
    });
  }

  // Pre-order walk with an explicit stack: deep trees must not exhaust the call stack.
  std::vector<int> node_of(static_cast<size_t>(n), -1);
  tree.nodes_.reserve(static_cast<size_t>(n));
  tree.by_key_.reserve(n);
  struct Frame {
    int record;  // n = the top level
    size_t next;
  };
  std::vector<Frame> stack{{n, 0}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    const auto& list = children[static_cast<size_t>(f.record)];
    if (f.next == list.size()) {
      stack.pop_back();
      continue;
    }
    const int rec = list[f.next++];
    const int parent_node = f.record == n ? -1 : node_of[static_cast<size_t>(f.record)];
    TreeRecord& r = records[static_cast<size_t>(rec)];
    Node node;
    node.key = r.key;
    node.text = std::move(r.text);
    node.picture = std::move(r.picture);
    node.folder = r.folder;
    node.recno = r.recno;
    node.parent = parent_node;
    node.depth = parent_node < 0 ? 1 : tree.nodes_[static_cast<size_t>(parent_node)].depth + 1;
    node.row = static_cast<int>(
        parent_node < 0 ? tree.top_.size()
                        : tree.nodes_[static_cast<size_t>(parent_node)].children.size());
    const int index = static_cast<int>(tree.nodes_.size());
    node_of[static_cast<size_t>(rec)] = index;
    tree.by_key_.insert(node.key, index);
    tree.nodes_.push_back(std::move(node));
    if (parent_node < 0)
      tree.top_.push_back(index);
    else
      tree.nodes_[static_cast<size_t>(parent_node)].children.push_back(index);
    stack.push_back({rec, 0});
  }

  for (int i = 0; i < n; ++i) {
    if (node_of[static_cast<size_t>(i)] >= 0) continue;
    const TreeRecord& r = records[static_cast<size_t>(i)];
    tree.problems_.push_back({duplicate[static_cast<size_t>(i)] ? TreeProblem::Kind::DuplicateKey
                                                                : TreeProblem::Kind::MissingParent,
                              r.key, r.parent, r.recno});
  }
  return tree;
}

}  // namespace ism
