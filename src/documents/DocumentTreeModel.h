// The item model of a document tree for a tree view: one item per node, keyed by element key so
// that "select the node whose key is K" is one lookup. Each node has its own picture key and
// the picture it shows now (the selected node shows "current"); the pictures come from an
// image list of picture key -> icon. The model is rebuilt whole from its tree (trees are
// rebuilt from their tables after every change); only the shown text, the shown picture and
// the mark change in place.
#pragma once

#include "documents/DocumentTree.h"
#include "documents/TreeItemModel.h"

namespace ism {

class DocumentTreeModel final : public TreeItemModel<DocumentTree> {
  Q_OBJECT

 public:
  enum Role {
    KeyRole = Qt::UserRole + 1,  // the node's key (text)
    OwnPictureRole,              // the node's own picture key
    ShownPictureRole,            // the picture key it shows now
    FolderRole,                  // bool
    RecnoRole,                   // record number of its record
    MarkedRole,                  // bool: shown in red
  };

  explicit DocumentTreeModel(QObject* parent = nullptr);

  QString key_of(const QModelIndex& index) const;
  void set_shown_picture(int node, const QString& picture);
  void set_marked(int node, bool marked);

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  // Editing a label changes the text shown and nothing else.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
};

}  // namespace ism
