// `edt`: the long-text box of the forms (memo fields), with the shortcut menu `edtshort`.
#pragma once

#include <QPlainTextEdit>

namespace ism {

class Edt final : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit Edt(QWidget* parent = nullptr);

  bool waschanged() const { return waschanged_; }
  void set_waschanged(bool changed) { waschanged_ = changed; }
  // Sets the text as the program does: not a user change.
  void set_value(const QString& text);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  bool waschanged_ = false;
  bool setting_ = false;
};

}  // namespace ism
