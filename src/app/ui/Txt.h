// `txt`: the text box of the forms. `waschanged` becomes true after a change by the user (not
// after a change by the program), so a form can tell whether to ask "save changes?". Its
// shortcut menu is `edtshort`.
#pragma once

#include <QLineEdit>

namespace ism {

class Txt final : public QLineEdit {
  Q_OBJECT
 public:
  explicit Txt(QWidget* parent = nullptr);

  bool waschanged() const { return waschanged_; }
  void set_waschanged(bool changed) { waschanged_ = changed; }

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  bool waschanged_ = false;
};

}  // namespace ism
