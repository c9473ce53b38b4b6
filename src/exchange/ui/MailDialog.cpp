/*
 * Shows the mail packages of one list (incoming, sent or archive) and lets the user import, move,
 * delete, copy, print or send them. fill() is the centre: it reads the directory of the chosen
 * list into rows_ and rebuilds the tree from it, and it runs again after a change of list, year or
 * filter and after an import, move or delete. The actions find their package through selected(),
 * which leads from the current tree item back to its entry in rows_. Refusals of imports are kept
 * by file name in refused_, so they show again whenever the list is rebuilt.
 */
#include "exchange/ui/MailDialog.h"

#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTreeWidget>

#include "exchange/PackageImport.h"
#include "exchange/PackageNames.h"
#include "reports/ui/ReportPreview.h"
#include "settings/AppHost.h"

namespace ism {
namespace {

// These positions must match the order of the texts given to each item in fill(). The three
// columns are hidden and serve as storage: the file name is the key for selected(), and the
// comment feeds the box below the tree.
constexpr int kFileColumn = 0;
constexpr int kCommentColumn = 5;
constexpr int kSizeColumn = 6;

// The order of the tests is the order of precedence: damage hides everything else, and an imported
// package shows OK even if an earlier attempt was refused. A package that is none of these gets a
// blank state.
QString state_text(const MailRow& r, const QMap<QString, QString>& refused) {
  if (r.state == QLatin1String("damaged")) return QStringLiteral("ОШИБКА");
  if (r.imported) return QStringLiteral("OK");
  if (refused.contains(r.file)) return QStringLiteral("ОТКАЗ");
  return {};
}

}  // namespace

MailDialog::MailDialog(AppHost& app, SiteFactory site, QWidget* parent)
    : QDialog(parent), app_(app), site_(std::move(site)) {
  setObjectName(QStringLiteral("mail"));
  setWindowTitle(QStringLiteral("ПОЧТА (Входящие / Отправленные / Архив) "));
  choice_ = new QComboBox(this);
  // The entries must stand in the order of the enumerators, because list() casts the index of the
  // chosen entry straight to MailList.
  for (MailList l : {MailList::Incoming, MailList::Sent, MailList::Archive})
    choice_->addItem(mail_list_caption(l));
  const int now = app_.clock().now().date().year();
  year_ = new QSpinBox(this);
  // With a clock in 2024 the years run from 1992 to 2029. The range and value are set before the
  // signals are connected, so they do not start a fill() on a half-built window.
  year_->setRange(1992, now + 5);
  year_->setValue(now);
  year_->setEnabled(false);
  filter_ = new QLineEdit(this);
  filter_->setMaxLength(30);
  filter_->setPlaceholderText(QStringLiteral("ОТ ..."));
  tree_ = new QTreeWidget(this);
  tree_->setColumnCount(8);
  tree_->setRootIsDecorated(false);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  tree_->setHeaderLabels({QString(), mail_date_heading(MailList::Incoming), QStringLiteral("ОТ"),
                          QStringLiteral("КОМУ"), QStringLiteral("СОСТАВ"), QString(), QString(),
                          QString()});
  for (int c : {kFileColumn, kCommentColumn, kSizeColumn}) tree_->hideColumn(c);
  tree_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  comment_ = new QPlainTextEdit(this);
  comment_->setReadOnly(true);
  comment_->setMaximumHeight(60);

  // Each button made here also joins buttons_, which gives the layout its order from left to right
  // and set_busy() its list of what to switch off.
  const auto button = [this](const QString& text, const QString& tip, void (MailDialog::*slot)()) {
    auto* b = new QPushButton(text, this);
    b->setToolTip(tip);
    connect(b, &QPushButton::clicked, this, slot);
    buttons_ << b;
    return b;
  };
  import_ = button(QStringLiteral("Импорт"), QStringLiteral("ИМПОРТ Входящих Сообщений"),
                   &MailDialog::import_selected);
  button(QStringLiteral("Удалить"), QStringLiteral("Удалить Сообщение"),
         &MailDialog::delete_selected);
  move_ = button(QStringLiteral("В Архив"), QStringLiteral("Переместить в АРХИВ Почты СУБ"),
                 &MailDialog::move_selected);
  button(QStringLiteral("Файлы"), QStringLiteral("Расположение Файлов Сообщения"),
         &MailDialog::show_locations);
  button(QStringLiteral("Журнал"), QStringLiteral("Печать Журнала"), &MailDialog::print_journal);
  button(QStringLiteral("Копировать"), QStringLiteral("Копировать на Внешний Носитель"),
         &MailDialog::copy_selected);
  // The mail client button of the settings: a message with the package attached.
  if (app_.globals().SPR_outlook != 0 &&
      !QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty())
    mail_ = button(QStringLiteral("E-mail"), QStringLiteral("Отправить по электронной почте"),
                   &MailDialog::send_by_mail);
  auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  // Captions and the date heading are changed before fill(), so the new rows appear under the
  // matching heading. The year counts for the archive alone.
  connect(choice_, &QComboBox::currentIndexChanged, this, [this] {
    year_->setEnabled(list() == MailList::Archive);
    move_->setToolTip(list() == MailList::Archive
                          ? QStringLiteral("Восстановить Из АРХИВА Почты СУБ")
                          : QStringLiteral("Переместить в АРХИВ Почты СУБ"));
    move_->setText(list() == MailList::Archive ? QStringLiteral("Из Архива")
                                               : QStringLiteral("В Архив"));
    tree_->headerItem()->setText(1, mail_date_heading(list()));
    fill();
  });
  connect(year_, &QSpinBox::valueChanged, this, [this] { fill(); });
  connect(filter_, &QLineEdit::textChanged, this, [this] { fill(); });
  // The item is null when the tree is emptied, and the comment box is then cleared.
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    comment_->setPlainText(item ? item->text(kCommentColumn) : QString());
  });
  connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mail_list"));
    menu.addAction(QStringLiteral("&Move To/From Archives"), this, &MailDialog::move_selected);
    menu.addSeparator();
    QAction* del = menu.addAction(QStringLiteral("&Delete"), this, &MailDialog::delete_selected);
    del->setShortcut(QKeySequence::Delete);
    del->setStatusTip(QStringLiteral("Removes the selection"));
    // The position arrives in coordinates of the viewport, not of the tree with its header, so it
    // must be mapped from there or the menu would open too high.
    menu.exec(tree_->viewport()->mapToGlobal(at));
  });

  auto* top = new QHBoxLayout;
  top->addWidget(choice_, 1);
  top->addWidget(year_);
  top->addWidget(new QLabel(QStringLiteral("Фильтр"), this));
  top->addWidget(filter_, 1);
  auto* row = new QHBoxLayout;
  for (QPushButton* b : buttons_) row->addWidget(b);
  row->addStretch();
  row->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(tree_, 1);
  layout->addWidget(comment_);
  layout->addLayout(row);
  resize(820, 460);
  fill();
}

MailList MailDialog::list() const { return static_cast<MailList>(choice_->currentIndex()); }

// Replacing rows_ makes every pointer obtained from selected() invalid. The argument must not
// refer into rows_ either, since it is still compared after the replacement.
void MailDialog::fill(const QString& select) {
  rows_ = mail_rows(mail_list_dir(app_.globals(), list(), year_->value()), list(), filter_->text());
  tree_->clear();
  QTreeWidgetItem* chosen = nullptr;
  for (const MailRow& r : rows_) {
    auto* item = new QTreeWidgetItem(tree_, {r.file, r.date, r.from, r.to, r.content, r.comment,
                                             QString::number(r.size), state_text(r, refused_)});
    if (refused_.contains(r.file)) item->setToolTip(7, refused_.value(r.file));
    if (r.file == select) chosen = item;
  }
  // When the wanted file is gone or none was named, the first row is taken; an empty list leaves
  // no current item and a blank comment.
  if (!chosen && tree_->topLevelItemCount() > 0) chosen = tree_->topLevelItem(0);
  tree_->setCurrentItem(chosen);
  comment_->setPlainText(chosen ? chosen->text(kCommentColumn) : QString());
  import_->setEnabled(list() == MailList::Incoming);
}

// Returns a pointer into rows_, good only until the next fill(), or nullptr when nothing is
// selected.
const MailRow* MailDialog::selected() const {
  const QTreeWidgetItem* item = tree_->currentItem();
  if (!item) return nullptr;
  for (const MailRow& r : rows_)
    if (r.file == item->text(kFileColumn)) return &r;
  return nullptr;
}

void MailDialog::set_busy(bool busy) {
  for (QPushButton* b : buttons_) b->setEnabled(!busy);
  choice_->setEnabled(!busy);
  year_->setEnabled(!busy && list() == MailList::Archive);
  tree_->setEnabled(!busy);
  // The loop above has just enabled every button, so Import must be limited to the incoming list
  // again; the year is held to the archive in the same way.
  if (!busy) import_->setEnabled(list() == MailList::Incoming);
}

void MailDialog::import_selected() {
  const MailRow* row = selected();
  if (!row || list() != MailList::Incoming) return;
  // A copy, because the name is handed to fill() at the end, which replaces rows_.
  const MailRow r = *row;
  std::unique_ptr<ExchangeSite> site = site_ ? site_() : nullptr;
  if (!site) return;
  set_busy(true);
  was_import = false;
  const ImportResult in =
      import_package(*site, r.path, ImportOptions{},
                     [&](double f, const QString& t) { return site->progress(f, t); });
  // Follows the extraction, not the success of the import: it can be true although the result is a
  // refusal.
  was_import = in.extracted;
  set_busy(false);
  if (!in.result.ok && !in.result.message.isEmpty()) {
    // The reason is stored under the file name for the state column and its tooltip. A later
    // success removes it; a failure without a message leaves the entry untouched.
    refused_.insert(r.file, in.result.message);
    app_.prompter().message(in.result.message, Icon::Stop);
  } else if (in.result.ok) {
    refused_.remove(r.file);
  }
  fill(r.file);
}

void MailDialog::move_selected() {
  const MailRow* row = selected();
  if (!row) return;
  const ExchangeResult r = mail_move(app_.globals(), app_.prompter(), *row, list());
  if (!r.ok && !r.message.isEmpty()) app_.prompter().message(r.message, Icon::Stop);
  // No name is passed, since a moved package has left this list; the first row becomes current.
  fill();
}

void MailDialog::delete_selected() {
  const MailRow* row = selected();
  if (!row) return;
  // The neighbour is looked up before deleting and kept as a copy. With A, B and C, deleting B
  // selects C; deleting C finds no successor, so next stays empty and fill() falls back to A.
  QString next;
  for (size_t i = 0; i + 1 < rows_.size(); ++i)
    if (rows_[i].file == row->file) next = rows_[i + 1].file;
  const ExchangeResult r = mail_delete(app_.prompter(), *row);
  if (!r.ok && !r.message.isEmpty()) app_.prompter().message(r.message, Icon::Stop);
  fill(next);
}

void MailDialog::copy_selected() {
  const MailRow* row = selected();
  if (!row) return;
  // Copied so that the row stays usable whatever happens to rows_ while the folder chooser is
  // open.
  const MailRow r = *row;
  const auto dir = app_.prompter().choose_folder(
      choice_->currentText() + QStringLiteral(": Копирование") + u'\n' +
          QStringLiteral("Копировать ") + r.date + QStringLiteral(" в:"),
      QString());
  if (!dir) return;
  set_busy(true);
  const ExchangeResult res = mail_copy(app_.prompter(), r, *dir);
  set_busy(false);
  if (!res.ok && !res.message.isEmpty()) app_.prompter().message(res.message, Icon::Stop);
}

void MailDialog::show_locations() {
  if (const MailRow* row = selected())
    app_.prompter().message(mail_locations(app_.globals(), *row), Icon::Information);
}

void MailDialog::print_journal() {
  const ReportWriter writer = program_report_writer();
  // Prints all the rows now listed, so the list, year and filter in force decide the content, not
  // the selected row.
  const PrintBuffer rows = mail_journal(rows_);
  auto doc = writer.compose(QStringLiteral("JOURNAL"), rows,
                            mail_journal_properties(app_.globals(), list(), app_.clock().now()));
  if (!doc.ok()) {
    app_.prompter().message(QString::fromStdString(doc.error().message), Icon::Stop);
    return;
  }
  preview_report(writer, doc.value(), 0, 0, this);
}

void MailDialog::send_by_mail() {
  const MailRow* row = selected();
  if (!row) return;
  // completeBaseName drops just the last suffix: "a.part1.rar" gives the subject "a.part1".
  QStringList args{QStringLiteral("--subject"), QFileInfo(row->path).completeBaseName()};
  // A package split into volumes needs all its files, so each one gets its own --attach.
  for (const QString& f : volume_set_files(row->path)) args << QStringLiteral("--attach") << f;
  // The arguments go as a list without a shell, so names with spaces need no quoting. The process
  // is detached: the dialog neither waits for it nor learns whether the message was sent.
  QProcess::startDetached(QStringLiteral("xdg-email"), args);
}

}  // namespace ism
