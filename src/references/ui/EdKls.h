// The edit-page container `ed_kls` and its text box `txt_ed_kls`: the widgets of one
// reference book's edit page, bound to the window's record buffer. Each book has its own
// subclass (EdShip, EdUser, EdIsmTyp, EdIsmRem, EdPosit).
#pragma once

#include <QLineEdit>
#include <QWidget>

namespace ism {

class ReferenceView;

// txt_ed_kls: bound to a buffer field; every change by the user writes the buffer, marks the
// window changed and re-evaluates its save button.
class TxtEdKls final : public QLineEdit {
  Q_OBJECT
 public:
  TxtEdKls(ReferenceView& view, QString field, bool upper, QWidget* parent = nullptr);
  void load();  // from the buffer
  const QString& field() const { return field_; }

 signals:
  void left_after_change();

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  ReferenceView& view_;
  QString field_;
  bool upper_;
  bool edited_ = false;
};

class EdKls : public QWidget {
  Q_OBJECT
 public:
  EdKls(ReferenceView& view, QWidget* parent = nullptr) : QWidget(parent), view_(view) {}
  // The page was refreshed for "EDIT" or "ADD": show the buffer and the page's state.
  virtual void load() = 0;

 protected:
  ReferenceView& view_;
};

// The widget of an edit page class; nullptr for an unknown name.
EdKls* make_ed_kls(const QString& nam_edit, ReferenceView& view, QWidget* parent);

}  // namespace ism
