/*
 * Moves the "current" picture from node to node in a tree, saving each node's own picture before
 * covering it.
 */
#include "documents/SelectionPicture.h"

#include "documents/DocumentBases.h"
#include "documents/DocumentTreeModel.h"

namespace ism {

void SelectionPicture::select(DocumentTreeModel& model, int node) {
  if (node < 0 || node >= model.node_count()) {
    forget();
    return;
  }
  const QString current = QString::fromLatin1(kCurrentPicture);
  // Selecting the same node again must stop here, or "current" would be saved as the node's own
  // picture.
  if (model.shown_picture(node) == current) return;
  if (!old_oleitem_.isEmpty() && !old_oleimage_.isEmpty()) {
    const int old = model.tree().find(old_oleitem_);
    if (old >= 0) model.set_shown_picture(old, old_oleimage_);
  }
  old_oleitem_ = model.tree().node(node).key;
  old_oleimage_ = model.shown_picture(node);
  model.set_shown_picture(node, current);
}

void SelectionPicture::forget() {
  old_oleitem_.clear();
  old_oleimage_.clear();
}

}  // namespace ism
