/*
 * Shows the archiver path and lets the user pick another. A click runs choose(), which asks the
 * prompter, updates the box and then emits chosen(). set_path() fills the box without emitting, so
 * loading a stored path does not look like a user's choice.
 */
#include "widgets/ArchiverField.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include "platform/Prompter.h"

namespace ism {

ArchiverField::ArchiverField(Prompter& prompter, QWidget* parent)
    : QWidget(parent),
      prompter_(prompter),
      box_(new QLineEdit(this)),
      button_(new QToolButton(this)) {
  box_->setObjectName(QStringLiteral("rar"));
  box_->setReadOnly(true);
  button_->setObjectName(QStringLiteral("rar_choose"));
  button_->setText(QStringLiteral("..."));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(box_, 1);
  row->addWidget(button_);
  connect(button_, &QToolButton::clicked, this, [this] { choose(); });
}

void ArchiverField::set_path(const QString& spr_rar) {
  const QString path = spr_rar.trimmed();
  // text() returns this word too, so its result is not always a path.
  box_->setText(path.isEmpty() ? QStringLiteral("builtin") : path);
}

QString ArchiverField::text() const { return box_->text(); }

bool ArchiverField::choose() {
  // A path written on Windows ("C:\...\WinRar.exe") names no folder here: start at home.
  const QFileInfo shown(box_->text());
  // "builtin" is not absolute and so starts at home; "/usr/bin/rar" starts in /usr/bin if that
  // folder exists.
  const QString start =
      shown.isAbsolute() && shown.dir().exists() ? shown.absolutePath() : QDir::homePath();
  const auto file =
      prompter_.choose_file(QStringLiteral("WinRar"), start,
                            QStringLiteral("WinRar (rar *.exe *.EXE);;All files (*)"), false);
  if (!file || file->trimmed().isEmpty()) return false;
  box_->setText(file->trimmed());
  // Emitted after the box is set, so a directly connected slot already reads the new path from
  // text().
  emit chosen(file->trimmed());
  return true;
}

}  // namespace ism
