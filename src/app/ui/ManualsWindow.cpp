#include "app/ui/ManualsWindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>

#include "archive/Archiver.h"
#include "documents/ui/IsmWindow.h"
#include "exchange/ManualsImport.h"
#include "platform/Paths.h"
#include "settings/AppHost.h"
#include "widgets/ArchiverField.h"

namespace ism {
namespace {

QList<int> section_counts(const Globals& g) {
  QList<int> n;
  for (int b = 1; b <= 5; ++b) n << static_cast<int>(g.section_table(b).size());
  return n;
}

}  // namespace

ManualsWindow::ManualsWindow(AppHost& host, bool import, QWidget* parent)
    : QDialog(parent),
      host_(host),
      import_(import),
      env_{host.globals(), ws_, host.prompter(), host.clock(), pause_, nullptr},
      marks_(section_counts(host.globals())),
      package_(new QLineEdit(this)),
      target_(new QLineEdit(this)),
      rar_(new ArchiverField(host.prompter(), this)),
      list_(new QTreeWidget(this)),
      start_(new QPushButton(QStringLiteral("START"), this)) {
  const QString op = import ? QStringLiteral("IMPORT") : QStringLiteral("EXPORT");
  setWindowTitle(op + QStringLiteral(" DOCUMENTS"));
  setObjectName(QStringLiteral("exp_docs"));
  const Globals& g = host.globals();
  for (QLineEdit* e : {package_, target_}) e->setReadOnly(true);
  target_->setText(trim_right(g.SPR_soft));
  rar_->set_path(g.SPR_rar);
  // The program chosen with "..." is the archiver from now on.
  connect(rar_, &ArchiverField::chosen, this,
          [this](const QString& path) { host_.globals().SPR_rar = path; });
  if (import) {
    package_->setStyleSheet(QStringLiteral("border: 2px solid red"));
  } else {
    package_->setText(manuals_package_path(env_));
  }
  auto* browse = new QToolButton(this);
  browse->setText(QStringLiteral("..."));
  connect(browse, &QToolButton::clicked, this, [this] { choose_package(); });

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(import ? QStringLiteral("FROM:") : QStringLiteral("TO:"), this), 0, 0);
  grid->addWidget(package_, 0, 1);
  grid->addWidget(browse, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("SPR_soft"), this), 1, 0);
  grid->addWidget(target_, 1, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("WinRAR"), this), 2, 0);
  grid->addWidget(rar_, 2, 1, 1, 2);
  auto* bases = new QHBoxLayout;
  const char* tips[] = {"Описание Компании", "Конвенции", "Руководство по СУБ", "Берег", "Судно"};
  const char* names[] = {"COMPANY", "IMO", "SCHEMA", "OFFICE", "VESSEL"};
  for (int b = 1; b <= 5; ++b) {
    auto* button = new QToolButton(this);
    button->setText(QLatin1String(names[b - 1]));
    button->setToolTip(QString::fromUtf8(tips[b - 1]));
    button->setCheckable(true);
    button->setAutoExclusive(true);
    auto* box = new QCheckBox(this);
    buttons_[size_t(b - 1)] = button;
    boxes_[size_t(b - 1)] = box;
    auto* col = new QVBoxLayout;
    col->addWidget(button);
    col->addWidget(box, 0, Qt::AlignHCenter);
    bases->addLayout(col);
    connect(button, &QToolButton::clicked, this, [this, b] { show_base(b); });
    connect(box, &QCheckBox::clicked, this, [this, b](bool on) {
      marks_.set_all(b, on);
      sync_box(b);
      if (shown_ == b) show_base(b);
    });
    button->setEnabled(!import);
    box->setEnabled(!import);
  }
  grid->addLayout(bases, 3, 0, 1, 3);
  list_->setColumnCount(2);
  list_->setHeaderHidden(true);
  list_->setRootIsDecorated(false);
  list_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  list_->setEnabled(!import);
  connect(list_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { toggle_section(list_->indexOfTopLevelItem(item)); });
  grid->addWidget(list_, 4, 0, 1, 3);
  grid->addWidget(start_, 5, 2);
  connect(start_, &QPushButton::clicked, this, [this] { start(); });
  connect(this, &QDialog::finished, this, [this] {
    // The documents window reads its template trees again after an import.
    if (imported_)
      if (auto* ism = qobject_cast<IsmWindow*>(host_.form(QStringLiteral("ism"))))
        ism->refresh_head(false);
  });
  resize(560, 460);
  buttons_[0]->setChecked(true);
  show_base(1);
  start_->setEnabled(!package_->text().isEmpty());
}

ManualsWindow::~ManualsWindow() = default;

void ManualsWindow::show_base(int base) {
  shown_ = base;
  list_->clear();
  const SectionTable& titles = host_.globals().section_table(base);
  for (int s = 1; s <= marks_.sections(base); ++s) {
    auto* item = new QTreeWidgetItem(list_);
    item->setText(0, marks_.marked(base, s) ? QStringLiteral("X") : QStringLiteral(" "));
    item->setText(1, QStringLiteral("  ") + titles.value(s - 1).name_ru);
  }
}

void ManualsWindow::toggle_section(int row) {
  if (row < 0) return;
  marks_.toggle(shown_, row + 1);
  sync_box(shown_);
  show_base(shown_);
}

void ManualsWindow::sync_box(int base) {
  QCheckBox* box = boxes_[size_t(base - 1)];
  const QSignalBlocker block(box);
  const ManualsMarks::Box state = marks_.box(base);
  box->setChecked(state != ManualsMarks::Box::Clear);
  box->setEnabled(!import_ && state != ManualsMarks::Box::Some);
}

void ManualsWindow::choose_package() {
  const Globals& g = host_.globals();
  const auto file = host_.prompter().choose_file(
      import_ ? QStringLiteral("Import From") : QStringLiteral("Export Data"),
      trim_right(g.dir_mail_rukovod), QStringLiteral("*.rar *.zip"), !import_);
  if (file) package_->setText(*file);
  start_->setEnabled(!package_->text().isEmpty());
}

bool ManualsWindow::start() {
  const Globals& g = host_.globals();
  const QString op = import_ ? QStringLiteral("IMPORT") : QStringLiteral("EXPORT");
  if (archiver_missing(g.SPR_rar)) {
    host_.prompter().message(QStringLiteral("WinRar.exe Required ... "), Icon::Stop);
    return false;
  }
  if (package_->text().isEmpty()) {
    host_.prompter().message(QStringLiteral("Select File For ") + op + QStringLiteral(", Please"),
                             Icon::Stop);
    return false;
  }
  auto archiver = archiver_for(g);
  if (import_) {
    const ManualsImportResult r = import_manuals(env_, *archiver, package_->text());
    imported_ = imported_ || r.ok;
    return r.ok;
  }
  return export_manuals(env_, *archiver, package_->text(), marks_.selection()).ok;
}

}  // namespace ism
