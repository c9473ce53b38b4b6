// The selection picture of a tree (init_f): the selected node shows "current" and the node that
// showed it before gets its own picture back. The remembered node is held by key, so a rebuilt
// tree never hands the picture back to a node that took another's place.
#pragma once

#include <QString>

namespace ism {

class DocumentTreeModel;

class SelectionPicture {
 public:
  // Takes over the selection of node (-1: nothing selected, the remembered node is forgotten).
  void select(DocumentTreeModel& model, int node);
  // Forgets the remembered node without touching the model (the tree is being rebuilt).
  void forget();

  // old_oleitem and old_oleimage: the node that now shows "current" and its own picture.
  const QString& remembered_key() const { return old_oleitem_; }
  const QString& remembered_picture() const { return old_oleimage_; }

 private:
  QString old_oleitem_;
  QString old_oleimage_;
};

}  // namespace ism
