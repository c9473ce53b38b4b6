#include "documents/DocumentTreeModel.h"

#include <QBrush>
#include <QColor>

namespace ism {

DocumentTreeModel::DocumentTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

void DocumentTreeModel::set_images(QHash<QString, QIcon> images) {
  images_ = std::move(images);
  if (!tree_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

void DocumentTreeModel::set_tree(DocumentTree tree) {
  beginResetModel();
  tree_ = std::move(tree);
  shown_.clear();
  shown_.reserve(static_cast<size_t>(tree_.size()));
  for (const auto& n : tree_.nodes()) shown_.push_back(n.picture);
  marked_.assign(static_cast<size_t>(tree_.size()), 0);
  endResetModel();
}

void DocumentTreeModel::clear() { set_tree(DocumentTree{}); }

QModelIndex DocumentTreeModel::index_of_node(int node) const {
  if (node < 0 || node >= tree_.size()) return {};
  return createIndex(tree_.node(node).row, 0, quintptr(node));
}

QModelIndex DocumentTreeModel::index_of_key(const QString& key) const {
  return index_of_node(tree_.find(key));
}

int DocumentTreeModel::node_of(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != this) return -1;
  return static_cast<int>(index.internalId());
}

QString DocumentTreeModel::key_of(const QModelIndex& index) const {
  const int n = node_of(index);
  return n < 0 ? QString() : tree_.node(n).key;
}

QString DocumentTreeModel::shown_picture(int node) const {
  if (node < 0 || node >= tree_.size()) return {};
  return shown_[static_cast<size_t>(node)];
}

void DocumentTreeModel::set_shown_picture(int node, const QString& picture) {
  if (node < 0 || node >= tree_.size() || shown_[static_cast<size_t>(node)] == picture) return;
  shown_[static_cast<size_t>(node)] = picture;
  changed(node, Qt::DecorationRole);
}

bool DocumentTreeModel::marked(int node) const {
  return node >= 0 && node < tree_.size() && marked_[static_cast<size_t>(node)];
}

void DocumentTreeModel::set_marked(int node, bool on) {
  if (node < 0 || node >= tree_.size() || bool(marked_[static_cast<size_t>(node)]) == on) return;
  marked_[static_cast<size_t>(node)] = on ? 1 : 0;
  changed(node, Qt::ForegroundRole);
}

void DocumentTreeModel::changed(int node, int role) {
  const QModelIndex i = index_of_node(node);
  emit dataChanged(i, i, {role});
}

QModelIndex DocumentTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  if (!parent.isValid()) {
    const auto& top = tree_.top_level();
    if (row >= static_cast<int>(top.size())) return {};
    return createIndex(row, 0, quintptr(top[static_cast<size_t>(row)]));
  }
  const int p = node_of(parent);
  if (p < 0) return {};
  const auto& children = tree_.node(p).children;
  if (row >= static_cast<int>(children.size())) return {};
  return createIndex(row, 0, quintptr(children[static_cast<size_t>(row)]));
}

QModelIndex DocumentTreeModel::parent(const QModelIndex& child) const {
  const int n = node_of(child);
  if (n < 0) return {};
  return index_of_node(tree_.node(n).parent);
}

int DocumentTreeModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return static_cast<int>(tree_.top_level().size());
  if (parent.column() != 0) return 0;
  const int p = node_of(parent);
  return p < 0 ? 0 : static_cast<int>(tree_.node(p).children.size());
}

int DocumentTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant DocumentTreeModel::data(const QModelIndex& index, int role) const {
  const int n = node_of(index);
  if (n < 0) return {};
  const DocumentTree::Node& node = tree_.node(n);
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return node.text;
    case Qt::DecorationRole: {
      const auto it = images_.constFind(shown_[static_cast<size_t>(n)]);
      return it == images_.cend() ? QVariant() : QVariant(it.value());
    }
    case Qt::ForegroundRole:
      return marked_[static_cast<size_t>(n)] ? QVariant(QBrush(QColor(Qt::red))) : QVariant();
    case KeyRole:
      return node.key;
    case OwnPictureRole:
      return node.picture;
    case ShownPictureRole:
      return shown_[static_cast<size_t>(n)];
    case FolderRole:
      return node.folder;
    case RecnoRole:
      return node.recno;
    case MarkedRole:
      return bool(marked_[static_cast<size_t>(n)]);
    default:
      return {};
  }
}

bool DocumentTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const int n = node_of(index);
  if (n < 0 || role != Qt::EditRole) return false;
  tree_.set_text(n, value.toString());
  changed(n, Qt::DisplayRole);
  return true;
}

Qt::ItemFlags DocumentTreeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

}  // namespace ism
