// The two function password dialogs, `passw` and `passwu`: 300 by 72 pixels, modal, centred,
// always on top, one field of 10 characters that upper-cases what is typed. Leaving the field
// (Enter or Tab) checks the text; a wrong text shows the refusal caption for two seconds or
// until a key is pressed, then the dialog closes refused. Esc closes it refused. The check
// itself is the caller's (LoginPassword.h), so the dialog holds no password.
#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;
class QTimer;

namespace ism {

class PasswordDialog final : public QDialog {
  Q_OBJECT
 public:
  // matches(typed) is true when the typed text is the password.
  PasswordDialog(const QString& caption, const QString& wrong_caption,
                 std::function<bool(const QString&)> matches, QWidget* parent = nullptr);

  // True when access is refused: a wrong password, Esc, or the dialog closed any other way.
  bool refused() const { return refused_; }

  QLineEdit* field() const { return field_; }
  // How long the refusal caption stays (two seconds; tests shorten it).
  void set_wrong_delay_ms(int ms) { wrong_delay_ms_ = ms; }
  bool showing_wrong() const { return showing_wrong_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  void check();

  std::function<bool(const QString&)> matches_;
  QString wrong_caption_;
  QLineEdit* field_;
  QTimer* wrong_timer_;
  int wrong_delay_ms_ = 2000;
  bool refused_ = true;
  bool checked_ = false;
  bool showing_wrong_ = false;
};

}  // namespace ism
