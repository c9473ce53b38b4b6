/*
 * Builds the dialog that asks for an element's name and, for a new document, its file. Every
 * change of either field ends in check_save(), which alone decides whether "SAVE" can be pressed.
 * The dialog stores nothing itself: the caller reads name() and file() after it was accepted.
 */
#include "search/ui/EdLibr.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/Paths.h"
#include "platform/Prompter.h"

namespace ism {

QString EdLibr::caption(const QString& action) {
  if (action == QLatin1String("ADD_FOLD")) return QStringLiteral("Добавление папки");
  if (action == QLatin1String("ADD_DOC")) return QStringLiteral("Добавление документа");
  return QStringLiteral("Редактирование документа");
}

EdLibr::EdLibr(const QString& action, const QString& name, Prompter& prompter, QWidget* parent)
    : QDialog(parent), action_(action), prompter_(prompter) {
  setObjectName(QStringLiteral("ed_libr"));
  setWindowTitle(caption(action));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Название"), this), 0, 0);
  name_ = new QLineEdit(name, this);
  name_->setObjectName(QStringLiteral("txtName"));
  // The same limit as the table's NM field, so a typed name is not cut when it is stored.
  name_->setMaxLength(100);
  name_->setMinimumWidth(360);
  grid->addWidget(name_, 0, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("ФАЙЛ"), this), 1, 0);
  file_ = new QLineEdit(this);
  file_->setObjectName(QStringLiteral("txtFile"));
  file_->setReadOnly(true);
  grid->addWidget(file_, 1, 1);
  file_button_ = new QPushButton(QStringLiteral("..."), this);
  file_button_->setObjectName(QStringLiteral("ComFile"));
  file_button_->setToolTip(QStringLiteral("Document's File"));
  file_button_->setEnabled(action_ == QLatin1String("ADD_DOC"));
  grid->addWidget(file_button_, 1, 2);
  auto* buttons = new QHBoxLayout;
  save_ = new QPushButton(QStringLiteral("SAVE"), this);
  save_->setObjectName(QStringLiteral("ComSave"));
  auto* cancel = new QPushButton(QStringLiteral("CANCEL"), this);
  cancel->setObjectName(QStringLiteral("ComCancel"));
  buttons->addStretch();
  buttons->addWidget(save_);
  buttons->addWidget(cancel);
  grid->addLayout(buttons, 2, 0, 1, 3);
  connect(name_, &QLineEdit::textChanged, this, [this] { check_save(); });
  connect(file_button_, &QPushButton::clicked, this, [this] { choose_file(); });
  connect(save_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // The name was put in before textChanged was connected, so the first state of "SAVE" has to be
  // computed here, once save_ exists.
  check_save();
}

QString EdLibr::name() const { return name_->text(); }
QString EdLibr::file() const { return file_->text(); }

void EdLibr::set_file(const QString& file) {
  // No signal of the file box is connected, so check_save() has to be called by hand after the
  // text changes.
  file_->setText(file);
  check_save();
}

void EdLibr::choose_file() {
  // A choice that returns no value leaves the former file in place.
  if (auto f = prompter_.choose_file(QStringLiteral("Library File"), file_->text(),
                                     QStringLiteral("*.pdf"), false))
    set_file(*f);
}

void EdLibr::check_save() {
  // A name of blanks only counts as empty. For "ADD_DOC" the file is checked for existence only;
  // whether it is a PDF is decided by Library::add_document().
  bool ok = !name_->text().trimmed().isEmpty();
  if (action_ == QLatin1String("ADD_DOC"))
    ok = ok && !file_->text().trimmed().isEmpty() && file_exists(file_->text());
  save_->setEnabled(ok);
}

}  // namespace ism
