/*
 * Edits one nonconformity record in a dialog, in Russian and English side by side. An empty key
 * adds a record; otherwise the record is loaded and set_entry() spreads it over the fields.
 * entry() does the reverse, and both can_save(), which controls the OK button, and the final save
 * work on what it returns. A new field therefore has to be added to both methods.
 */
#include "quality/ui/EdConf.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>


namespace ism {
namespace {

// Adding the two widgets to the layout makes the new container their parent, so the form can treat
// them as one field.
QWidget* pair(QWidget* a, QWidget* b, QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(a);
  l->addWidget(b);
  return w;
}

QLineEdit* line(int width, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setMaxLength(width);
  return e;
}

}  // namespace

// Gives an invalid date for text that is empty, incomplete or not in the calendar, such as
// "31.02.2024".
QDate register_date(const QString& text) {
  return QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
}

EdConf::EdConf(DataEnv& env, const QByteArray& key, QWidget* parent)
    : QDialog(parent), env_(env), key_(key) {
  setObjectName(QStringLiteral("ed_conf"));
  setWindowTitle(QStringLiteral(" << %1 >>")
                     .arg(key.isEmpty() ? QStringLiteral("ADD") : QStringLiteral("EDIT")));
  date_ = new QLineEdit(this);
  date_->setInputMask(QStringLiteral("99.99.9999"));
  type_ = new QComboBox(this);
  type_en_ = new QComboBox(this);
  // The blank entry takes index 0 in both lists, so 0 means no type and 2 means the second name of
  // typconf().
  type_->addItem(QString());
  type_en_->addItem(QString());
  type_->addItems(typconf());
  type_en_->addItems(typconfl());
  // The user cannot set the English type: it follows type_ by index, so typconf() and typconfl()
  // must keep the same order.
  type_en_->setEnabled(false);
  captain_ = line(30, this);
  captain_lat_ = line(30, this);
  stmeh_ = line(30, this);
  stmeh_lat_ = line(30, this);
  kodzam_ = line(30, this);
  namezam_ = new QPlainTextEdit(this);
  namezam_en_ = new QPlainTextEdit(this);
  action_ = new QPlainTextEdit(this);
  action_en_ = new QPlainTextEdit(this);
  for (QPlainTextEdit* t : {namezam_, namezam_en_, action_, action_en_}) t->setMaximumHeight(70);
  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

  auto* form = new QFormLayout(this);
  form->addRow(QStringLiteral("Дата"), date_);
  form->addRow(QStringLiteral("Тип Проверки (Рус/Eng)"), pair(type_, type_en_, this));
  form->addRow(QStringLiteral("Капитан (Рус/Eng)"), pair(captain_, captain_lat_, this));
  form->addRow(QStringLiteral("Ст.Механик (Рус/Eng)"), pair(stmeh_, stmeh_lat_, this));
  form->addRow(QStringLiteral("КОД НЕСООТВЕТСТВИЯ"), kodzam_);
  form->addRow(QStringLiteral("Описание Несоответствия (Рус/Eng)"),
               pair(namezam_, namezam_en_, this));
  form->addRow(QStringLiteral("Действия По Устранению Несоответствия (Рус/Eng)"),
               pair(action_, action_en_, this));
  form->addRow(buttons_);

  connect(type_, &QComboBox::currentIndexChanged, type_en_, &QComboBox::setCurrentIndex);
  // textEdited reports typing but not setText(), which is why set_entry() calls check_save()
  // itself.
  for (QLineEdit* e : {date_, captain_, captain_lat_, stmeh_, stmeh_lat_, kodzam_})
    connect(e, &QLineEdit::textEdited, this, &EdConf::check_save);
  connect(buttons_, &QDialogButtonBox::accepted, this, &EdConf::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &EdConf::reject);
  if (!key.isEmpty())
    if (auto e = load_nonconf(env, key)) set_entry(*e);
  check_save();
  resize(720, 460);
}

QPushButton* EdConf::ok_button() const { return buttons_->button(QDialogButtonBox::Ok); }

NonconfEntry EdConf::entry() const {
  NonconfEntry e;
  e.c_date = register_date(date_->text());
  // A combo box with nothing selected reports -1, which is stored as 0, no type.
  e.c_typ = type_->currentIndex() < 0 ? 0 : type_->currentIndex();
  e.c_captain = captain_->text();
  e.l_captain = captain_lat_->text();
  e.c_stmeh = stmeh_->text();
  e.l_stmeh = stmeh_lat_->text();
  e.c_kodzam = kodzam_->text();
  e.c_namezam = namezam_->toPlainText();
  e.l_namezam = namezam_en_->toPlainText();
  e.c_action = action_->toPlainText();
  e.l_action = action_en_->toPlainText();
  return e;
}

void EdConf::set_entry(const NonconfEntry& e) {
  date_->setText(e.c_date.isValid() ? e.c_date.toString(QStringLiteral("dd.MM.yyyy")) : QString());
  // The upper limit includes size() because of the blank entry: with three names, 0 to 3 are
  // valid. Other numbers show the blank.
  type_->setCurrentIndex(e.c_typ >= 0 && e.c_typ <= typconf().size() ? e.c_typ : 0);
  captain_->setText(e.c_captain);
  captain_lat_->setText(e.l_captain);
  stmeh_->setText(e.c_stmeh);
  stmeh_lat_->setText(e.l_stmeh);
  kodzam_->setText(e.c_kodzam);
  namezam_->setPlainText(e.c_namezam);
  namezam_en_->setPlainText(e.l_namezam);
  action_->setPlainText(e.c_action);
  action_en_->setPlainText(e.l_action);
  check_save();
}

void EdConf::check_save() { ok_button()->setEnabled(can_save(entry())); }

// When saving gives no key the dialog stays open with the input intact. On success the key is
// stored before QDialog::accept() ends the dialog, so it is there for whoever reads it afterwards.
void EdConf::accept() {
  const auto key = save_nonconf(env_, key_, entry());
  if (!key) return;
  mP_kod_ = *key;
  QDialog::accept();
}

std::optional<QByteArray> run_ed_conf(DataEnv& env, AppHost& host, const QByteArray& key,
                                      QWidget* parent) {
  return run_register_editor<EdConf>(env, host, key, parent);
}

}  // namespace ism
