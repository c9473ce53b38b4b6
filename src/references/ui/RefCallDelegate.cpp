/*
 * Draws a button in each cell of a column and edits the cell with a RefCall. createEditor binds
 * the field's code to a property of the editor, setEditorData fills it from the row once, and each
 * stored() commits, so setModelData writes code and name back. left() leads to leave(), which
 * commits, closes the editor and places the current cell. A click on the painted button goes
 * through call(), which opens the editor and then starts its picker.
 */
#include "references/ui/RefCallDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>
#include <QToolButton>

#include "references/ui/RefCall.h"

namespace ism {

namespace {

// The editor carries the row's code under this dynamic property between setEditorData and
// setModelData.
constexpr const char* kCodeProperty = "ref_code";

}  // namespace

RefCallDelegate::RefCallDelegate(DataEnv& env, const QString& nkl, QAbstractItemView* view,
                                 int column, int box_width)
    : QStyledItemDelegate(view), env_(env), nkl_(nkl), view_(view), column_(column) {
  // The view does not take ownership of a column delegate; the parent passed to the base class
  // does that.
  view->setItemDelegateForColumn(column, this);
  if (auto* table = qobject_cast<QTableView*>(view)) {
    // A minimum only: a box of 150 and the button need 173, and a column already wider keeps its
    // width.
    const int width = box_width + kButtonWidth;
    if (table->columnWidth(column) < width) table->setColumnWidth(column, width);
  }
}

// QRect::right() is the last pixel inside, hence the + 1: a cell from 0 to 99 gets a button from
// 77 to 99.
QRect RefCallDelegate::button_rect(const QRect& cell) const {
  return QRect(cell.right() - kButtonWidth + 1, cell.top(), kButtonWidth, cell.height());
}

QVariant RefCallDelegate::code_of(const QModelIndex& index) const {
  if (code_column < 0) return index.data(Qt::UserRole);
  return index.sibling(index.row(), code_column).data(Qt::EditRole);
}

QWidget* RefCallDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                       const QModelIndex& index) const {
  auto* editor = new RefCall(env_, nkl_, parent);
  editor->place_in_grid();
  LookupField& f = editor->field();
  f.code_target.kind = LookupTarget::Variable;
  f.code_target.get = [editor] { return editor->property(kCodeProperty).toString(); };
  f.code_target.set = [editor](const QString& v) { editor->setProperty(kCodeProperty, v); };
  // The name goes to the box, and from there into the cell.
  f.name_target.kind = LookupTarget::Variable;
  // Set before configure runs, so configure has the last word on the picker and on the targets
  // above.
  if (picker) f.picker = picker;
  if (configure) configure(f, index);

  // The method is const, but emitting signals and calling leave() need a non-const delegate.
  auto* self = const_cast<RefCallDelegate*>(this);
  // A persistent index follows its row when rows are inserted or removed, and turns invalid if the
  // row itself goes.
  const QPersistentModelIndex at(index);
  // Commits after failed checks too, so the row takes over whatever the field then holds.
  connect(editor, &RefCall::stored, self, [self, editor] { emit self->commitData(editor); });
  connect(editor, &RefCall::left, self,
          [self, editor, at](bool next_cell) { self->leave(editor, at, next_cell); });
  return editor;
}

void RefCallDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* ref = qobject_cast<RefCall*>(editor);
  if (!ref) return;
  // Only on the first fill: the view refreshes editors when the row changes under them,
  // which must not undo what the user typed.
  if (ref->property("filled").toBool()) return;
  ref->setProperty("filled", true);
  ref->setProperty(kCodeProperty, code_of(index).toString());
  // show_box() copies from field().box, so the box value has to be set first.
  ref->field().box = index.data(Qt::EditRole).toString();
  ref->show_box();
}

void RefCallDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                   const QModelIndex& index) const {
  auto* ref = qobject_cast<RefCall*>(editor);
  if (!ref) return;
  // The code is written before the name, so a listener to the name's change already finds the
  // matching code in the row.
  const QString code = ref->property(kCodeProperty).toString();
  if (code_column < 0)
    model->setData(index, code, Qt::UserRole);
  else
    model->setData(index.sibling(index.row(), code_column), code, Qt::EditRole);
  model->setData(index, ref->ref_name()->text(), Qt::EditRole);
}

void RefCallDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                           const QModelIndex&) const {
  editor->setGeometry(option.rect);
}

void RefCallDelegate::leave(RefCall* editor, const QPersistentModelIndex& index, bool next_cell) {
  emit commitData(editor);
  emit closeEditor(editor, QAbstractItemDelegate::NoHint);
  // The row can be gone by now, for instance removed in answer to the commit; then there is no
  // cell to return to.
  if (!index.isValid()) return;
  view_->setFocus();
  // In the last column the sibling is invalid, so the current cell stays where it is even after a
  // good pick.
  const QModelIndex next = index.sibling(index.row(), index.column() + 1);
  if (next_cell && next.isValid())
    view_->setCurrentIndex(next);
  else
    view_->setCurrentIndex(index);
}

void RefCallDelegate::call(const QModelIndex& index) {
  if (!index.isValid()) return;
  view_->setCurrentIndex(index);
  // edit() has to come first: it creates the editor that indexWidget() then returns. If the view
  // refuses to edit, no RefCall is found and nothing opens.
  view_->edit(index);
  if (auto* ref = qobject_cast<RefCall*>(view_->indexWidget(index))) ref->call();
}

void RefCallDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
  QStyleOptionViewItem text = option;
  // The text part ends right before the button: with a right edge of 99 it stops at 76 and the
  // button starts at 77.
  text.rect.setRight(option.rect.right() - kButtonWidth);
  QStyledItemDelegate::paint(painter, text, index);
  // The button shows in every row, as on the form.
  QStyleOptionButton button;
  // One pixel is taken off each side, for drawing only; clicks are tested against the full
  // button_rect().
  button.rect = button_rect(option.rect).adjusted(1, 1, -1, -1);
  button.text = QStringLiteral("R");
  button.state = QStyle::State_Raised;
  if (option.state & QStyle::State_Enabled) button.state |= QStyle::State_Enabled;
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
}

QSize RefCallDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  size.rwidth() += kButtonWidth;
  return size;
}

bool RefCallDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                  const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    // The release must hit the button part of an editable cell; other events keep the standard
    // handling.
    if (mouse->button() == Qt::LeftButton &&
        button_rect(option.rect).contains(mouse->position().toPoint()) &&
        (index.flags() & Qt::ItemIsEditable)) {
      call(index);
      return true;
    }
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}

}  // namespace ism
