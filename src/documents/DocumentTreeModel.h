// The item model of a document tree for a tree view: one item per node, keyed by element key so
// that "select the node whose key is K" is one lookup. Each node has its own picture key and
// the picture it shows now (the selected node shows "current"); the pictures come from an
// image list of picture key -> icon. The model is rebuilt whole from its tree (trees are
// rebuilt from their tables after every change); only the shown text, the shown picture and
// the mark change in place.
#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <vector>

#include "documents/DocumentTree.h"

namespace ism {

class DocumentTreeModel final : public QAbstractItemModel {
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

  // The image list: picture key -> icon. Keys without an icon show none.
  void set_images(QHash<QString, QIcon> images);

  // Replaces the whole tree (all nodes removed, then added).
  void set_tree(DocumentTree tree);
  void clear();
  const DocumentTree& tree() const { return tree_; }
  int node_count() const { return tree_.size(); }

  QModelIndex index_of_node(int node) const;
  // The item of a key; invalid when the tree has no such node.
  QModelIndex index_of_key(const QString& key) const;
  int node_of(const QModelIndex& index) const;  // -1 for an invalid index
  QString key_of(const QModelIndex& index) const;

  QString shown_picture(int node) const;
  void set_shown_picture(int node, const QString& picture);
  bool marked(int node) const;
  void set_marked(int node, bool marked);

  // QAbstractItemModel
  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  // Editing a label changes the text shown and nothing else.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  void changed(int node, int role);

  DocumentTree tree_;
  std::vector<QString> shown_;
  std::vector<char> marked_;
  QHash<QString, QIcon> images_;
};

}  // namespace ism
