/*
 * Edits a user record, with its data split between two places: the name goes to the record buffer
 * through its own box, while the level and the two password texts go to the page object. The
 * handlers look the page up at each event and skip the page write if it is of another type. load()
 * empties the passwords, then takes the level and the enabled and visible states from the page's
 * access rules.
 */
#include "references/ui/EdUser.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include "references/ReferenceView.h"
#include "references/UserEditPage.h"

namespace ism {

EdUser::EdUser(ReferenceView& view, QWidget* parent) : EdKls(view, parent) {
  setObjectName(QStringLiteral("ed_user"));
  auto* grid = new QGridLayout(this);
  name_ = new TxtEdKls(view, QStringLiteral("us_name"), true, this);
  level_ = new QComboBox(this);
  level_->setObjectName(QStringLiteral("level"));
  level_->addItems(rights_level_captions());
  password_ = new QLineEdit(this);
  confirmation_ = new QLineEdit(this);
  for (QLineEdit* box : {password_, confirmation_}) {
    box->setMaxLength(10);
    box->setEchoMode(QLineEdit::Password);
  }
  password_->setObjectName(QStringLiteral("password"));
  confirmation_->setObjectName(QStringLiteral("confirmation"));
  password_caption_ = new QLabel(QString::fromUtf8("ПАРОЛЬ"), this);
  grid->addWidget(new QLabel(QString::fromUtf8("ИМЯ"), this), 0, 0);
  grid->addWidget(name_, 0, 1, 1, 2);
  grid->addWidget(new QLabel(QString::fromUtf8("ПРАВА"), this), 1, 0);
  grid->addWidget(level_, 1, 1, 1, 2);
  grid->addWidget(password_caption_, 2, 0);
  grid->addWidget(password_, 2, 1);
  grid->addWidget(confirmation_, 2, 2);
  grid->setRowStretch(3, 1);

  auto page = [this] { return dynamic_cast<UserEditPage*>(view_.edit_page()); };
  // activated fires for the user's choice only, so setCurrentIndex in load() does not mark the
  // window changed. Levels count from 1 and list entries from 0: picking index 2 sets level 3.
  connect(level_, &QComboBox::activated, this, [this, page](int index) {
    if (auto* p = page()) p->set_level(index + 1);
    view_.box_changed();
  });
  // Wires either password box; the member pointer says which page string receives the upper-cased
  // text.
  auto typed = [this, page](QLineEdit* box, QString UserEditPage::*member) {
    connect(box, &QLineEdit::textEdited, this, [this, box, page, member](const QString& text) {
      box->setText(text.toUpper());
      if (auto* p = page()) p->*member = box->text();
      view_.box_changed();
    });
  };
  typed(password_, &UserEditPage::password);
  typed(confirmation_, &UserEditPage::confirmation);
}

void EdUser::load() {
  auto* p = dynamic_cast<UserEditPage*>(view_.edit_page());
  name_->load();
  password_->clear();
  confirmation_->clear();
  // With no user page, the level and the access states stay as they were; the name and the emptied
  // passwords are already done.
  if (!p) return;
  // Reverse of the handler's index + 1: level 1 selects entry 0, and level 0 would give -1, which
  // selects nothing.
  level_->setCurrentIndex(p->level() - 1);
  const UserPageAccess& a = p->access();
  name_->setEnabled(a.name_enabled);
  level_->setEnabled(a.level_enabled);
  // The caption is hidden together with the boxes, so no label is left alone in the row.
  for (QWidget* w : {static_cast<QWidget*>(password_), static_cast<QWidget*>(confirmation_),
                     static_cast<QWidget*>(password_caption_)}) {
    w->setVisible(a.passwords_visible);
    w->setEnabled(a.passwords_visible);
  }
}

}  // namespace ism
