/*
 * Turns a HeaderBuffer into a form and the form back into a buffer. The constructor keeps its own
 * copy of the buffer, fills the widgets from it and leaves out the rows a folder has no use for,
 * so their pointers stay null. Save and Cancel only close the dialog with accept or reject. The
 * caller asks for buffer() after an accepted exec(), while the dialog still exists.
 */
#include "documents/ui/HeaderDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace ism {

HeaderDialog::HeaderDialog(const QString& mode, const QString& display_name, const QString& group,
                           HeaderBuffer buffer, QWidget* parent)
    : QDialog(parent), buffer_(std::move(buffer)) {
  setObjectName(QStringLiteral("ed_ttrep"));
  setWindowTitle(QStringLiteral(" << ") + mode + QStringLiteral(" >> ") + display_name);
  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel(
      (mode == QLatin1String("EDIT") ? QStringLiteral("Вы редактируете элемент в группе")
                                     : QStringLiteral("Вы добавляете элемент в группу")) +
          QStringLiteral("\n<< ") + group + QStringLiteral(" >> ..."),
      this);
  layout->addWidget(heading);
  auto* form = new QFormLayout;
  note_ = new QLineEdit(buffer_.doc_note.trimmed(), this);
  // buffer() tests the same condition, so a name that could not be edited goes back as it came,
  // not as the trimmed text shown here.
  note_->setReadOnly(!buffer_.name_editable());
  form->addRow(QStringLiteral("Название Документа"), note_);
  const bool folder = buffer_.is_folder();
  if (!folder) {
    auto* date = new QLineEdit(buffer_.doc_date.toString(QStringLiteral("dd.MM.yyyy")), this);
    date->setReadOnly(true);
    form->addRow(QStringLiteral("Дата"), date);
    numb_ = new QLineEdit(buffer_.doc_numb.trimmed(), this);
    numb_->setMaxLength(15);
    form->addRow(QStringLiteral("Номер"), numb_);
  }
  dp_ = new QSpinBox(this);
  dp_->setRange(1, 5);
  // A grade outside 1 to 5 is shown as 5: 0 or 9 becomes 5, while 3 stays 3. Saving then stores
  // the 5 even if the user never touched the field.
  dp_->setValue(buffer_.num_dp < 1 || buffer_.num_dp > 5 ? 5 : buffer_.num_dp);
  form->addRow(QStringLiteral("Оценка DP"), dp_);
  if (!folder) {
    auto* page = new QWidget(this);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    // The two buttons share the parent page, which makes them exclude each other without a button
    // group.
    book_ = new QRadioButton(QStringLiteral("Book"), page);
    album_ = new QRadioButton(QStringLiteral("Album"), page);
    (buffer_.vert_hor == 2 ? album_ : book_)->setChecked(true);
    row->addWidget(book_);
    row->addWidget(album_);
    form->addRow(QStringLiteral("Страница"), page);
  }
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Save)->setEnabled(buffer_.can_save());
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

// Starts from the stored copy so that fields without a widget, such as the date, pass through
// unchanged. Null pointers mark the rows a folder lacks, and its number and orientation are left
// alone.
HeaderBuffer HeaderDialog::buffer() const {
  HeaderBuffer b = buffer_;
  if (b.name_editable()) b.doc_note = note_->text();
  if (numb_) b.doc_numb = numb_->text();
  b.num_dp = dp_->value();
  if (album_) b.vert_hor = album_->isChecked() ? 2 : 1;
  return b;
}

}  // namespace ism
