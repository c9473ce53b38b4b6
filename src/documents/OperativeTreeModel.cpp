#include "documents/OperativeTreeModel.h"

#include <QColor>

namespace ism {

OperativeTreeModel::OperativeTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

void OperativeTreeModel::set_images(QHash<QString, QIcon> images) {
  images_ = std::move(images);
  if (tree_.size() > 0) emit dataChanged(index_of_node(0), index_of_node(tree_.size() - 1));
}

void OperativeTreeModel::set_tree(OperativeTree tree) {
  beginResetModel();
  tree_ = std::move(tree);
  shown_.clear();
  shown_.reserve(static_cast<size_t>(tree_.size()));
  for (const auto& node : tree_.nodes()) shown_.push_back(node.picture);
  marked_.assign(static_cast<size_t>(tree_.size()), 0);
  endResetModel();
}

void OperativeTreeModel::clear() { set_tree(OperativeTree{}); }

QModelIndex OperativeTreeModel::index_of_node(int node) const {
  if (node < 0 || node >= tree_.size()) return {};
  return createIndex(tree_.node(node).row, 0, static_cast<quintptr>(node));
}

QModelIndex OperativeTreeModel::index_of_key(const QString& key) const {
  return index_of_node(tree_.find(key));
}

int OperativeTreeModel::node_of(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != this) return -1;
  return static_cast<int>(index.internalId());
}

QString OperativeTreeModel::shown_picture(int node) const {
  if (node < 0 || node >= tree_.size()) return {};
  return shown_[static_cast<size_t>(node)];
}

void OperativeTreeModel::set_shown_picture(int node, const QString& picture) {
  if (node < 0 || node >= tree_.size() || shown_[static_cast<size_t>(node)] == picture) return;
  shown_[static_cast<size_t>(node)] = picture;
  changed(node, {Qt::DecorationRole, ShownPictureRole});
}

bool OperativeTreeModel::marked(int node) const {
  return node >= 0 && node < tree_.size() && marked_[static_cast<size_t>(node)] != 0;
}

void OperativeTreeModel::set_marked(int node, bool on) {
  if (node < 0 || node >= tree_.size() || marked(node) == on) return;
  marked_[static_cast<size_t>(node)] = on ? 1 : 0;
  changed(node, {Qt::ForegroundRole, MarkedRole});
}

void OperativeTreeModel::clear_marks() {
  for (int node : marked_nodes()) set_marked(node, false);
}

std::vector<int> OperativeTreeModel::marked_nodes() const {
  std::vector<int> out;
  for (size_t i = 0; i < marked_.size(); ++i)
    if (marked_[i]) out.push_back(static_cast<int>(i));
  return out;
}

void OperativeTreeModel::changed(int node, const QList<int>& roles) {
  const QModelIndex i = index_of_node(node);
  emit dataChanged(i, i, roles);
}

QModelIndex OperativeTreeModel::index(int row, int column, const QModelIndex& parent) const {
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

QModelIndex OperativeTreeModel::parent(const QModelIndex& child) const {
  const int node = node_of(child);
  if (node < 0) return {};
  return index_of_node(tree_.node(node).parent);
}

int OperativeTreeModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return static_cast<int>(tree_.top_level().size());
  if (parent.column() != 0) return 0;
  const int p = node_of(parent);
  return p < 0 ? 0 : static_cast<int>(tree_.node(p).children.size());
}

int OperativeTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant OperativeTreeModel::data(const QModelIndex& index, int role) const {
  const int n = node_of(index);
  if (n < 0) return {};
  const auto& node = tree_.node(n);
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return node.text;
    case Qt::DecorationRole: {
      const auto it = images_.constFind(shown_[static_cast<size_t>(n)]);
      return it == images_.cend() ? QVariant() : QVariant(it.value());
    }
    case Qt::ForegroundRole:
      return QColor(marked(n) ? Qt::red : Qt::black);
    case KeyRole:
      return node.key;
    case OwnPictureRole:
      return node.picture;
    case ShownPictureRole:
      return shown_[static_cast<size_t>(n)];
    case FolderRole:
      return node.folder;
    case KindRole:
      return node.typ_doc;
    case RecnoRole:
      return node.recno;
    case MarkedRole:
      return marked(n);
    default:
      return {};
  }
}

Qt::ItemFlags OperativeTreeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace ism
