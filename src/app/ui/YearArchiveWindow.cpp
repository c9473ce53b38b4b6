#include "app/ui/YearArchiveWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/ui/MarkedProgress.h"
#include "archive/Archiver.h"
#include "settings/AppHost.h"

namespace ism {

YearArchiveWindow::YearArchiveWindow(AppHost& host, YearArchiveMode mode, QWidget* parent)
    : QDialog(parent),
      host_(host),
      mode_(mode),
      env_{host.globals(), ws_, host.prompter(), host.clock(), pause_, nullptr},
      pack_(new QRadioButton(this)),
      unpack_(new QRadioButton(this)),
      vessel_(new QComboBox(this)),
      year_(new QSpinBox(this)),
      dir_label_(new QLabel(this)),
      dir_(new QLineEdit(this)),
      archive_(new QLineEdit(this)),
      unfinished_(new QLabel(this)),
      rar_(new QLineEdit(this)),
      bar_(new MarkedProgress(this)),
      start_(new QPushButton(QStringLiteral("START"), this)) {
  const bool arch = mode == YearArchiveMode::Arch;
  setWindowTitle(arch ? QStringLiteral("Архивация / Извлечение из Архива ")
                      : QStringLiteral("Копирование / Восстановление из Архива"));
  setObjectName(QStringLiteral("to_arch"));
  pack_->setText(arch ? QStringLiteral("АРХИВАЦИЯ") : QStringLiteral("КОПИРОВАНИЕ"));
  unpack_->setText(arch ? QStringLiteral("ИЗВЛЕЧЕНИЕ") : QStringLiteral("ВОССТАНОВЛЕНИЕ"));
  pack_->setChecked(true);
  const Globals& g = host.globals();
  if (host.isShip()) {
    vessels_ = {{g.SPR_city.trimmed(), QStringLiteral("VES_DATA")}};
  } else {
    for (const ReindexSource& s : reindex_sources(env_))
      if (!s.branch.isEmpty()) vessels_.push_back(s);
  }
  for (const ReindexSource& s : vessels_) vessel_->addItem(s.caption);
  const int now = host.clock().today().year();
  year_->setRange(1992, now + 5);
  const int working = g.cur_year_fixt.toInt();
  year_->setValue(working >= 1992 ? working : now);
  for (QLineEdit* e : {dir_, archive_, rar_}) e->setReadOnly(true);
  rar_->setText(g.SPR_rar.trimmed().isEmpty() ? QStringLiteral("builtin") : g.SPR_rar.trimmed());
  unfinished_->setStyleSheet(QStringLiteral("color: red"));
  unfinished_->hide();

  auto* ops = new QHBoxLayout;
  ops->addWidget(pack_);
  ops->addWidget(unpack_);
  ops->addStretch();
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("ПОДРАЗДЕЛЕНИЕ"), vessel_);
  form->addRow(QStringLiteral("Год"), year_);
  form->addRow(dir_label_, dir_);
  form->addRow(QStringLiteral("Архив"), archive_);
  form->addRow(QString(), unfinished_);
  form->addRow(QStringLiteral("WinRAR"), rar_);
  auto* v = new QVBoxLayout(this);
  v->addLayout(ops);
  v->addLayout(form);
  v->addWidget(bar_);
  v->addWidget(start_, 0, Qt::AlignRight);
  resize(620, 300);
  if (host.isShip()) {
    // On board the vessel is the installation's own.
    for (QWidget* w : {static_cast<QWidget*>(vessel_), static_cast<QWidget*>(rar_)}) {
      w->hide();
      if (auto* label = form->labelForField(w)) label->hide();
    }
  }
  connect(pack_, &QRadioButton::toggled, this, [this] { update_paths(); });
  connect(vessel_, &QComboBox::currentIndexChanged, this, [this] { update_paths(); });
  connect(year_, &QSpinBox::valueChanged, this, [this] { update_paths(); });
  connect(start_, &QPushButton::clicked, this, [this] {
    if (start().ok) accept();
  });
  update_paths();
}

YearArchiveWindow::~YearArchiveWindow() = default;

QString YearArchiveWindow::vessel_name() const {
  const int i = vessel_->currentIndex();
  return i >= 0 && i < int(vessels_.size()) ? vessels_[size_t(i)].caption : QString();
}

QString YearArchiveWindow::branch() const {
  const int i = vessel_->currentIndex();
  return i >= 0 && i < int(vessels_.size()) ? vessels_[size_t(i)].branch : QString();
}

void YearArchiveWindow::update_paths() {
  const YearArchivePaths p = year_archive_paths(host_.globals(), mode_, vessel_name(), branch(),
                                                QString::number(year_->value()));
  const bool packing = pack_->isChecked();
  dir_label_->setText(packing ? QStringLiteral("В:") : QStringLiteral("ИЗ:"));
  dir_->setText(p.year_dir);
  archive_->setText(p.archive);
  unfinished_->setVisible(!p.unfinished.isEmpty());
  unfinished_->setText(QStringLiteral("Незавершённый архив: ") + p.unfinished);
  start_->setEnabled(packing ? p.can_pack : p.can_unpack);
}

YearArchiveResult YearArchiveWindow::start() {
  ArchiverConfig config;
  config.spr_rar = host_.globals().SPR_rar;
  auto archiver = make_archiver(config);
  const QString year = QString::number(year_->value());
  start_->setEnabled(false);
  auto progress = [this](double f, const QString&) {
    bar_->set_fraction(f);
    QApplication::processEvents();
    return true;
  };
  YearArchiveResult r;
  if (pack_->isChecked()) {
    r = pack_year(env_, *archiver, mode_, vessel_name(), branch(), year, progress);
  } else {
    const QString file = QFileInfo(archive_->text()).fileName().toUpper();
    if (!file.startsWith(vessel_name().trimmed().toUpper()) &&
        host_.prompter().question(QStringLiteral("Archives File Name Does Not Correspond to "
                                                 "Ship's Name.") +
                                      host_.globals().strend +
                                      QStringLiteral("Do You Want To Continue?"),
                                  Buttons::YesNo, Button::No) != Button::Yes) {
      update_paths();
      return r;
    }
    r = unpack_year(env_, *archiver, mode_, vessel_name(), branch(), year, progress);
  }
  bar_->set_fraction(0);
  update_paths();
  return r;
}

}  // namespace ism
