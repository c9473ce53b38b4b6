/*
 * Builds and runs the form for one crew member's record. The constructor lays out the boxes, loads
 * the record when it is given a key, and connects the line boxes so that typing in them
 * re-evaluates the OK button. entry() and set_entry() translate between the boxes and a
 * PersonEntry; the OK check and the save both go through entry(), so they judge the same values.
 * The key from save_person is kept in mP_kod_, where run_register_editor picks it up after the
 * dialog closes.
 */
#include "quality/ui/EdOffic.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "quality/ui/EdConf.h"

namespace ism {
namespace {

// Adding a and b to the layout makes them children of the new widget, so the two boxes share one
// field of the form.
QWidget* pair(QWidget* a, QWidget* b, QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(a);
  l->addWidget(b);
  return w;
}

QString date_text(const QDate& d) {
  return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

}  // namespace

EdOffic::EdOffic(DataEnv& env, const QByteArray& key, QWidget* parent)
    : QDialog(parent), env_(env), key_(key) {
  setObjectName(QStringLiteral("ed_offic"));
  setWindowTitle(QStringLiteral(" << %1 >>")
                     .arg(key.isEmpty() ? QStringLiteral("ADD") : QStringLiteral("EDIT")));
  name_ = new QLineEdit(this);
  name_lat_ = new QLineEdit(this);
  name_->setMaxLength(30);
  name_lat_->setMaxLength(30);
  position_ = new QComboBox(this);
  position_en_ = new QComboBox(this);
  // Row 0 is blank in both lists and stands for no position. Both lists must get their rows in the
  // same order, because the English one is set by row number alone.
  position_->addItem(QString(), QString());
  position_en_->addItem(QString());
  for (const ShipPosition& p : env.g.aPosition) {
    position_->addItem(p.name_ru, p.code);  // the code is the hidden second column
    position_en_->addItem(p.name_en);
  }
  position_en_->setEnabled(false);
  from_ = new QLineEdit(this);
  till_ = new QLineEdit(this);
  from_->setInputMask(QStringLiteral("99.99.9999"));
  till_->setInputMask(QStringLiteral("99.99.9999"));
  rem_ = new QPlainTextEdit(this);
  rem_en_ = new QPlainTextEdit(this);
  rem_->setMaximumHeight(80);
  rem_en_->setMaximumHeight(80);
  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

  auto* form = new QFormLayout(this);
  form->addRow(QStringLiteral("Персона - Ф.И.О (Рус/Eng)"), pair(name_, name_lat_, this));
  form->addRow(QStringLiteral("Должность (Рус/Eng)"), pair(position_, position_en_, this));
  form->addRow(QStringLiteral("Начало Службы"), from_);
  form->addRow(QStringLiteral("Окончание Службы"), till_);
  form->addRow(QStringLiteral("Комментарии (Рус/Eng)"), pair(rem_, rem_en_, this));
  form->addRow(buttons_);

  connect(position_, &QComboBox::currentIndexChanged, position_en_, &QComboBox::setCurrentIndex);
  for (QLineEdit* e : {name_, name_lat_, from_, till_})
    connect(e, &QLineEdit::textEdited, this, &EdOffic::check_save);
  connect(buttons_, &QDialogButtonBox::accepted, this, &EdOffic::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &EdOffic::reject);
  if (!key.isEmpty())
    if (auto e = load_person(env, key)) set_entry(*e);
  // textEdited fires for typing but not for setText, so the state of OK has to be set once here,
  // also for an empty form.
  check_save();
  resize(640, 320);
}

QPushButton* EdOffic::ok_button() const { return buttons_->button(QDialogButtonBox::Ok); }

PersonEntry EdOffic::entry() const {
  PersonEntry e;
  e.p_name = name_->text();
  e.p_namelat = name_lat_->text();
  e.p_position = position_->currentData().toString();
  // An empty masked box returns "..", which register_date turns into an invalid date; date_text
  // does the reverse and shows an invalid date as an empty box.
  e.p_datefrom = register_date(from_->text());
  e.p_datetill = register_date(till_->text());
  e.p_rem = rem_->toPlainText();
  e.l_rem = rem_en_->toPlainText();
  return e;
}

void EdOffic::set_entry(const PersonEntry& e) {
  name_->setText(e.p_name);
  name_lat_->setText(e.p_namelat);
  // findData gives -1 for a code that is not in the list; the blank row 0 is shown then.
  const int row = position_->findData(e.p_position.trimmed());
  position_->setCurrentIndex(row < 0 ? 0 : row);
  from_->setText(date_text(e.p_datefrom));
  till_->setText(date_text(e.p_datetill));
  rem_->setPlainText(e.p_rem);
  rem_en_->setPlainText(e.l_rem);
  check_save();
}

void EdOffic::check_save() { ok_button()->setEnabled(can_save(entry())); }

void EdOffic::accept() {
  const auto key = save_person(env_, key_, entry());
  // Without a key the dialog stays open with what was typed. On success mP_kod_ is set before
  // QDialog::accept ends exec().
  if (!key) return;
  mP_kod_ = *key;
  QDialog::accept();
}

std::optional<QByteArray> run_ed_offic(DataEnv& env, AppHost& host, const QByteArray& key,
                                       QWidget* parent) {
  return run_register_editor<EdOffic>(env, host, key, parent);
}

}  // namespace ism
