/*
 * Edits a department record and takes the name of a department to copy folders from. The text
 * boxes and the check box write to the record buffer, while the copy source goes to the page,
 * which checks it when the box loses focus. source_edited_ links typing to that check, and load()
 * resets it with the box.
 */
#include "references/ui/EdShip.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QTimer>

#include "references/ReferenceView.h"
#include "references/ShipEditPage.h"

namespace ism {

EdShip::EdShip(ReferenceView& view, QWidget* parent) : EdKls(view, parent) {
  setObjectName(QStringLiteral("ed_ship"));
  auto* form = new QFormLayout(this);
  shipname_ = new TxtEdKls(view, QStringLiteral("shipname"), true, this);
  shipnamer_ = new TxtEdKls(view, QStringLiteral("shipnamer"), true, this);
  type_ = new TxtEdKls(view, QStringLiteral("type"), false, this);
  source_ = new QLineEdit(this);
  source_->setObjectName(QStringLiteral("copy_source"));
  source_->setMaxLength(20);
  hide_ = new QCheckBox(QStringLiteral("Hide"), this);
  dir_br_ = new QLabel(this);
  form->addRow(QString::fromUtf8("Подразделение"), shipname_);
  form->addRow(QStringLiteral("BRANCH"), shipnamer_);
  form->addRow(QString::fromUtf8("Описание"), type_);
  form->addRow(QString::fromUtf8("Копировать Папки ИЗ ..."), source_);
  form->addRow(dir_br_, hide_);
  connect(hide_, &QCheckBox::toggled, this, [this](bool on) {
    view_.buffer().set(QStringLiteral("sh_hide"), on);
    view_.box_changed();
  });
  connect(source_, &QLineEdit::textEdited, this, [this](const QString& text) {
    source_->setText(text.toUpper());
    source_edited_ = true;
  });
  // Focus loss of a plain QLineEdit has no signal that tells it apart from Enter, so eventFilter
  // watches for it.
  source_->installEventFilter(this);
}

bool EdShip::eventFilter(QObject* watched, QEvent* event) {
  if (watched == source_ && event->type() == QEvent::FocusOut && source_edited_) {
    auto* page = dynamic_cast<ShipEditPage*>(view_.edit_page());
    if (page) {
      // The page gets the name before the check, so it holds a rejected name as well.
      page->copy_source = source_->text();
      if (!page->copy_source_left(source_->text())) {
        // The name is unknown: the box keeps the focus.
        QTimer::singleShot(0, source_, [this] { source_->setFocus(); });
      } else {
        source_edited_ = false;
      }
    }
  }
  return EdKls::eventFilter(watched, event);
}

void EdShip::load() {
  shipname_->load();
  shipnamer_->load();
  type_->load();
  source_->clear();
  source_edited_ = false;
  // Without the blocker, setChecked could emit toggled and mark a freshly loaded record as
  // changed.
  const QSignalBlocker block(hide_);
  hide_->setChecked(view_.buffer().value(QStringLiteral("sh_hide")).toBool());
  dir_br_->setText(view_.buffer().text(QStringLiteral("dir_br")).trimmed());
}

}  // namespace ism
