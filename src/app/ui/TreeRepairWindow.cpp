/*
 * Chooses between two repairs by the scope row: row 0 repairs the head table of the chosen base,
 * any other row the documents of that branch for the chosen year. update_fields() shows the path
 * for the current choice, and start() reads the same controls to run the repair synchronously.
 * During the run env_.reindex points at this window, whose shape_col() moves the bar and lets the
 * interface repaint.
 */
#include "app/ui/TreeRepairWindow.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include "app/ui/MarkedProgress.h"
#include "settings/AppHost.h"

namespace ism {

TreeRepairWindow::TreeRepairWindow(AppHost& host, QWidget* parent)
    : QDialog(parent),
      host_(host),
      env_{host.globals(), ws_, host.prompter(), host.clock(), pause_, nullptr},
      spr_klas_(host.globals().SPR_klas),
      scopes_(new QListWidget(this)),
      bases_(new QListWidget(this)),
      year_(new QSpinBox(this)),
      table_(new QLineEdit(this)),
      bar_(new MarkedProgress(this)),
      start_(new QPushButton(QStringLiteral("START"), this)) {
  setWindowTitle(QStringLiteral("Ремонт Структуры Дерева Документов"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setObjectName(QStringLiteral("tr_repair"));
  entries_ = reindex_sources(env_);
  for (const ReindexSource& s : entries_) scopes_->addItem(s.caption);
  bases_->addItems({QStringLiteral("SMS Documents"), QStringLiteral("PSC & SMS training"),
                    QStringLiteral("ISPS Code"), QStringLiteral("Company"),
                    QStringLiteral("Vessel")});
  const int now = host.clock().today().year();
  // The range is set before the value, because a spin box clamps to its range and the default one
  // ends at 99. If today is in 2024, the years run from 1992 to 2029.
  year_->setRange(1992, now + 5);
  const int working = host.globals().cur_year_fixt.toInt();
  // toInt() gives 0 for empty or non-numeric text, so the current year is used then.
  year_->setValue(working >= 1992 ? working : now);
  table_->setReadOnly(true);

  auto* grid = new QGridLayout(this);
  grid->addWidget(scopes_, 0, 0, 2, 1);
  grid->addWidget(bases_, 0, 1);
  auto* year_row = new QHBoxLayout;
  year_row->addWidget(new QLabel(QStringLiteral("Year"), this));
  year_row->addWidget(year_);
  year_row->addStretch();
  grid->addLayout(year_row, 1, 1);
  grid->addWidget(table_, 2, 0, 1, 2);
  grid->addWidget(bar_, 3, 0, 1, 2);
  grid->addWidget(start_, 4, 1, Qt::AlignRight);
  resize(600, 330);

  connect(scopes_, &QListWidget::currentRowChanged, this, [this] { update_fields(); });
  connect(bases_, &QListWidget::currentRowChanged, this, [this] { update_fields(); });
  connect(year_, &QSpinBox::valueChanged, this, [this] { update_fields(); });
  connect(start_, &QPushButton::clicked, this, [this] { start(); });
  // finished is emitted for accept and reject alike, so the saved value returns either way.
  connect(this, &QDialog::finished, this, [this] { host_.globals().SPR_klas = spr_klas_; });
  bases_->setCurrentRow(0);
  // With more than one scope the window opens on the second row, so the year is enabled and the
  // bases are not.
  scopes_->setCurrentRow(entries_.size() > 1 ? 1 : 0);
  update_fields();
}

TreeRepairWindow::~TreeRepairWindow() = default;

void TreeRepairWindow::update_fields() {
  const int row = std::max(0, scopes_->currentRow());
  const bool manuals = row == 0;
  bases_->setEnabled(manuals);
  year_->setEnabled(!manuals);
  if (manuals) {
    // Bases are numbered from 1: "SMS Documents" in row 0 is base 1 and "Vessel" in row 4 is base
    // 5.
    table_->setText(
        head_repair_path(host_.globals().base_dir(std::max(0, bases_->currentRow()) + 1)));
  } else {
    table_->setText(
        userdocs_repair_path(env_, entries_[size_t(row)].branch, QString::number(year_->value())));
  }
}

TreeRepairResult TreeRepairWindow::start() {
  const int row = std::max(0, scopes_->currentRow());
  // shape_col() processes events during the repair, so START is disabled first; a click could
  // otherwise begin a second repair inside this one.
  start_->setEnabled(false);
  env_.reindex = this;
  TreeRepairResult r;
  if (row == 0) {
    r = repair_head(env_, host_.globals().base_dir(std::max(0, bases_->currentRow()) + 1));
  } else {
    // On a ship the note is this fixed text instead of the branch caption.
    const QString note =
        host_.isShip() ? QStringLiteral("Документы Подразделения") : entries_[size_t(row)].caption;
    r = repair_userdocs(env_, entries_[size_t(row)].branch, QString::number(year_->value()), note);
  }
  env_.reindex = nullptr;
  bar_->set_fraction(0);
  start_->setEnabled(true);
  return r;
}

void TreeRepairWindow::shape_col(double fraction) {
  bar_->set_fraction(fraction);
  QApplication::processEvents();
}

}  // namespace ism
