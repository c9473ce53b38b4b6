/*
 * Runs one whole-vessel transfer from a modal form, either writing the initialisation package or
 * reading one in, as the operation text decides. The constructor builds the form and ends in
 * set_path, which holds START back until there is a path. START hands the path to export_init or
 * import_init together with the site's progress callback. What an import found stays in ship_name_
 * and do_refresh_ for the caller to read once the window has closed.
 */
#include "exchange/ui/ExpImpDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "exchange/InitExport.h"
#include "exchange/PackageImport.h"

namespace ism {

ExpImpDialog::ExpImpDialog(std::unique_ptr<ExchangeSite> site, QString operation, QWidget* parent)
    : QDialog(parent), site_(std::move(site)), what_do_(std::move(operation)) {
  setObjectName(QStringLiteral("exp_imp"));
  setWindowTitle(what_do_);
  const bool exporting = what_do_ == QLatin1String("EXPORT");
  path_ = new QLineEdit(this);
  path_->setReadOnly(true);
  if (!exporting) path_->setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid red; }"));
  auto* choose = new QToolButton(this);
  choose->setText(QStringLiteral("..."));
  connect(choose, &QToolButton::clicked, this, [this, exporting] {
    const auto f =
        exporting
            ? site_->prompter().choose_file(QStringLiteral("Export Data"), path_->text(),
                                            QStringLiteral("*.rar"), true)
            : site_->prompter().choose_file(QStringLiteral("Import From"), site_->g().dir_mail_in,
                                            QStringLiteral("*.rar *.RAR *.zip *.ISM"), false);
    // A cancelled chooser gives no value, so the earlier path and the state of START stay as they
    // were.
    if (f) set_path(*f);
  });
  auto* data = new QLineEdit(site_->vessel_dir(), this);
  data->setReadOnly(true);
  start_ = new QPushButton(QStringLiteral("START"), this);
  auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
  connect(start_, &QPushButton::clicked, this, &ExpImpDialog::start);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  auto* form = new QFormLayout;
  if (!site_->on_board()) {
    auto* vessel = new QLineEdit(site_->vessel(), this);
    vessel->setReadOnly(true);
    form->addRow(what_do_ + QStringLiteral(" АРХИВ Для"), vessel);
  }
  auto* row = new QHBoxLayout;
  row->addWidget(path_);
  row->addWidget(choose);
  form->addRow(exporting ? QStringLiteral("В:") : QStringLiteral("ИЗ:"), row);
  form->addRow(QString(), data);
  if (!site_->on_board()) {
    auto* rar = new QLineEdit(site_->g().SPR_rar.trimmed(), this);
    rar->setReadOnly(true);
    form->addRow(QStringLiteral("WinRAR"), rar);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(start_);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  resize(560, height());
  // Has to come after start_ is created, because set_path switches that button. An import begins
  // with an empty path, so START stays disabled until a file is chosen.
  set_path(exporting ? init_package_path(*site_) : QString());
}

void ExpImpDialog::set_path(const QString& path) {
  path_->setText(path);
  start_->setEnabled(!path.isEmpty());
}

void ExpImpDialog::start() {
  const auto progress = [this](double f, const QString& t) { return site_->progress(f, t); };
  // Disabling the dialog blocks a second START while the work reports progress. Enabling it again
  // leaves alone any child that was disabled on its own.
  setEnabled(false);
  ExchangeResult r;
  if (what_do_ == QLatin1String("EXPORT")) {
    r = export_init(*site_, path_->text(), progress);
  } else {
    const ImportResult in = import_init(*site_, path_->text(), progress);
    r = in.result;
    // Both values are taken before the result is checked, so a failed import that had already
    // extracted files still reports do_refresh.
    ship_name_ = in.ship_name;
    do_refresh_ = in.extracted;
  }
  setEnabled(true);
  if (!r.ok) {
    if (!r.message.isEmpty()) site_->prompter().message(r.message, Icon::Stop);
    return;
  }
  // A finished import closes the window; a finished export leaves it open with its path.
  if (what_do_ != QLatin1String("EXPORT")) accept();
}

}  // namespace ism
