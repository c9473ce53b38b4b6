/*
 * Collects the choices for an operative package and passes them to OperativeExport, which does the
 * packing. open() is the way in: it tests with a throwaway export object whether a package may be
 * made, and builds the window only if so. While the window is up, set_kind keeps the kind of
 * content, package path, document count and usable fields in step. start() then turns the fields
 * into an ExportRequest and decides from the outcome whether the window closes.
 */
#include "exchange/ui/ExportDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace ism {

ExportDialog* ExportDialog::open(std::unique_ptr<ExchangeSite> site, QWidget* parent) {
  // The probe refers to the site object, not to the unique_ptr, so moving the pointer into the
  // dialog below leaves that reference valid.
  OperativeExport probe(*site);
  if (const QString refused = probe.open(); !refused.isEmpty()) {
    site->prompter().message(refused, Icon::Stop);
    return nullptr;
  }
  return new ExportDialog(std::move(site), parent);
}

// export_ is built from *site_, so site_ must stay declared before it in the class: members are
// initialised in declaration order.
ExportDialog::ExportDialog(std::unique_ptr<ExchangeSite> site, QWidget* parent)
    : QDialog(parent), site_(std::move(site)), export_(*site_) {
  setObjectName(QStringLiteral("exp_ship"));
  setWindowTitle(QStringLiteral("Создание Экспортного Архива"));
  // The probe in open() was a separate object, so this one is opened for itself before its years,
  // path and count are asked for.
  export_.open();
  auto* vessel = new QLineEdit(site_->vessel(), this);
  vessel->setReadOnly(true);
  auto* side =
      new QLineEdit(site_->on_board() ? QStringLiteral("Branch") : QStringLiteral("Office"), this);
  side->setReadOnly(true);
  side->setMaximumWidth(70);
  addressee_ = new QLineEdit(this);
  addressee_->setMaxLength(30);
  comment_ = new QPlainTextEdit(this);
  comment_->setMaximumHeight(70);
  all_ = new QRadioButton(QStringLiteral("ВСЕ ДОКУМЕНТЫ"), this);
  mail_ = new QRadioButton(QStringLiteral("ИСХОДЯЩАЯ ПОЧТА"), this);
  mail_->setChecked(true);
  all_->setEnabled(site_->on_board());
  auto* group = new QButtonGroup(this);
  group->addButton(all_);
  group->addButton(mail_);
  year_ = new QComboBox(this);
  year_->addItems(export_.year_entries());
  count_ = new QLineEdit(this);
  count_->setReadOnly(true);
  count_->setMaximumWidth(60);
  registers_ =
      new QCheckBox(QStringLiteral("ВКЛЮЧИТЬ БАЗЫ: Non-conformities, Vessel's Crew"), this);
  auto* volumes = new QCheckBox(QStringLiteral("  РАЗБИТЬ АРХИВ НА ТОМА"), this);
  auto* volume_size = new QSpinBox(this);
  volume_size->setRange(10, 100000);
  volume_size->setSingleStep(10);
  volume_size->setValue(300);
  volumes->setEnabled(false);
  volume_size->setEnabled(false);
  package_ = new QLineEdit(this);
  package_->setReadOnly(true);
  start_ = new QPushButton(QStringLiteral("START"), this);
  auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
  connect(start_, &QPushButton::clicked, this, &ExportDialog::start);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  // Watching all_ alone is enough: the two buttons exclude each other, so choosing mail_ switches
  // all_ off and arrives here as false.
  connect(all_, &QRadioButton::toggled, this,
          [this](bool on) { set_kind(on ? PackageKind::AllData : PackageKind::OutgoingMail); });

  auto* form = new QFormLayout;
  auto* from = new QHBoxLayout;
  from->addWidget(vessel);
  from->addWidget(side);
  form->addRow(QStringLiteral("  СООБЩЕНИЕ ОТ:"), from);
  form->addRow(QStringLiteral("  КОМУ"), addressee_);
  form->addRow(QStringLiteral("  КОММЕНТАРИЙ"), comment_);
  auto* content = new QHBoxLayout;
  content->addWidget(all_);
  content->addWidget(mail_);
  content->addWidget(year_);
  content->addWidget(new QLabel(QStringLiteral("Док"), this));
  content->addWidget(count_);
  form->addRow(QStringLiteral("  ВКЛЮЧИТЬ В АРХИВ ДОКУМЕНТЫ"), content);
  form->addRow(QString(), registers_);
  auto* vol = new QHBoxLayout;
  vol->addWidget(volumes);
  vol->addWidget(new QLabel(QStringLiteral("Максимальный размер ТОМА, KB "), this));
  vol->addWidget(volume_size);
  form->addRow(QString(), vol);
  form->addRow(QStringLiteral("  РАСПОЛОЖЕНИЕ АРХИВА"), package_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(start_);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  resize(640, height());
  // mail_ was checked before the signal was connected, so the first state has to be set by hand,
  // after every widget that set_kind touches exists.
  set_kind(PackageKind::OutgoingMail);
}

void ExportDialog::set_kind(PackageKind kind) {
  // In the office the export object keeps the kind it has itself, and the path and count below
  // follow that.
  if (site_->on_board()) export_.set_kind(kind);
  package_->setText(export_.package_path());
  year_->setEnabled(kind == PackageKind::AllData);
  registers_->setEnabled(kind == PackageKind::OutgoingMail);
  const int n = export_.count();
  // A negative count shows as a blank field but still leaves START enabled. With 0 documents START
  // depends on last year's mail: 0 now and 3 left over enables it, 0 and 0 disables it.
  count_->setText(n < 0 ? QString() : QString::number(n));
  // Last year's outgoing mail left behind after New Year may still go (the export offers it).
  start_->setEnabled(n != 0 || export_.count_last_year() > 0);
}

void ExportDialog::start() {
  ExportRequest request;
  // Taken from the export object rather than from the radio buttons, since set_kind passes the
  // choice on only on board.
  request.kind = export_.kind();
  request.year = year_->currentText();
  request.addressee = addressee_->text();
  request.comment = comment_->toPlainText();
  request.registers = registers_->isChecked();
  setEnabled(false);
  const ExchangeResult r =
      export_.start(request, [this](double f, const QString& t) { return site_->progress(f, t); });
  setEnabled(true);
  // Only messages beginning with one of the two prefixes below keep the window open, so rewording
  // them in the export changes what happens here. Other failures go on to accept(), which means an
  // accepted dialog does not prove that a package was made.
  if (!r.ok) {
    if (!r.message.isEmpty()) site_->prompter().message(r.message, Icon::Stop);
    // An empty field keeps the window open for the user to fill it in.
    if (r.message.startsWith(QStringLiteral("Заполните")) ||
        r.message.startsWith(QStringLiteral("WinRar")))
      return;
  }
  accept();
}

}  // namespace ism
