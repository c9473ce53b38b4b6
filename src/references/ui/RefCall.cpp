/*
 * Joins a name box and a button to the lookup rules held in field_. Text passes from the box into
 * field_.box, the field checks or picks, show_box() puts the result back, and stored() reports it.
 * Keys and focus loss arrive through eventFilter, which ends in check_left() or call(). Two flags
 * keep these paths apart: in_call_ stops the check while a picker is open, and left_ lets a grid
 * editor leave its cell once only.
 */
#include "references/ui/RefCall.h"

#include <QHBoxLayout>
#include <QKeyEvent>

#include "references/ReferenceCodes.h"
#include "references/ui/ViewKls.h"

namespace ism {

RefCall::RefCall(DataEnv& env, const QString& nkl, QWidget* parent)
    : QWidget(parent), field_(env, nkl) {
  setObjectName(QStringLiteral("ref_call"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(1, 1, 1, 1);
  row->setSpacing(0);
  ref_name_ = new QLineEdit(this);
  ref_name_->setObjectName(QStringLiteral("ref_name"));
  ref_name_->setFixedHeight(23);
  ref_comm_ = new QToolButton(this);
  ref_comm_->setObjectName(QStringLiteral("ref_comm"));
  ref_comm_->setText(QStringLiteral("R"));
  ref_comm_->setToolTip(QStringLiteral("Call Reference "));
  ref_comm_->setFixedSize(23, 23);
  // A click must not take the focus from the box, or its FocusOut would run the check before the
  // picker opens.
  ref_comm_->setFocusPolicy(Qt::NoFocus);
  row->addWidget(ref_name_, 1);
  row->addWidget(ref_comm_);
  setFixedHeight(25);
  setFocusProxy(ref_name_);
  field_.cl_parent = QStringLiteral("FORM");
  // cl_parent is read at each call, so a later place_in_grid() changes where the picker opens.
  field_.picker = [this, &env](const QString& code, const QString& start, bool must_choose) {
    const QPoint corner = window() ? window()->mapToGlobal(QPoint(0, 0)) : QPoint();
    const QPoint at = picker_place(field_.cl_parent == QLatin1String("FORM"), corner);
    return ViewKls::choose(env.g, env.prompter, env.clock, code, at.y(), at.x(), start, must_choose,
                           this);
  };
  ref_name_->installEventFilter(this);
  connect(ref_comm_, &QToolButton::clicked, this, [this] { call(); });
  connect(ref_name_, &QLineEdit::textEdited, this, [this](const QString& t) { field_.box = t; });
}

void RefCall::show_box() { ref_name_->setText(field_.box.trimmed()); }

void RefCall::place_in_grid() {
  in_grid_ = true;
  field_.cl_parent = QStringLiteral("GRID");
  // Lifts the fixed height of 25 set in the constructor, so the editor can take the height of its
  // cell. setFixedHeight also raises the minimum, hence the next line.
  setFixedHeight(QWIDGETSIZE_MAX);
  setMinimumHeight(0);
  layout()->setContentsMargins(0, 0, 0, 0);
  ref_name_->setMinimumHeight(0);
  ref_name_->setMaximumHeight(QWIDGETSIZE_MAX);
  ref_name_->setFrame(false);
}

void RefCall::leave_grid(bool next_cell) {
  if (left_) return;
  // Raised before the signal, because the host's handler can move the focus and bring a FocusOut
  // back here.
  left_ = true;
  emit left(next_cell);
}

void RefCall::initname() {
  field_.initname();
  show_box();
}

bool RefCall::storclas(const QString& mode) {
  // Taken from the widget again, as textEdited does not report text set by code.
  field_.box = ref_name_->text();
  const bool ok = field_.storclas(mode);
  show_box();
  emit stored(mode.toUpper(), ok);
  return ok;
}

bool RefCall::check_left() {
  // With checking off or no table, the name is accepted as typed and stored() is not emitted.
  if (!field_.docheck || !field_.has_table()) return true;
  field_.box = ref_name_->text();
  const bool next = field_.box_left();
  show_box();
  // The signal carries whether the name is valid, while the return value says whether the focus
  // moves on.
  emit stored(QStringLiteral("CHECK"), field_.IsValidOk);
  return next;
}

void RefCall::call() {
  if (in_call_ || !isEnabled()) return;
  // The picker takes the focus from the box; the flag keeps that FocusOut from running a check in
  // the middle of the pick.
  in_call_ = true;
  const bool ok = storclas(QStringLiteral("CALL"));
  in_call_ = false;
  if (in_grid_)
    leave_grid(true);  // the grid moves to the next cell whatever was picked
  else if (ok)
    focusNextChild();
  else
    ref_name_->setFocus();
}

bool RefCall::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ref_name_) {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      field_.lastkey = key->key();
      if (key->key() == Qt::Key_F1 && (key->modifiers() & Qt::AltModifier)) {
        call();
        return true;
      }
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
          key->key() == Qt::Key_Down) {
        if (!in_grid_) {
          focusNextChild();  // leaving the box runs the check
        } else if (!left_) {
          // Enter in a grid checks here and sets left_, so the FocusOut that follows as the editor
          // closes does not check again.
          const bool next = check_left();
          leave_grid(next);
        }
        return true;
      }
    } else if (event->type() == QEvent::FocusOut && !in_call_ && !left_) {
      // A focus loss in a grid closes the cell but passes false, since the user has already gone
      // elsewhere.
      check_left();
      if (in_grid_) leave_grid(false);
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace ism
