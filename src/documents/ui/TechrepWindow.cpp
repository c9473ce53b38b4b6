/*
 * Shows one stored document at a time, either as rendered pages in a scroll area or as a single
 * picture, and swaps the two displays as the selection changes. refresh_exp reads the record and,
 * for a document, asks the renderer for page 1; the answer comes back through show_rendered, which
 * then asks for the rest. tickets_ ties the two together: it holds the requests still awaited, and
 * an answer whose ticket is not in it is dropped. A new selection therefore cancels and empties
 * that list before making its own request.
 */
#include "documents/ui/TechrepWindow.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "documents/EmbeddedRecords.h"
#include "documents/ui/IsmWindow.h"
#include "documents/ui/PageDisplay.h"
#include "platform/DocumentRenderer.h"
#include "platform/EditSession.h"
#include "platform/Paths.h"
#include "references/ui/RefCall.h"
#include "settings/CommonProcedures.h"
#include "widgets/ToggledSubWindow.h"

namespace ism {

TechrepWindow::TechrepWindow(Globals& g, Prompter& prompter, IsmWindow* source, QWidget* parent)
    : QWidget(parent),
      g_(g),
      prompter_(prompter),
      source_(source),
      renderer_(shared_renderer(renderer_options_for(g.dir_tmp.trimmed()))) {
  setObjectName(QStringLiteral("techrep"));
  setWindowTitle(QStringLiteral("Technical Reports"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 5, 5);
  ole1_ = new QScrollArea(this);
  ole1_->setObjectName(QStringLiteral("ole1"));
  ole1_->setBackgroundRole(QPalette::Dark);
  ole1_->setWidgetResizable(true);
  ole1_->setContextMenuPolicy(Qt::NoContextMenu);  // no verbs on the object
  pages_ = new QWidget(ole1_);
  pages_layout_ = new QVBoxLayout(pages_);
  pages_layout_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  pages_layout_->setSpacing(8);
  message_ = new QLabel(pages_);
  message_->setWordWrap(true);
  message_->setAlignment(Qt::AlignCenter);
  pages_layout_->addWidget(message_);
  ole1_->setWidget(pages_);
  Oleimage1_ = new PageDisplay(this);
  Oleimage1_->setObjectName(QStringLiteral("Oleimage1"));
  Oleimage1_->hide();
  layout->addWidget(ole1_);
  layout->addWidget(Oleimage1_);
  connect(&renderer_, &DocumentRenderer::page_ready, this, &TechrepWindow::show_rendered);
  // Base name of the temporary picture file; the extension is kept apart in fil_ext_ and joined at
  // each use, because it changes with the picture shown.
  fil_doc_ = join_path(g_.dir_tmp.trimmed(), QStringLiteral("I") + NAME_TMP(SystemClock()));
  // Once a run: edits that a crash left unstored are pointed out, the rest tidied away.
  static bool tidied = false;
  if (!tidied) {
    tidied = true;
    const QStringList kept = tidy_leftover_edits(g_.dir_tmp.trimmed());
    if (!kept.isEmpty())
      prompter_.message(
          QStringLiteral(
              "Files edited when the program last ended may hold changes that are not stored; "
              "they are kept in:") +
              QStringLiteral("\r\n") + kept.mid(0, 10).join(QStringLiteral("\r\n")),
          Icon::Information);
  }
  init_exp();
}

TechrepWindow::~TechrepWindow() {
  for (int t : tickets_) renderer_.cancel(t);
  close_viewer();
}

// The vessel stays empty when any link of the chain to its name field is missing. shown_ is reset
// first, so that without a documents window, where refresh_exp returns early, no earlier record
// remains.
void TechrepWindow::init_exp() {
  const QString vessel = source_ && source_->Ref_callTYP() && source_->Ref_callTYP()->ref_name()
                             ? source_->Ref_callTYP()->ref_name()->text().trimmed()
                             : QString();
  setWindowTitle(QStringLiteral("Ship's Documents ") + vessel + QLatin1Char(' ') +
                 g_.cur_year_fixt.trimmed());
  shown_ = {};
  refresh_exp();
}

// A page label gets its pixmap in show_rendered, so pages still awaited are not counted.
int TechrepWindow::pages_shown() const {
  int n = 0;
  for (auto* l : pages_->findChildren<QLabel*>())
    if (l != message_ && !l->pixmap().isNull()) ++n;
  return n;
}

// isVisible is false while the window itself is hidden, so the kind is consulted too: "D" and "A"
// use the scroll area's message, other kinds the picture display's label.
QString TechrepWindow::message() const {
  return ole1_->isVisible() || what_show_ == QLatin1String("D") || what_show_ == QLatin1String("A")
             ? message_->text()
             : Oleimage1_->label()->text();
}

void TechrepWindow::clear_pages() {
  for (int t : tickets_) renderer_.cancel(t);
  tickets_.clear();
  // Page labels go when control returns to the event loop; message_ is spared because it is reused
  // for the next document.
  for (auto* l : pages_->findChildren<QLabel*>())
    if (l != message_) l->deleteLater();
  message_->clear();
  message_->show();
}

// Finds the label by its object name, such as "page3", or creates it at the end of the layout.
// Labels therefore stand in the order in which they were first asked for.
QLabel* TechrepWindow::page_label(int page) {
  const QString name = QStringLiteral("page%1").arg(page);
  if (auto* l = pages_->findChild<QLabel*>(name)) return l;
  auto* l = new QLabel(pages_);
  l->setObjectName(name);
  pages_layout_->addWidget(l, 0, Qt::AlignHCenter);
  return l;
}

void TechrepWindow::refresh_exp(const QString& key) {
  QString wanted = key;
  if (source_ && !source_->operative().current_key().isEmpty())
    wanted = source_->operative().current_key();
  if (!source_) return;
  DataEnv& env = source_->env();
  shown_ = read_shown_document(env, wanted);
  // Must run before the new request below: it empties tickets_, and a ticket added earlier would
  // be cancelled with the old ones.
  clear_pages();
  document_.reset();
  const QString kind = shown_.found ? shown_.typ_doc : QString();
  const bool object = shown_.shows_object();
  const ShownContent content = shown_content(shown_);
  if (object) {
    if (content.document) {
      document_ = content.document;
      message_->setText(QStringLiteral("Rendering ..."));
      tickets_.push_back(renderer_.request(*document_, 1, shown_.page_area().width()));
    } else {
      message_->setText(content.error);
    }
  } else {
    Oleimage1_->clear_display();
    // The old file is removed while fil_ext_ still holds its extension; after the next line its
    // name could no longer be built.
    QFile::remove(fil_doc_ + fil_ext_);
    fil_ext_ = shown_.fil_ext.isEmpty() ? QStringLiteral(".JPG") : shown_.fil_ext;
    QImage picture;
    // Only bytes that decode as a picture reach the temporary file, and they are written as
    // stored, not encoded again. Otherwise the placeholder is shown and no file exists.
    if (content.document && picture.loadFromData(content.document->bytes)) {
      QFile tmp(fil_doc_ + fil_ext_);
      if (tmp.open(QIODevice::WriteOnly)) tmp.write(content.document->bytes);
      Oleimage1_->show_image(picture);
    } else {
      QImage placeholder(join_path(g_.SPR_soft.trimmed(), QStringLiteral("zzz.gif")));
      if (!placeholder.isNull()) Oleimage1_->show_image(placeholder);
    }
  }
  // A picture record without a kind, or no record at all, counts as "F" when the picture display
  // is used.
  const QString shown_kind = object ? kind : (kind.isEmpty() ? QStringLiteral("F") : kind);
  if (shown_kind != what_show_) what_show_ = shown_kind;
  ole1_->setVisible(object);
  Oleimage1_->setVisible(!object);
  if (shown_.found && shown_.condition == QLatin1String("R") &&
      clear_received_mark(env, shown_.doc_key)) {
    shown_.condition.clear();
    // The tree shows the node by its kind again; rebuilt after this call, not inside it.
    const QString k = shown_.doc_key;
    // k is a copy because shown_ may hold another record when the timer fires. Passing this as
    // context drops the call if the viewer is destroyed first, and source_ is tested again since
    // the documents window may have gone meanwhile.
    QTimer::singleShot(0, this, [this, k] {
      if (source_) source_->operative().refresh_oleuser(k);
    });
  }
}

// Page 1 carries the page count and so starts the rest: a document of 45 pages leads to requests
// for pages 2 to 30, one of a single page to none. An error is shown for page 1 only; a later page
// that fails is left out and the pages already drawn stay.
void TechrepWindow::show_rendered(int ticket, const RenderedPage& page) {
  const auto it = std::find(tickets_.begin(), tickets_.end(), ticket);
  if (it == tickets_.end()) return;
  tickets_.erase(it);
  if (!page.ok) {
    if (page.page == 1) message_->setText(page.error);
    return;
  }
  message_->hide();
  QLabel* l = page_label(page.page);
  l->setPixmap(QPixmap::fromImage(page.image));
  l->setFixedSize(page.image.size());
  // The rest of the document follows, page by page.
  if (page.page == 1 && document_)
    for (int p = 2; p <= std::min(page.page_count, kMaxPages); ++p)
      tickets_.push_back(renderer_.request(*document_, p, shown_.page_area().width()));
}

bool TechrepWindow::open_for_editing() {
  if (!source_ || !shown_.found || !shown_.shows_object()) return false;
  EditSessionOptions options;
  options.temp_dir = g_.dir_tmp.trimmed();
  options.user = g_.user_name.trimmed();
  // The session must outlive this call, so sessions_ takes ownership and keeps it until the viewer
  // is destroyed. The key in the stored handler is read when the signal arrives, not now, so the
  // refresh concerns the document shown at that moment.
  auto session = EditSession::start(operative_document_ref(source_->env(), shown_.doc_key), options,
                                    prompter_);
  if (!session) return false;
  connect(session.get(), &EditSession::stored, this, [this] { refresh_exp(shown_.doc_key); });
  sessions_.push_back(std::move(session));
  return true;
}

// Does nothing unless the viewer sits in an MDI subwindow. The lower half takes the odd pixel:
// with a height of 901 it starts at 450 and is 451 high, so it ends exactly at the bottom edge.
void TechrepWindow::set_window_up(bool up) {
  auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
  if (!sub || !sub->mdiArea()) return;
  const QSize screen = sub->mdiArea()->viewport()->size();
  QRect r = sub->geometry();
  if (up)
    r.setRect(r.left(), 0, r.width(), screen.height());
  else
    r.setRect(r.left(), screen.height() / 2, r.width(), screen.height() - screen.height() / 2);
  sub->setGeometry(r);
}

void TechrepWindow::place() {
  // No close box: the documents window's toggle opens and closes the viewer.
  QMdiSubWindow* sub = toggled_sub_window(this);
  if (!sub) return;
  const QSize screen = sub->mdiArea()->viewport()->size();
  // The width follows the MDI viewport, not the monitor: 1024 gives 560, 1280 gives 660.
  const int width = screen.width() <= 800 ? 480 : screen.width() <= 1024 ? 560 : 660;
  int left = screen.width() - width;
  // Right-aligned unless there is room directly beside the documents window. QRect::right() is the
  // last column inside, hence the + 1: with a viewport of 1280 and a right edge of 599, 600 + 660
  // fits and left becomes 600 instead of 620.
  if (source_)
    if (auto* ism = qobject_cast<QMdiSubWindow*>(source_->parentWidget()))
      if (ism->geometry().right() + 1 + width <= screen.width()) left = ism->geometry().right() + 1;
  bool pages_open = false;
  // The pages viewer is recognised by its object name, so renaming that object would make this
  // window take the full height over it.
  for (QMdiSubWindow* w : sub->mdiArea()->subWindowList())
    if (w->widget() && w->widget()->objectName() == QLatin1String("pages")) pages_open = true;
  if (pages_open) {
    sub->setGeometry(left, screen.height() / 2, width, screen.height() - screen.height() / 2);
  } else {
    sub->setGeometry(left, 0, width, screen.height());
    if (source_ && !source_->operative().window_up()) source_->operative().set_window_up(true);
  }
}

void TechrepWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Placed on the first show only, so a later show keeps the position the user gave it.
  if (!placed_) {
    placed_ = true;
    place();
  }
}

void TechrepWindow::closeEvent(QCloseEvent* event) {
  close_viewer();
  QWidget::closeEvent(event);
}

// The application object deletes the viewer without closing it: both ways end here once.
void TechrepWindow::close_viewer() {
  if (closed_) return;
  // Set before the work, so the destructor that follows a normal close finds nothing left to do.
  // Packing needs the documents window's data environment and is skipped when that window has
  // already gone.
  closed_ = true;
  if (source_) pack_userdocs_on_close(source_->env());
  QFile::remove(fil_doc_ + fil_ext_);
}

}  // namespace ism
