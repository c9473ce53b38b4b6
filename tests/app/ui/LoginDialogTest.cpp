/*
 * Drives the password dialog with synthetic key presses and checks whether it grants or refuses.
 * The fixture builds a dialog that checks against a hashed password; a script queued on a zero
 * timer then types into it while exec() runs its loop. The outcome is read from refused()
 * afterwards, so false means access was granted.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "app/LoginPassword.h"
#include "app/ui/PasswordDialog.h"

namespace ism {
namespace {

void key(QWidget* w, int k, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
  QApplication::sendEvent(w, &press);
}

void type(QLineEdit* field, const QString& text) {
  // The key code comes from the upper-case letter while the text keeps its case: 'a' is sent as
  // Key_A with "a", leaving the conversion to the field.
  for (QChar c : text) key(field, QKeySequence(QString(c).toUpper())[0].key(), QString(c));
}

class LoginDialogTest : public ::testing::Test {
 protected:
  PasswordDialog* make() {
    dialog_ = std::make_unique<PasswordDialog>(
        passw_caption(2), QString::fromUtf8(kPasswWrongCaption),
        [this](const QString& typed) { return password_.verify(typed); });
    dialog_->set_wrong_delay_ms(50);
    return dialog_.get();
  }
  // Runs the dialog; script runs once it shows.
  bool run(const std::function<void(PasswordDialog*)>& script) {
    PasswordDialog* d = make();
    // Queued before exec(), which does not return until the dialog closes.
    QTimer::singleShot(0, d, [d, script] { script(d); });
    d->exec();
    return d->refused();
  }

  HashedPassword password_ = HashedPassword::from_plain("ADMIN");
  std::unique_ptr<PasswordDialog> dialog_;
};

TEST_F(LoginDialogTest, LooksAsAGuardDialog) {
  PasswordDialog* d = make();
  EXPECT_EQ(d->size(), QSize(300, 72));
  EXPECT_EQ(d->windowTitle(), "Enter Admin Password, Please ...");
  EXPECT_EQ(d->field()->maxLength(), 10);
  EXPECT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(d->refused());  // closed without an answer: refused
}

TEST_F(LoginDialogTest, LowerCaseTypingMatchesAndEnterGrants) {
  EXPECT_FALSE(run([](PasswordDialog* d) {
    type(d->field(), "admin");
    EXPECT_EQ(d->field()->text(), "ADMIN");
    key(d->field(), Qt::Key_Return);
  }));
}

TEST_F(LoginDialogTest, TabLeavesTheFieldAndChecks) {
  EXPECT_FALSE(run([](PasswordDialog* d) {
    type(d->field(), "ADMIN");
    key(d->field(), Qt::Key_Tab);
  }));
}

TEST_F(LoginDialogTest, WrongPasswordShowsTheCaptionForItsTimeThenRefuses) {
  PasswordDialog* d = make();
  // Longer than the fixture's 50 ms, so the look at 100 ms falls while the caption still shows.
  d->set_wrong_delay_ms(300);
  QString caption;
  bool still_open = false;
  QTimer::singleShot(0, d, [&, d] {
    type(d->field(), "ADMIM");
    key(d->field(), Qt::Key_Return);
    QTimer::singleShot(100, d, [&, d] {
      caption = d->windowTitle();
      still_open = d->isVisible();
    });
  });
  d->exec();
  EXPECT_TRUE(d->refused());
  EXPECT_TRUE(still_open);
  EXPECT_EQ(caption, "The Password Is Not Correct ...");
}

TEST_F(LoginDialogTest, KeyDuringTheWrongCaptionClosesAtOnce) {
  dialog_.reset();
  PasswordDialog* d = make();
  // A minute's delay, so a prompt end can only come from the key press.
  d->set_wrong_delay_ms(60000);
  QTimer::singleShot(0, d, [d] {
    type(d->field(), "X");
    key(d->field(), Qt::Key_Return);
    key(d->field(), Qt::Key_Space, " ");
  });
  d->exec();
  EXPECT_TRUE(d->refused());
}

TEST_F(LoginDialogTest, EscRefuses) {
  EXPECT_TRUE(run([](PasswordDialog* d) {
    // The right password is typed but never submitted; Esc must not check it.
    type(d->field(), "ADMIN");
    key(d, Qt::Key_Escape);
  }));
}

}  // namespace
}  // namespace ism
