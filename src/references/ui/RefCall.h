// The lookup field `ref_call`: the name box `ref_name` and the button `ref_comm` ("R").
// Leaving the box checks the typed name ("CHECK"); the button or Alt+F1 opens the reference
// window as a picker ("CALL"). The rules are LookupField's; hosts configure its targets
// through field() and react to stored().
//
// On a form the focus moves on after a good check left with Enter or Down and after a pick,
// back into the box after an empty pick. In a grid column (place_in_grid, used by
// RefCallDelegate) the field leaves its cell instead: left() tells whether the grid moves on
// to the next cell of the row.
#pragma once

#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

#include "references/LookupField.h"

namespace ism {

class RefCall final : public QWidget {
  Q_OBJECT
 public:
  RefCall(DataEnv& env, const QString& nkl, QWidget* parent = nullptr);

  LookupField& field() { return field_; }
  QLineEdit* ref_name() const { return ref_name_; }
  QToolButton* ref_comm() const { return ref_comm_; }

  // storclas: "CHECK" or "CALL", then the box shows the result and stored() is emitted.
  bool storclas(const QString& mode);
  // initname and show it.
  void initname();
  void show_box();
  // The button's action (also Alt+F1 in the box).
  void call();

  // The field stands in a grid column (cl_parent "GRID").
  void place_in_grid();
  bool in_grid() const { return in_grid_; }

 signals:
  void stored(const QString& mode, bool ok);
  // In a grid: the box was left (once); next_cell after a pick or a good check left with Enter
  // or Down.
  void left(bool next_cell);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // CHECK when the box is left with docheck; true when the focus moves on as with Tab.
  bool check_left();
  void leave_grid(bool next_cell);

  LookupField field_;
  QLineEdit* ref_name_;
  QToolButton* ref_comm_;
  bool in_call_ = false;
  bool in_grid_ = false;
  bool left_ = false;
};

}  // namespace ism
