/*
 * Runs a reindex or repair on the interface thread and stays responsive by processing events from
 * inside the run. start() turns the controls into a request and lends the window to run_reindex
 * through env_.reindex. The progress overrides and the cancelled callback then run inside that
 * call. STOP and closing only set stop_requested_, which the callback hands to the run, while
 * running_ tells reject() that a run is still on the stack.
 */
#include "app/ui/ReindexWindow.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/ui/MarkedProgress.h"
#include "platform/Paths.h"
#include "settings/AppHost.h"

namespace ism {

// Members are initialised in the header's order, so ws_ and pause_ must stay declared ahead of
// env_, which is built from them.
ReindexWindow::ReindexWindow(AppHost& host, QWidget* parent)
    : QDialog(parent),
      host_(host),
      env_{host.globals(), ws_, host.prompter(), host.clock(), pause_, nullptr},
      list_(new QListWidget(this)),
      reindex_(new QRadioButton(QStringLiteral("REINDEX"), this)),
      repair_(new QRadioButton(QStringLiteral("REPAIR"), this)),
      from_(new QLineEdit(this)),
      bar_(new MarkedProgress(this)),
      counter_(new QLabel(this)),
      start_(new QPushButton(QStringLiteral("START"), this)),
      stop_(new QPushButton(QStringLiteral("STOP"), this)) {
  setWindowTitle(QStringLiteral("Переиндексация Баз Данных & Ремонт"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setObjectName(QStringLiteral("b_r"));
  entries_ = reindex_sources(env_);
  for (const ReindexSource& s : entries_) list_->addItem(s.caption);
  from_->setReadOnly(true);
  reindex_->setChecked(true);
  counter_->hide();
  stop_->setEnabled(false);

  auto* modes = new QGroupBox(this);
  auto* ml = new QVBoxLayout(modes);
  ml->addWidget(reindex_);
  ml->addWidget(repair_);
  auto* top = new QHBoxLayout;
  top->addWidget(list_, 1);
  top->addWidget(modes);
  auto* from_row = new QHBoxLayout;
  from_row->addWidget(new QLabel(QStringLiteral("FROM :"), this));
  from_row->addWidget(from_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(start_);
  buttons->addWidget(stop_);
  auto* v = new QVBoxLayout(this);
  v->addLayout(top);
  v->addLayout(from_row);
  v->addWidget(bar_);
  v->addWidget(counter_);
  v->addLayout(buttons);
  resize(560, 320);

  connect(list_, &QListWidget::currentRowChanged, this, [this] { source_changed(); });
  connect(start_, &QPushButton::clicked, this, [this] { start(); });
  connect(stop_, &QPushButton::clicked, this, [this] { stop_requested_ = true; });
  list_->setCurrentRow(0);
  // Called directly as well, because setCurrentRow(0) emits nothing when the row does not change,
  // as with an empty list.
  source_changed();
}

ReindexWindow::~ReindexWindow() = default;

void ReindexWindow::source_changed() {
  // currentRow() is -1 with no selection and is read as row 0; the size check then covers an empty
  // list.
  const int row = std::max(0, list_->currentRow());
  const QString branch = row < int(entries_.size()) ? entries_[size_t(row)].branch : QString();
  repair_->setEnabled(!branch.isEmpty());
  // Disabling REPAIR would leave it checked, so the mode is moved back to REINDEX.
  if (branch.isEmpty()) reindex_->setChecked(true);
  const QString soft = trim_right(host_.globals().SPR_soft);
  from_->setText(branch.isEmpty() ? soft : join_path(soft, branch));
}

ReindexReport ReindexWindow::start() {
  const int row = std::max(0, list_->currentRow());
  ReindexRequest r;
  r.branch = row < int(entries_.size()) ? entries_[size_t(row)].branch : QString();
  r.repair = repair_->isChecked() && !r.branch.isEmpty();
  // Events are processed before the flag is read, so a STOP click that queued up during the work
  // counts in this same call.
  r.cancelled = [this] {
    QApplication::processEvents();
    return stop_requested_;
  };
  running_ = true;
  // Cleared before the run, or a stop left from the previous run would cancel this one at once.
  stop_requested_ = false;
  start_->setEnabled(false);
  stop_->setEnabled(true);
  list_->setEnabled(false);
  if (r.repair) counter_->show();
  env_.reindex = this;
  ReindexReport report;
  try {
    report = run_reindex(env_, r);
  } catch (...) {
    env_.reindex = nullptr;
    running_ = false;
    throw;
  }
  env_.reindex = nullptr;
  running_ = false;
  counter_->hide();
  start_->setEnabled(true);
  stop_->setEnabled(false);
  list_->setEnabled(true);
  bar_->set_fraction(0);
  // Puts the source folder back in the field, which show_file() has overwritten with file paths.
  source_changed();
  return report;
}

void ReindexWindow::reject() {
  if (running_) {
    stop_requested_ = true;  // closes once the table at hand is done
    return;
  }
  QDialog::reject();
}

void ReindexWindow::show_file(const QString& path) {
  from_->setText(path);
  QApplication::processEvents();
}

void ReindexWindow::shape_col(double fraction) {
  bar_->set_fraction(fraction);
  QApplication::processEvents();
}

void ReindexWindow::show_counter(const QString& text) {
  counter_->setText(text);
  counter_->show();
  QApplication::processEvents();
}

// Only the text goes; the label keeps its place in the layout until start() hides it.
void ReindexWindow::hide_counter() { counter_->clear(); }

}  // namespace ism
