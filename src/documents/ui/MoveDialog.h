// The move dialog move_doc: moves or copies the document selected in the documents window, or
// the documents marked there, into a folder of the same vessel and year or of another vessel
// and year. The target tree is MoveDocuments' move_target_tree; the move or copy is
// move_documents; the dialog collects the target and shows the result.
#pragma once

#include <QDialog>
#include <QPointer>

#include "documents/MoveDocuments.h"

class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace ism {

class IsmWindow;
class RefCall;

class MoveDialog final : public QDialog {
  Q_OBJECT
 public:
  // Whether the dialog opens for what the documents window has selected: nothing without a
  // vessel or a selected node, and "Select a Document, Please ..." for a folder. Opens it
  // modally when it may and returns after it closed.
  static void open_for(IsmWindow& ism);

  MoveDialog(IsmWindow& ism, QWidget* parent = nullptr);

  const QString& move_cur_year() const { return move_cur_year_; }
  const QString& move_cur_year_fixt() const { return move_cur_year_fixt_; }
  const QString& mVes() const { return mVes_; }
  const QString& cNextKey2() const { return target_.next_key; }
  QTreeWidget* target_tree() const { return tree_; }
  RefCall* vessel_field() const { return vessel_; }
  QSpinBox* year_spinner() const { return year_; }

  // Fills the target tree from move_cur_year and move_cur_year_fixt.
  void fill_tree();
  // Takes the spinner's value as the target year (Enter or a double click in the spinner).
  void confirm_year();
  // "ПЕРЕМЕСТИТЬ" (copy false) and "КОПИРОВАТЬ" (copy true).
  void run(bool copy);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void vessel_stored();

  QPointer<IsmWindow> ism_;
  QString move_cur_year_;
  QString move_cur_year_fixt_;
  QString mVes_;
  MoveTargetTree target_;
  RefCall* vessel_ = nullptr;
  QSpinBox* year_ = nullptr;
  QTreeWidget* tree_ = nullptr;
};

}  // namespace ism
