// The item model of the operative tree (OleTreeUser) for a tree view: one item per node of an
// OperativeTree, keyed by the record's key. Besides the tree it keeps what changes in place: the
// picture each node shows (the selected node shows "current") and the marks of documents chosen
// for moving (shown in red). Marks live only here and are never stored.
#pragma once

#include "documents/OperativeTree.h"
#include "documents/TreeItemModel.h"

namespace ism {

class OperativeTreeModel final : public TreeItemModel<OperativeTree> {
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

  void set_shown_picture(int node, const QString& picture);
  void set_marked(int node, bool marked);
  // Every marked node back to black.
  void clear_marks();
  std::vector<int> marked_nodes() const;

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
};

}  // namespace ism
