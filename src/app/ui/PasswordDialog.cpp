#include "app/ui/PasswordDialog.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace ism {

PasswordDialog::PasswordDialog(const QString& caption, const QString& wrong_caption,
                               std::function<bool(const QString&)> matches, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::CustomizeWindowHint),
      matches_(std::move(matches)),
      wrong_caption_(wrong_caption) {
  setObjectName(QStringLiteral("passw"));
  setWindowTitle(caption);
  setModal(true);
  setFixedSize(300, 72);

  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("password"));
  field_->setMaxLength(10);
  field_->setEchoMode(QLineEdit::Password);
  field_->setAlignment(Qt::AlignCenter);
  field_->setFixedWidth(140);
  QFont f = field_->font();
  f.setPointSize(f.pointSize() + 2);
  field_->setFont(f);
  field_->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(field_, 0, Qt::AlignCenter);

  // Upper case as the user types, keeping the cursor where it was.
  connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
    const QString upper = text.toUpper();
    if (upper == text) return;
    const int pos = field_->cursorPosition();
    field_->setText(upper);
    field_->setCursorPosition(pos);
  });
  connect(field_, &QLineEdit::returnPressed, this, &PasswordDialog::check);  // input methods

  wrong_timer_ = new QTimer(this);
  wrong_timer_->setSingleShot(true);
  connect(wrong_timer_, &QTimer::timeout, this, [this] { done(QDialog::Rejected); });
}

bool PasswordDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (showing_wrong_) {
      wrong_timer_->stop();
      done(QDialog::Rejected);
      return true;
    }
    // Enter and Tab leave the field; the dialog must not see the key as well (Enter would
    // end the refusal caption at once).
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
        key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      check();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void PasswordDialog::keyPressEvent(QKeyEvent* event) {
  if (showing_wrong_) {
    wrong_timer_->stop();
    done(QDialog::Rejected);
    return;
  }
  QDialog::keyPressEvent(event);  // Esc rejects
}

void PasswordDialog::reject() {
  refused_ = true;
  QDialog::reject();
}

void PasswordDialog::check() {
  if (checked_) return;
  checked_ = true;
  if (matches_ && matches_(field_->text())) {
    refused_ = false;
    done(QDialog::Accepted);
    return;
  }
  refused_ = true;
  showing_wrong_ = true;
  setWindowTitle(wrong_caption_);
  field_->setReadOnly(true);
  wrong_timer_->start(wrong_delay_ms_);
}

}  // namespace ism
