// The item model of the operative tree (OleTreeUser) for a tree view: one item per node of an
// OperativeTree, keyed by the record's key. Besides the tree it keeps what changes in place: the
// picture each node shows (the selected node shows "current") and the marks of documents chosen
// for moving (shown in red). Marks live only here and are never stored.
#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <vector>

#include "documents/OperativeTree.h"

namespace ism {

class OperativeTreeModel final : public QAbstractItemModel {
  Q_OBJECT
 public:
  enum Role {
    KeyRole = Qt::UserRole + 1,  // the node's key
    OwnPictureRole,              // its own picture key
    ShownPictureRole,            // the picture key it shows now
    FolderRole,                  // bool
    KindRole,                    // typ_doc
    RecnoRole,                   // record number
    MarkedRole,                  // bool: shown in red
  };

  explicit OperativeTreeModel(QObject* parent = nullptr);

  // The image list (oleImageUser): picture key -> icon.
  void set_images(QHash<QString, QIcon> images);

  // Replaces the whole tree; every node shows its own picture and none is marked.
  void set_tree(OperativeTree tree);
  void clear();
  const OperativeTree& tree() const { return tree_; }
  int node_count() const { return tree_.size(); }

  QModelIndex index_of_node(int node) const;
  QModelIndex index_of_key(const QString& key) const;
  int node_of(const QModelIndex& index) const;  // -1 for an invalid index

  QString shown_picture(int node) const;
  void set_shown_picture(int node, const QString& picture);
  bool marked(int node) const;
  void set_marked(int node, bool marked);
  // Every marked node back to black.
  void clear_marks();
  std::vector<int> marked_nodes() const;

  // QAbstractItemModel
  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  void changed(int node, const QList<int>& roles);

  OperativeTree tree_;
  std::vector<QString> shown_;
  std::vector<char> marked_;
  QHash<QString, QIcon> images_;
};

}  // namespace ism
