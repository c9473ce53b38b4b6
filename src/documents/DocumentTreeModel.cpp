/*
 * Turns a document tree into answers for a Qt view. Reads and label edits first resolve the index
 * to a node number, and a negative number ends the call with an empty value or a refusal. After
 * that the tree supplies text, key and record details, while the picture shown and the mark come
 * from the base class.
 */
#include "documents/DocumentTreeModel.h"

#include <QBrush>
#include <QColor>

namespace ism {

DocumentTreeModel::DocumentTreeModel(QObject* parent) : TreeItemModel(parent) {}

QString DocumentTreeModel::key_of(const QModelIndex& index) const {
  const int n = node_of(index);
  return n < 0 ? QString() : tree_.node(n).key;
}

void DocumentTreeModel::set_shown_picture(int node, const QString& picture) {
  set_shown(node, picture, {Qt::DecorationRole});
}

void DocumentTreeModel::set_marked(int node, bool on) { set_mark(node, on, {Qt::ForegroundRole}); }

QVariant DocumentTreeModel::data(const QModelIndex& index, int role) const {
  const int n = node_of(index);
  if (n < 0) return {};
  const DocumentTree::Node& node = tree_.node(n);
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return node.text;
    case Qt::DecorationRole:
      return shown_icon(n);
    case Qt::ForegroundRole:
      // An unmarked node gives an empty value, so the view keeps its own text colour.
      return marked(n) ? QVariant(QBrush(QColor(Qt::red))) : QVariant();
    case KeyRole:
      return node.key;
    case OwnPictureRole:
      return node.picture;
    case ShownPictureRole:
      return shown_picture(n);
    case FolderRole:
      return node.folder;
    case RecnoRole:
      return node.recno;
    case MarkedRole:
      return marked(n);
    default:
      return {};
  }
}

bool DocumentTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const int n = node_of(index);
  if (n < 0 || role != Qt::EditRole) return false;
  // The edit goes to the tree in memory and no table is written here, so a rebuild from the tables
  // brings back the stored text.
  tree_.set_text(n, value.toString());
  changed(n, {Qt::DisplayRole});
  return true;
}

Qt::ItemFlags DocumentTreeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

}  // namespace ism
