/*
 * Runs the dialog that packs one vessel's year into an archive or brings it back, in ARCH or
 * BACKUP wording. Vessel code, year and the selected radio button are its inputs; a change of one
 * of them leads to update_paths(), which derives the directories from them and decides whether
 * START can be pressed. start() then hands the same inputs to pack_year() or unpack_year() and
 * refreshes the paths afterwards. mVes_ and mbranch_ are the shared state: on a ship the
 * constructor sets them once, elsewhere vessel_stored() derives the branch each time a vessel is
 * stored.
 */
#include "app/ui/YearArchiveWindow.h"

#include <QApplication>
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
#include "documents/OperativeVessels.h"
#include "references/ui/RefCall.h"
#include "settings/AppHost.h"
#include "widgets/ArchiverField.h"

namespace ism {

// Members are initialised in the order of their declaration, so env_ has to stay declared ahead of
// vessel_, whose constructor receives it.
YearArchiveWindow::YearArchiveWindow(AppHost& host, YearArchiveMode mode, QWidget* parent)
    : QDialog(parent),
      host_(host),
      mode_(mode),
      env_{host.globals(), ws_, host.prompter(), host.clock(), pause_, nullptr},
      pack_(new QRadioButton(this)),
      unpack_(new QRadioButton(this)),
      vessel_(new RefCall(env_, QStringLiteral("V_NSHIP"), this)),
      year_(new QSpinBox(this)),
      dir_label_(new QLabel(this)),
      dir_(new QLineEdit(this)),
      archive_(new QLineEdit(this)),
      unfinished_(new QLabel(this)),
      rar_(new ArchiverField(host.prompter(), this)),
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
  vessel_->setObjectName(QStringLiteral("vessel"));
  // The vessel's name is its code, as in the documents window.
  LookupField& field = vessel_->field();
  field.len_code = 20;
  field.isuppername = false;
  field.match_any_case = true;
  // The field reads and writes mVes_ directly, so by the time stored is handled the chosen code is
  // already there for vessel_stored() to trim.
  field.code_target.kind = LookupTarget::Variable;
  field.code_target.get = [this] { return mVes_; };
  field.code_target.set = [this](const QString& v) { mVes_ = v; };
  vessel_->ref_name()->setMaxLength(20);
  // On a ship the vessel field is hidden further down and vessel_stored() has no selection to
  // react to, so name and branch are both set here.
  if (host.isShip()) {
    mVes_ = g.SPR_city.trimmed();
    mbranch_ = QStringLiteral("VES_DATA");
  }
  const int now = host.clock().today().year();
  year_->setRange(1992, now + 5);
  // An empty or non-numeric working year converts to 0 and so falls back to the current year; a
  // year beyond the range is clamped by the spin box. With the clock in 2030 the range is 1992 to
  // 2035.
  const int working = g.cur_year_fixt.toInt();
  year_->setValue(working >= 1992 ? working : now);
  for (QLineEdit* e : {dir_, archive_}) e->setReadOnly(true);
  rar_->set_path(g.SPR_rar);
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
  // The two radio buttons share a parent and exclude each other, so pack_ toggles on a change in
  // either direction and one connection covers both.
  connect(pack_, &QRadioButton::toggled, this, [this] { update_paths(); });
  connect(vessel_, &RefCall::stored, this, [this] { vessel_stored(); });
  connect(year_, &QSpinBox::valueChanged, this, [this] { update_paths(); });
  // The program chosen with "..." is the archiver from now on.
  connect(rar_, &ArchiverField::chosen, this,
          [this](const QString& path) { host_.globals().SPR_rar = path; });
  connect(start_, &QPushButton::clicked, this, [this] {
    if (start().ok) accept();
  });
  // The values above were set before the signals were connected, so the first fill needs its own
  // call.
  update_paths();
}

YearArchiveWindow::~YearArchiveWindow() = default;

void YearArchiveWindow::vessel_stored() {
  mVes_ = mVes_.trimmed();
  mbranch_ = vessel_branch(env_, mVes_);
  update_paths();
}

// Recomputes the paths from the current inputs on each call and keeps no copy of them, so it also
// serves to pick up what an operation has changed on disk.
void YearArchiveWindow::update_paths() {
  const YearArchivePaths p =
      year_archive_paths(host_.globals(), mode_, mVes_, mbranch_, QString::number(year_->value()));
  const bool packing = pack_->isChecked();
  dir_label_->setText(packing ? QStringLiteral("В:") : QStringLiteral("ИЗ:"));
  dir_->setText(p.year_dir);
  archive_->setText(p.archive);
  unfinished_->setVisible(!p.unfinished.isEmpty());
  unfinished_->setText(QStringLiteral("Незавершённый архив: ") + p.unfinished);
  start_->setEnabled(packing ? p.can_pack : p.can_unpack);
}

YearArchiveResult YearArchiveWindow::start() {
  auto archiver = archiver_for(host_.globals());
  const QString year = QString::number(year_->value());
  // The progress callback processes events while the work is running, so clicks can arrive in the
  // middle of it. Every way out below goes through update_paths(), which sets the button again.
  start_->setEnabled(false);
  auto progress = [this](double f, const QString&) {
    bar_->set_fraction(f);
    QApplication::processEvents();
    return true;
  };
  YearArchiveResult r;
  if (pack_->isChecked()) {
    r = pack_year(env_, *archiver, mode_, mVes_, mbranch_, year, progress);
  } else {
    const QString file = QFileInfo(archive_->text()).fileName().toUpper();
    // Only unpacking asks this: for vessel "Orion" a file ORION20.RAR goes ahead without a
    // question, while VEGA20.RAR needs a Yes, with No as the default.
    if (!file.startsWith(mVes_.trimmed().toUpper()) &&
        host_.prompter().question(QStringLiteral("Archives File Name Does Not Correspond to "
                                                 "Ship's Name.") +
                                      host_.globals().strend +
                                      QStringLiteral("Do You Want To Continue?"),
                                  Buttons::YesNo, Button::No) != Button::Yes) {
      update_paths();
      return r;
    }
    r = unpack_year(env_, *archiver, mode_, mVes_, mbranch_, year, progress);
  }
  bar_->set_fraction(0);
  update_paths();
  return r;
}

}  // namespace ism
