// The lookup field in a grid column: every row of the column shows its name with the button
// "R" beside it; editing a cell puts a RefCall (cl_parent "GRID") into it. Leaving the box
// checks the typed name, the button or Alt+F1 opens the picker, and the result goes back into
// the row: the name into the cell, the code into the row's code column (or the cell's
// Qt::UserRole when the grid has no code column). After a pick, and after a good check left
// with Enter or Down, the grid moves on to the next cell of the same row.
//
// The rules are LookupField's. Hosts give each field its settings (code width, upper case,
// IsCode_name ...) through `configure`, which may also bind field targets of a table of their
// own instead of the row's columns.
#pragma once

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <functional>

#include "references/LookupField.h"

class QAbstractItemView;

namespace ism {

class RefCall;

class RefCallDelegate final : public QStyledItemDelegate {
  Q_OBJECT
 public:
  static constexpr int kButtonWidth = 23;

  // Serves `column` of view with the reference book nkl; the column is made as wide as a box
  // of box_width and the button together. The view and env must outlive the delegate.
  RefCallDelegate(DataEnv& env, const QString& nkl, QAbstractItemView* view, int column,
                  int box_width = 150);

  // The column of the same row that receives the code; -1: the cell's Qt::UserRole.
  int code_column = -1;
  // Settings of each field, run when its editor is made (after the row's targets are bound).
  std::function<void(LookupField& field, const QModelIndex& index)> configure;
  // Replaces the reference window as picker: (code, start name, must choose) -> result.
  std::function<QVariant(const QString& code, const QString& start, bool must_choose)> picker;

  // Opens the cell's editor and presses its button, as a click on the button does.
  void call(const QModelIndex& index);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

 private:
  QRect button_rect(const QRect& cell) const;
  QVariant code_of(const QModelIndex& index) const;
  void leave(RefCall* editor, const QPersistentModelIndex& index, bool next_cell);

  DataEnv& env_;
  QString nkl_;
  QAbstractItemView* view_;
  int column_;
};

}  // namespace ism
