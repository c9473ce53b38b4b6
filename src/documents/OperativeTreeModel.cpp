/*
 * Answers a Qt view's questions about the operative tree and changes a node's shown picture or
 * mark in place. Each setter names two roles for its change: the one the view draws from and the
 * model's own role for the same state. Text, key and kind come straight from the tree.
 */
#include "documents/OperativeTreeModel.h"

#include <QColor>

namespace ism {

OperativeTreeModel::OperativeTreeModel(QObject* parent) : TreeItemModel(parent) {}

void OperativeTreeModel::set_shown_picture(int node, const QString& picture) {
  set_shown(node, picture, {Qt::DecorationRole, ShownPictureRole});
}

void OperativeTreeModel::set_marked(int node, bool on) {
  set_mark(node, on, {Qt::ForegroundRole, MarkedRole});
}

void OperativeTreeModel::clear_marks() {
  // marked_nodes returns a separate list, so the loop does not walk marked_ while marks are being
  // cleared.
  for (int node : marked_nodes()) set_marked(node, false);
}

std::vector<int> OperativeTreeModel::marked_nodes() const {
  std::vector<int> out;
  for (size_t i = 0; i < marked_.size(); ++i)
    if (marked_[i]) out.push_back(static_cast<int>(i));
  return out;
}

QVariant OperativeTreeModel::data(const QModelIndex& index, int role) const {
  const int n = node_of(index);
  // An index without a node gets an empty value, as does an unknown role below.
  if (n < 0) return {};
  const auto& node = tree_.node(n);
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return node.text;
    case Qt::DecorationRole:
      return shown_icon(n);
    case Qt::ForegroundRole:
      return QColor(marked(n) ? Qt::red : Qt::black);
    case KeyRole:
      return node.key;
    case OwnPictureRole:
      return node.picture;
    case ShownPictureRole:
      return shown_picture(n);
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
  // Nodes can be selected but not edited, dragged or checked.
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace ism
