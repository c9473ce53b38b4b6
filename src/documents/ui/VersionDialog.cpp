/*
 * Edits the version text and date of one template element in a modal dialog. The stored values are
 * read once into loaded_, and each keystroke compares the fields with them to decide whether Save
 * is enabled. save() relies on that button state as its check before writing.
 */
#include "documents/ui/VersionDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "documents/ui/IsmWindow.h"

namespace ism {
namespace {

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

}  // namespace

void VersionDialog::open_for(IsmWindow& ism) {
  if (!ism.template_node_selected()) return;
  const QString key = ism.mkod_fix().trimmed();
  const DocumentTreeModel& m = ism.template_model();
  const QString caption = m.data(m.index_of_key(key)).toString();
  // The dialog is a child of the documents window, which may be destroyed while exec runs its
  // event loop. The QPointer is then null, and deleting null does nothing.
  QPointer<VersionDialog> dialog =
      new VersionDialog(ism.env(), ism.current_section(), key, caption, &ism);
  dialog->exec();
  delete dialog.data();
}

VersionDialog::VersionDialog(DataEnv& env, int section, const QString& key, const QString& caption,
                             QWidget* parent)
    : QDialog(parent), env_(env), section_(section), key_(key.trimmed()) {
  setObjectName(QStringLiteral("ed_head"));
  setWindowTitle(caption);
  setMinimumWidth(360);  // the caption is the element's name
  loaded_ = read_element_version(env_, section_, key_);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  checkn_ = new QLineEdit(loaded_.checkn, this);
  checkn_->setMaxLength(10);
  checkdate_ = new QLineEdit(loaded_.checkdate.toString(kDateFormat), this);
  checkdate_->setMaxLength(10);
  checkdate_->setPlaceholderText(QStringLiteral("ДД.ММ.ГГГГ"));
  form->addRow(QStringLiteral("ВЕРСИЯ"), checkn_);
  form->addRow(QStringLiteral("ДАТА"), checkdate_);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
  save_ = buttons->button(QDialogButtonBox::Save);
  // Nothing has changed yet; the fields were filled before the signals were connected, so their
  // first texts do not trigger the check.
  save_->setEnabled(false);
  auto changed = [this] {
    ElementVersion now = edited();
    // edited() sets found to true, so the loaded flag is put back and only the typed values can
    // make a difference.
    now.found = loaded_.found;
    // A blank date is allowed and stands for no date, but text such as 31.02.2024 gives an invalid
    // date and keeps Save disabled.
    const bool date_ok = checkdate_->text().trimmed().isEmpty() || now.checkdate.isValid();
    save_->setEnabled(loaded_.found && date_ok && !(now == loaded_));
  };
  connect(checkn_, &QLineEdit::textChanged, this, changed);
  connect(checkdate_, &QLineEdit::textChanged, this, changed);
  connect(buttons, &QDialogButtonBox::accepted, this, &VersionDialog::save);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

ElementVersion VersionDialog::edited() const {
  ElementVersion v;
  v.found = true;
  v.checkn = checkn_->text().trimmed();
  v.checkdate = QDate::fromString(checkdate_->text().trimmed(), kDateFormat);
  return v;
}

void VersionDialog::save() {
  // save() is public and can be called without the button, so its state is checked again.
  if (!save_->isEnabled()) return;
  if (write_element_version(env_, section_, key_, edited())) accept();
}

}  // namespace ism
