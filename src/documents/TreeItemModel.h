// What the item models of the template tree and the operative tree share: one item per node of
// a tree whose nodes know their parent, children and row, items addressed by node number, and
// the two things that change in place without a rebuild: the picture a node shows now and its
// red mark. `Tree` provides size(), node(n) with parent/children/row/picture, top_level(),
// nodes() and find(key).
#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <QList>
#include <vector>

namespace ism {

template <class Tree>
class TreeItemModel : public QAbstractItemModel {
 public:
  // The image list: picture key -> icon. Keys without an icon show none.
  void set_images(QHash<QString, QIcon> images) {
    images_ = std::move(images);
    if (node_count() > 0)
      emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
  }

  // Replaces the whole tree; every node shows its own picture and none is marked.
  void set_tree(Tree tree) {
    beginResetModel();
    tree_ = std::move(tree);
    shown_.clear();
    shown_.reserve(static_cast<size_t>(tree_.size()));
    for (const auto& n : tree_.nodes()) shown_.push_back(n.picture);
    marked_.assign(static_cast<size_t>(tree_.size()), 0);
    endResetModel();
  }
  void clear() { set_tree(Tree{}); }

  const Tree& tree() const { return tree_; }
  int node_count() const { return tree_.size(); }

  QModelIndex index_of_node(int node) const {
    if (!has(node)) return {};
    return createIndex(tree_.node(node).row, 0, static_cast<quintptr>(node));
  }
  // The item of a key; invalid when the tree has no such node.
  QModelIndex index_of_key(const QString& key) const { return index_of_node(tree_.find(key)); }
  int node_of(const QModelIndex& index) const {  // -1 for an invalid index
    if (!index.isValid() || index.model() != this) return -1;
    return static_cast<int>(index.internalId());
  }

  QString shown_picture(int node) const {
    return has(node) ? shown_[static_cast<size_t>(node)] : QString();
  }
  bool marked(int node) const { return has(node) && marked_[static_cast<size_t>(node)] != 0; }

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override {
    if (column != 0 || row < 0) return {};
    const std::vector<int>* list = &tree_.top_level();
    if (parent.isValid()) {
      const int p = node_of(parent);
      if (p < 0) return {};
      list = &tree_.node(p).children;
    }
    if (row >= static_cast<int>(list->size())) return {};
    return createIndex(row, 0, static_cast<quintptr>((*list)[static_cast<size_t>(row)]));
  }
  QModelIndex parent(const QModelIndex& child) const override {
    const int n = node_of(child);
    if (n < 0) return {};
    return index_of_node(tree_.node(n).parent);
  }
  int rowCount(const QModelIndex& parent = {}) const override {
    if (!parent.isValid()) return static_cast<int>(tree_.top_level().size());
    if (parent.column() != 0) return 0;
    const int p = node_of(parent);
    return p < 0 ? 0 : static_cast<int>(tree_.node(p).children.size());
  }
  int columnCount(const QModelIndex& = {}) const override { return 1; }

 protected:
  using QAbstractItemModel::QAbstractItemModel;

  bool has(int node) const { return node >= 0 && node < tree_.size(); }
  void changed(int node, const QList<int>& roles) {
    const QModelIndex i = index_of_node(node);
    emit dataChanged(i, i, roles);
  }
  // Each returns whether anything changed (and then tells the views with `roles`).
  bool set_shown(int node, const QString& picture, const QList<int>& roles) {
    if (!has(node) || shown_[static_cast<size_t>(node)] == picture) return false;
    shown_[static_cast<size_t>(node)] = picture;
    changed(node, roles);
    return true;
  }
  bool set_mark(int node, bool on, const QList<int>& roles) {
    if (!has(node) || marked(node) == on) return false;
    marked_[static_cast<size_t>(node)] = on ? 1 : 0;
    changed(node, roles);
    return true;
  }
  QVariant shown_icon(int node) const {
    const auto it = images_.constFind(shown_[static_cast<size_t>(node)]);
    return it == images_.cend() ? QVariant() : QVariant(it.value());
  }

  Tree tree_;
  std::vector<QString> shown_;
  std::vector<char> marked_;
  QHash<QString, QIcon> images_;
};

}  // namespace ism
