/*
 * Lets the user choose a date range, shows how many documents it holds and copies them to the
 * outgoing folder. recount() sets both the number shown and whether the copy button can be
 * pressed; copy() then runs over the same two dates and closes the dialog. Both work through the
 * one ExchangeSite, which the dialog owns for its whole life.
 */
#include "exchange/ui/OutgoingDialog.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "exchange/OutgoingCopy.h"

namespace ism {

OutgoingDialog::OutgoingDialog(std::unique_ptr<ExchangeSite> site, QWidget* parent)
    : QDialog(parent), site_(std::move(site)) {
  setObjectName(QStringLiteral("to_outgo"));
  setWindowTitle(QStringLiteral("Copy Documents to Outgoing Folder"));
  const QDate today = site_->today();
  // The range starts as the current month so far: opened on 17 May, it runs from 01.05 to 17.05.
  from_ = new QDateEdit(QDate(today.year(), today.month(), 1), this);
  to_ = new QDateEdit(today, this);
  for (QDateEdit* e : {from_, to_}) {
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    connect(e, &QDateEdit::editingFinished, this, [this] { recount(); });
  }
  number_ = new QLineEdit(this);
  number_->setReadOnly(true);
  number_->setMaximumWidth(80);
  copy_ = new QPushButton(QStringLiteral("КОПИРОВАТЬ"), this);
  auto* close = new QPushButton(QStringLiteral("ЗАКРЫТЬ"), this);
  connect(copy_, &QPushButton::clicked, this, &OutgoingDialog::copy);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("С:"), from_);
  form->addRow(QStringLiteral("По:"), to_);
  form->addRow(QStringLiteral("Док"), number_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(copy_);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  setMinimumWidth(380);
  site_->close_view();
  // Must stay after the widgets are made, since recount() reads both dates and writes number_ and
  // copy_.
  recount();
}

void OutgoingDialog::recount() {
  count_ = count_outgoing(*site_, from_->date(), to_->date());
  number_->setText(QString::number(count_));
  copy_->setEnabled(count_ > 0);
}

void OutgoingDialog::copy() {
  const ExchangeResult r = copy_to_outgoing(*site_, from_->date(), to_->date());
  if (!r.ok && !r.message.isEmpty()) site_->prompter().message(r.message, Icon::Stop);
  accept();
}

}  // namespace ism
