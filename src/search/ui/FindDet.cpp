/*
 * Runs a repeated search over a tree it knows only through the two callbacks of its FindTarget.
 * The position of the last match lives in find_state_, so searching again for the same text moves
 * on to the next node.
 */
#include "search/ui/FindDet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ism {

FindDet::FindDet(FindTarget target, QWidget* parent) : QDialog(parent), target_(std::move(target)) {
  setObjectName(QStringLiteral("find_det"));
  setWindowTitle(QStringLiteral("Найти ДОКУМЕНТ"));
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("ИСКАТЬ"), this));
  text_ = new QLineEdit(this);
  text_->setObjectName(QStringLiteral("Text1"));
  text_->setMinimumWidth(220);
  layout->addWidget(text_);
  find_ = new QPushButton(QStringLiteral("ПОИСК"), this);
  find_->setObjectName(QStringLiteral("ComFind"));
  find_->setAutoDefault(true);
  find_->setDefault(true);
  layout->addWidget(find_);
  connect(find_, &QPushButton::clicked, this, [this] { search(); });
  connect(text_, &QLineEdit::returnPressed, this, [this] { search(); });
}

bool FindDet::search() {
  // The texts are fetched anew for every search, so the hit is a position in the owner's current
  // list. Without the callback the list is empty and nothing is found.
  const QStringList texts = target_.texts ? target_.texts() : QStringList();
  const int hit = find_state_.next(texts, text_->text());
  if (hit >= 0 && target_.select) target_.select(hit);
  return hit >= 0;
}

}  // namespace ism
