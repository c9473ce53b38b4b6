// The lookup field `ref_call` on a form: the name box `ref_name` and the button `ref_comm`
// ("R"). Leaving the box checks the typed name ("CHECK"); the button or Alt+F1 opens the
// reference window as a picker ("CALL"). The rules are LookupField's; hosts configure its
// targets through field() and react to stored().
#pragma once

#include "references/LookupField.h"

#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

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

 signals:
  void stored(const QString& mode, bool ok);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void call();

  LookupField field_;
  QLineEdit* ref_name_;
  QToolButton* ref_comm_;
  bool in_call_ = false;
};

}  // namespace ism
