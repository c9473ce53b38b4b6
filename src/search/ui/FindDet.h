// The find-in-tree dialog `find_det` ("Найти ДОКУМЕНТ"): a text box (caption "ИСКАТЬ") and the
// button "ПОИСК" that select the next node of the owner's tree containing the text (TreeFind).
// Enter searches, Escape closes. The owner is told of the selected node as if it had been
// clicked.
#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

#include "search/TreeFind.h"

class QLineEdit;
class QPushButton;

namespace ism {

struct FindTarget {
  // The node texts in the order in which the nodes were added.
  std::function<QStringList()> texts;
  // Selects the node at that position of texts() and takes the selection.
  std::function<void(int)> select;
};

class FindDet final : public QDialog {
  Q_OBJECT
 public:
  FindDet(FindTarget target, QWidget* parent = nullptr);

  // "ПОИСК": true when a node was selected.
  bool search();
  QLineEdit* text_box() const { return text_; }
  QPushButton* find_button() const { return find_; }

 private:
  FindTarget target_;
  TreeFind find_state_;
  QLineEdit* text_;
  QPushButton* find_;
};

}  // namespace ism
