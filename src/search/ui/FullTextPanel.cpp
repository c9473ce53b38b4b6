/*
 * Runs a typed query against the full-text index, lists the hits and opens the chosen one. A
 * search first lists what the index holds now, then starts ism-admin as a child process; when that
 * ends with code 0, the query in the box is listed once more. Rows of the list and entries of the
 * hit vector share one order, so a row number is enough to find the place to open. The child
 * process reports through signals, so the window stays usable while the index is updated.
 */
#include "search/ui/FullTextPanel.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/Paths.h"
#include "search/FullTextUpdate.h"
#include "search/ui/GoToPlace.h"
#include "settings/AppHost.h"

namespace ism {
namespace {

// ism-admin beside the program, or in the build tree's tools folder.
QString admin_tool() {
  const QString dir = QCoreApplication::applicationDirPath();
  // Tried in this order and the first executable file wins. An empty result means no helper was
  // found, which start_update() reports under the box.
  for (const char* rel : {"/ism-admin", "/../tools/ism-admin", "/../../tools/ism-admin"})
    if (QFileInfo(dir + QLatin1String(rel)).isExecutable()) return dir + QLatin1String(rel);
  return {};
}

}  // namespace

// A page of 0 or less adds no page part. A library hit shows the last part of its path: library
// "/data/LIB" with page 3 gives "LIB / стр. 3".
QString hit_place_text(const FullTextPlace& p) {
  QString where;
  if (p.kind == QLatin1String("template"))
    where = QStringLiteral("%1 / %2").arg(p.base).arg(p.section);
  else if (p.kind == QLatin1String("document"))
    where = QStringLiteral("%1 / %2").arg(p.vessel).arg(p.year);
  else
    where = QFileInfo(p.library).fileName();
  if (p.page > 0) where += QStringLiteral(" / стр. %1").arg(p.page);
  return where;
}

// env_ is built from ws_ and pause_, so both must stay declared before it in the class.
FullTextPanel::FullTextPanel(AppHost& app, QWidget* parent)
    : QWidget(parent), app_(app), env_{app.globals(), ws_,    app.prompter(),
                                       app.clock(),   pause_, nullptr} {
  setObjectName(QStringLiteral("full_text"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* caption = new QLabel(QStringLiteral("Поиск по тексту:"), this);
  layout->addWidget(caption);
  box_ = new QLineEdit(this);
  box_->setObjectName(QStringLiteral("txtFullText"));
  box_->setPlaceholderText(QStringLiteral("слова из шаблонов, документов и библиотек"));
  connect(box_, &QLineEdit::returnPressed, this, [this] { search(); });
  layout->addWidget(box_);
  state_ = new QLabel(this);
  state_->setObjectName(QStringLiteral("lblIndex"));
  layout->addWidget(state_);
  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("lstHits"));
  list_->setColumnCount(3);
  list_->setHeaderLabels(
      {QStringLiteral("Где"), QStringLiteral("Документ"), QStringLiteral("Фрагмент")});
  list_->setRootIsDecorated(false);
  list_->setWordWrap(true);
  list_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  connect(list_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { open_hit(list_->indexOfTopLevelItem(item)); });
  layout->addWidget(list_, 1);
}

FullTextPanel::~FullTextPanel() {
  if (update_) {
    // Disconnect comes before kill: waitForFinished() can emit finished, and its handler would
    // then use a panel that is being destroyed.
    update_->disconnect(this);
    update_->kill();
    update_->waitForFinished(2000);
  }
}

// update_ is null until the first update and is kept after a run ends, so the process state has to
// be tested as well as the pointer.
bool FullTextPanel::updating() const { return update_ && update_->state() != QProcess::NotRunning; }

bool FullTextPanel::start_update() {
  if (updating()) return true;
  const QString tool = admin_tool();
  if (tool.isEmpty()) {
    state_->setText(QStringLiteral("Индекс не обновляется: нет программы ism-admin"));
    return false;
  }
  // The process object is created and connected once, then reused; connecting on each start would
  // make the handlers run several times per update.
  if (!update_) {
    update_ = new QProcess(this);
    connect(update_, &QProcess::readyReadStandardError, this, [this] {
      static const QRegularExpression progress(QStringLiteral("indexing (\\d+) of (\\d+)"));
      const QString out = QString::fromUtf8(update_->readAllStandardError());
      QRegularExpressionMatch m;
      // One read may hold several progress lines, and the last one wins: "indexing 3 of 90"
      // followed by "indexing 4 of 90" shows 4 of 90. Output without such a line leaves the label
      // as it was.
      for (auto it = progress.globalMatch(out); it.hasNext();) m = it.next();
      if (m.hasMatch())
        state_->setText(QStringLiteral("Индекс обновляется: %1 из %2 документов")
                            .arg(m.captured(1), m.captured(2)));
    });
    // The handler calls list_hits() and not search(), because search() would start another update
    // after each one that ends.
    connect(update_, &QProcess::finished, this, [this](int code, QProcess::ExitStatus) {
      state_->setText(code == 0 ? QStringLiteral("Индекс готов")
                                : QStringLiteral("Индекс не обновлён"));
      // What was stored meanwhile is in the index now: the last search is run again.
      if (code == 0 && !box_->text().trimmed().isEmpty()) list_hits();
    });
  }
  state_->setText(QStringLiteral("Индекс обновляется..."));
  update_->start(tool, {QStringLiteral("--installation"), trim_right(app_.globals().SPR_soft),
                        QStringLiteral("search-index")});
  return true;
}

void FullTextPanel::search() {
  if (list_hits()) start_update();  // documents stored meanwhile, then the hits again
}

bool FullTextPanel::list_hits() {
  // Cleared before anything can fail, so that no old hits remain beside an error and hits_ never
  // differs from the rows shown.
  hits_.clear();
  list_->clear();
  auto index = FullTextIndex::open_readonly(full_text_dir(app_.globals()));
  if (!index) {
    state_->setText(QStringLiteral("Индекс ещё строится ..."));
    start_update();
    return false;
  }
  auto hits = index->search(box_->text(), 50);
  if (!hits) {
    app_.prompter().message(QString::fromStdString(hits.error().message), Icon::Stop);
    return false;
  }
  hits_ = std::move(*hits);
  for (const FullTextHit& h : hits_)
    new QTreeWidgetItem(list_, {hit_place_text(h.place), h.place.name, h.snippet});
  if (!hits_.empty()) list_->setCurrentItem(list_->topLevelItem(0));
  return true;
}

bool FullTextPanel::open_hit(int row) {
  // Covers -1, which indexOfTopLevelItem() gives for an item that is not at the top level, and
  // rows past the end.
  if (row < 0 || row >= static_cast<int>(hits_.size())) return false;
  return go_to_hit(app_, env_, hits_[static_cast<size_t>(row)].place);
}

}  // namespace ism
