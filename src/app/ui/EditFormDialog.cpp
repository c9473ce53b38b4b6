/*
 * Binds text boxes to a form's record buffer and runs the dialog around the form's life cycle. The
 * type of the value in the buffer decides the conversion both ways: shown_text fills a box, and
 * buffer_value turns each user edit back into that type before the form is asked again whether
 * saving is allowed. Edits therefore reach the buffer at once, while the record is saved only
 * through accept.
 */
#include "app/ui/EditFormDialog.h"

#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/EditForm.h"
#include "app/ui/Application.h"
#include "app/ui/Txt.h"

namespace ism {

namespace {

constexpr const char* kDateFormat = "dd.MM.yyyy";

QString shown_text(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::QDate: {
      const QDate d = value.toDate();
      return d.isValid() ? d.toString(QString::fromLatin1(kDateFormat)) : QString();
    }
    case QMetaType::Double:
      // Fifteen significant digits hide binary rounding: 0.1 shows as 0.1, where seventeen digits
      // would give 0.10000000000000001.
      return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::Bool:
      return value.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    default: {
      QString text = value.toString();
      while (text.endsWith(QLatin1Char(' '))) text.chop(1);
      return text;
    }
  }
}

// Only the type of kind matters, not its value. Unfinished input still yields a value of the same
// type: "01.0" becomes an invalid QDate, and an empty or unreadable number such as "12,5" becomes
// 0.
QVariant buffer_value(const QVariant& kind, const QString& text) {
  switch (kind.typeId()) {
    case QMetaType::QDate:
      return QDate::fromString(text.trimmed(), QString::fromLatin1(kDateFormat));
    case QMetaType::Double:
      return text.trimmed().toDouble();
    case QMetaType::Bool:
      return text.trimmed().toUpper().startsWith(QLatin1Char('T'));
    default:
      return text;
  }
}

}  // namespace

EditFormDialog::EditFormDialog(EditForm& form, QWidget* parent) : QDialog(parent), form_(form) {
  setObjectName(QStringLiteral("edit_form"));
  setWindowTitle(QStringLiteral(" << ") + form_.what_do() + QStringLiteral(" >>"));
  setModal(true);

  auto* layout = new QVBoxLayout(this);
  fields_ = new QFormLayout;
  layout->addLayout(fields_);
  layout->addStretch();

  yes_no1_ = new QWidget(this);
  yes_no1_->setObjectName(QStringLiteral("Yes_no1"));
  auto* buttons = new QHBoxLayout(yes_no1_);
  buttons->setContentsMargins(0, 0, 0, 0);
  ok_ = new QPushButton(QStringLiteral("OK"), yes_no1_);
  ok_->setObjectName(QStringLiteral("cmdOK"));
  ok_->setDefault(true);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), yes_no1_);
  cancel_->setObjectName(QStringLiteral("cmdCan"));
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  layout->addWidget(yes_no1_);

  connect(ok_, &QPushButton::clicked, this, &EditFormDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &EditFormDialog::reject);
  check_save();
}

Txt* EditFormDialog::add_text(const QString& caption, const QString& field) {
  auto* box = new Txt(this);
  box->setObjectName(field.toLower());
  const QVariant value = form_.buffer().value(field);
  const int width = form_.buffer().width(field);
  // A date takes the ten characters of dd.MM.yyyy whatever width the buffer reports; a width of 0
  // leaves the box at Qt's default limit.
  if (value.typeId() == QMetaType::QDate)
    box->setMaxLength(10);
  else if (width > 0)
    box->setMaxLength(width);
  box->setText(shown_text(value));
  // textEdited fires for the user's edits only, so the setText above neither writes to the buffer
  // nor sets waschanged_.
  connect(box, &QLineEdit::textEdited, this, [this, box, field] {
    form_.buffer().set(field, buffer_value(form_.buffer().value(field), box->text()));
    waschanged_ = true;
    check_save();
  });
  fields_->addRow(caption, box);
  return box;
}

void EditFormDialog::check_save() { ok_->setEnabled(form_.check_save()); }

void EditFormDialog::accept() {
  // This slot can be reached without a click on the button, so the enabled state is tested again;
  // a failed save leaves the dialog open with its input.
  if (!ok_->isEnabled() || !form_.save()) return;
  QDialog::accept();
}

bool run_edit_form(Application& app, EditForm& form,
                   const std::function<void(EditFormDialog&)>& build) {
  if (!form.open()) return false;
  bool saved = false;
  {
    // The inner block destroys the dialog, which holds a reference to the form, before
    // form.destroy() runs.
    EditFormDialog dialog(form, app.dialog_parent());
    if (build) build(dialog);
    // The constructor's check ran before build added rows or changed values, so the button state
    // is worked out again.
    dialog.check_save();
    app.prev_close(false);
    saved = dialog.exec() == QDialog::Accepted;
    app.prev_close(true);
  }
  form.destroy();
  return saved;
}

}  // namespace ism
