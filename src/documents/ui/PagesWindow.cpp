/*
 * Shows one page of the template element selected in the documents window and lets the user turn,
 * scroll, copy and edit pages. Everything runs through init_f, which reads the element and page
 * from the source window and chooses what to display. A picture is decoded and shown at once; a
 * document goes to the renderer, and show_rendered displays it when the matching ticket comes
 * back. Page turns and stored edits call init_f again, with flags that say how much to reload.
 */
#include "documents/ui/PagesWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "documents/DocumentKeys.h"
#include "documents/EmbeddedRecords.h"
#include "documents/ui/IsmWindow.h"
#include "documents/ui/PageDisplay.h"
#include "platform/DocumentRenderer.h"
#include "platform/EditSession.h"
#include "platform/Paths.h"
#include "settings/CommonProcedures.h"
#include "widgets/ToggledSubWindow.h"

namespace ism {
namespace {

QToolButton* button(const QString& text, QWidget* parent, const QString& name) {
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setObjectName(name);
  b->setAutoRaise(true);
  return b;
}

}  // namespace

// The widgets are built and the renderer connected before init_f, which fills the former and may
// start a request on the latter.
PagesWindow::PagesWindow(Globals& g, Prompter& prompter, IsmWindow* source, QWidget* parent)
    : QWidget(parent),
      g_(g),
      prompter_(prompter),
      source_(source),
      renderer_(shared_renderer(renderer_options_for(g.dir_tmp.trimmed()))) {
  setObjectName(QStringLiteral("pages"));
  setMinimumSize(480, 440);
  build();
  connect(&renderer_, &DocumentRenderer::page_ready, this, &PagesWindow::show_rendered);
  // The temporary file's name without its extension; fil_ext_ is appended wherever the file is
  // used, because it changes with the picture.
  fil_doc_ = join_path(g_.dir_tmp.trimmed(), QStringLiteral("I") + NAME_TMP(SystemClock()));
  init_f(false, true);
}

// Cancels a rendering still under way, as nobody is left to show it, and removes the temporary
// picture.
PagesWindow::~PagesWindow() {
  if (ticket_) renderer_.cancel(ticket_);
  QFile::remove(fil_doc_ + fil_ext_);
}

void PagesWindow::build() {
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(3, 3, 3, 3);
  top->setSpacing(2);

  auto* header = new QWidget(this);
  header->setObjectName(QStringLiteral("olename1"));
  auto* h = new QVBoxLayout(header);
  h->setContentsMargins(0, 0, 0, 0);
  olename1_ = new QLabel(header);
  olename1_->setWordWrap(true);
  QFont bold = olename1_->font();
  bold.setBold(true);
  olename1_->setFont(bold);
  h->addWidget(olename1_);
  auto* controls = new QWidget(header);
  controls->setObjectName(QStringLiteral("compages1"));
  auto* c = new QHBoxLayout(controls);
  c->setContentsMargins(0, 0, 0, 0);
  ComPrev_ = button(QStringLiteral("<"), controls, QStringLiteral("ComPrev"));
  ComPrev_->setToolTip(QStringLiteral("Previous Page"));
  Txpages_ = new QSpinBox(controls);
  Txpages_->setObjectName(QStringLiteral("Txpages"));
  // A wide range to start with; init_f narrows it to the element's page count.
  Txpages_->setRange(1, 999);
  ComNext_ = button(QStringLiteral(">"), controls, QStringLiteral("ComNext"));
  ComNext_->setToolTip(QStringLiteral("Next Page"));
  c->addWidget(ComPrev_);
  c->addWidget(Txpages_);
  c->addWidget(ComNext_);
  op_BA_ = new QButtonGroup(controls);
  auto* book = new QRadioButton(QStringLiteral("Book"), controls);
  auto* album = new QRadioButton(QStringLiteral("Album"), controls);
  // The ids 1 and 2 are the values of vert_hor, so init_f can look up the button directly with
  // them.
  op_BA_->addButton(book, 1);
  op_BA_->addButton(album, 2);
  c->addWidget(book);
  c->addWidget(album);
  optiongroup1_ = new QButtonGroup(controls);
  auto* image = new QRadioButton(QStringLiteral("Image"), controls);
  auto* document = new QRadioButton(QStringLiteral("Document"), controls);
  // swi_typlist picks by these ids: 1 for IMAGES, 2 for another kind.
  optiongroup1_->addButton(image, 1);
  optiongroup1_->addButton(document, 2);
  for (QAbstractButton* b :
       {static_cast<QAbstractButton*>(book), static_cast<QAbstractButton*>(album),
        static_cast<QAbstractButton*>(image), static_cast<QAbstractButton*>(document)})
    b->setEnabled(false);  // they show the element's state; the element editor changes it
  c->addWidget(image);
  c->addWidget(document);
  ComCopy_ = button(QStringLiteral("Copy"), controls, QStringLiteral("ComCopy"));
  ComPaste_ = button(QStringLiteral("Paste"), controls, QStringLiteral("ComPaste"));
  ComPaste_->setEnabled(false);
  print_com2_ = button(QStringLiteral("Print"), controls, QStringLiteral("print_com2"));
  print_com2_->setEnabled(false);
  c->addWidget(ComCopy_);
  c->addWidget(ComPaste_);
  c->addWidget(print_com2_);
  c->addStretch();
  h->addWidget(controls);
  top->addWidget(header);

  auto* middle = new QHBoxLayout;
  ole1_ = new PageDisplay(this);
  ole1_->setObjectName(QStringLiteral("ole1"));
  middle->addWidget(ole1_, 1);
  auto* vertical = new QVBoxLayout;
  comUP_ = button(QStringLiteral("▲"), this, QStringLiteral("comUP"));
  comDown_ = button(QStringLiteral("▼"), this, QStringLiteral("comDown"));
  vertical->addWidget(comUP_, 1);
  vertical->addWidget(comDown_, 1);
  middle->addLayout(vertical);
  top->addLayout(middle, 1);
  auto* horizontal = new QHBoxLayout;
  comLeft_ = button(QStringLiteral("◀"), this, QStringLiteral("comLeft"));
  comRight_ = button(QStringLiteral("▶"), this, QStringLiteral("comRight"));
  horizontal->addWidget(comLeft_, 1);
  horizontal->addWidget(comRight_, 1);
  top->addLayout(horizontal);

  auto* footer = new QWidget(this);
  footer->setObjectName(QStringLiteral("olebott1"));
  auto* f = new QHBoxLayout(footer);
  f->setContentsMargins(0, 0, 0, 0);
  txtCheckN_ = new QLabel(footer);
  txtCheckD_ = new QLabel(footer);
  txtPagen_ = new QLabel(footer);
  txtPagetot_ = new QLabel(footer);
  f->addWidget(new QLabel(QStringLiteral("ВЕРСИЯ"), footer));
  f->addWidget(txtCheckN_);
  f->addWidget(new QLabel(QStringLiteral("ДАТА"), footer));
  f->addWidget(txtCheckD_);
  f->addStretch();
  f->addWidget(txtPagen_);
  f->addWidget(new QLabel(QStringLiteral("/"), footer));
  f->addWidget(txtPagetot_);
  top->addWidget(footer);

  connect(ComNext_, &QToolButton::clicked, this, &PagesWindow::go_next);
  connect(ComPrev_, &QToolButton::clicked, this, &PagesWindow::go_previous);
  // editingFinished also comes when the spinner merely loses the focus, so the page is reloaded
  // only if its number differs from the one last loaded.
  connect(Txpages_, &QSpinBox::editingFinished, this, [this] {
    if (Txpages_->value() != oldpagenum_) init_f(true, false);
  });
  // Moves a bar by one page step. The bar clamps the value to its range, so a step past the end
  // stops at the end.
  auto scroll = [this](QScrollBar* bar, int direction) {
    bar->setValue(bar->value() + direction * bar->pageStep());
    update_scroll_buttons();
  };
  // scroll is copied into the handler because it is a local of build, which has returned when the
  // button is clicked.
  connect(comUP_, &QToolButton::clicked, this,
          [=, this] { scroll(ole1_->verticalScrollBar(), -1); });
  connect(comDown_, &QToolButton::clicked, this,
          [=, this] { scroll(ole1_->verticalScrollBar(), 1); });
  connect(comLeft_, &QToolButton::clicked, this,
          [=, this] { scroll(ole1_->horizontalScrollBar(), -1); });
  connect(comRight_, &QToolButton::clicked, this,
          [=, this] { scroll(ole1_->horizontalScrollBar(), 1); });
  connect(ComCopy_, &QToolButton::clicked, this, [this] {
    // Copies the picture at the size shown. While a text is displayed the pixmap is null and the
    // clipboard keeps its content.
    if (const QPixmap pm = ole1_->label()->pixmap(); !pm.isNull())
      QApplication::clipboard()->setPixmap(pm);
  });
  // The page document's verbs: only managers and administrators open it for editing.
  ole1_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ole1_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (g_.user_rht < g_.nUsr_manager || what_show_ != QLatin1String("DOCUMS")) return;
    QMenu menu(this);
    QAction* edit = menu.addAction(QStringLiteral("Edit"));
    if (menu.exec(ole1_->mapToGlobal(at)) == edit) edit_page();
  });
}

int PagesWindow::page() const { return Txpages_->value(); }
QString PagesWindow::shown_page_number() const { return txtPagen_->text(); }
QString PagesWindow::shown_total() const { return txtPagetot_->text(); }

// Changes between pictures and documents and clears the display. When the kind stays the same
// nothing is cleared, so the old page remains until the next is ready; force clears it even then.
void PagesWindow::swi_typlist(const QString& kind, bool force) {
  if (kind == what_show_ && !force) return;
  what_show_ = kind;
  ole1_->clear_display();
  if (auto* b = optiongroup1_->button(kind == QLatin1String("IMAGES") ? 1 : 2)) b->setChecked(true);
}

// Loads what the source window has selected. With next_page true only the page changes: numbering,
// version, date and spinner range stay. With next_document true the display is cleared even if the
// kind is the same. A new document uses (false, true) and a page turn (true, false). Without a
// selected template node the window stays as it is.
void PagesWindow::init_f(bool next_page, bool next_document) {
  if (!source_ || !source_->template_node_selected()) return;
  section_ = source_->current_section();
  key_ = source_->mkod_fix().trimmed();
  DataEnv& env = source_->env();
  const auto elements = read_page_elements(env, section_);
  if (!elements) return;
  mves_name_ = source_->ComboHead() ? source_->ComboHead()->currentText() : QString();
  ali_bas_ = page_table(section_);
  const PagesView view = pages_view(g_, *elements, key_, source_->chrl());
  maxpage_ = view.maxpage;
  if (!next_page) {
    start_proc_ = view.numbering.start_proc;
    tot_proc_ = view.numbering.tot_proc;
  }
  caption_ = view.caption;
  setWindowTitle(caption_);
  olename1_->setText(caption_);
  // This comes before the page is read, since it clears the display and sets what_show_, which
  // decides below how the content is treated.
  swi_typlist(view.what_show, next_document);
  if (!next_page) {
    txtCheckN_->setText(view.checkn);
    txtCheckD_->setText(view.checkdate.isValid()
                            ? view.checkdate.toString(QStringLiteral("dd.MM.yyyy"))
                            : QString());
    txtPagetot_->setText(QString::number(tot_proc_));
    const QSignalBlocker block(Txpages_);
    // The upper limit is at least 1, so an element with no pages gives the range 1 to 1, and the
    // next button is disabled because 1 is not below 0.
    Txpages_->setRange(1, std::max(1, maxpage_));
    Txpages_->setValue(1);
    if (auto* b = op_BA_->button(view.vert_hor)) b->setChecked(true);
  }
  // The printed number continues from start_proc_: with 4 there, the first page shows 5.
  txtPagen_->setText(QString::number(start_proc_ + Txpages_->value()));
  ComPrev_->setEnabled(Txpages_->value() > 1);
  ComNext_->setEnabled(Txpages_->value() < maxpage_);
  // Remembered so that a later editingFinished for this same page does not load it again.
  oldpagenum_ = Txpages_->value();
  list_size_ = view.page_area();

  // The earlier request is dropped before the new page is read, so its result cannot replace the
  // new page. Ticket 0 means that none is pending.
  if (ticket_) renderer_.cancel(ticket_);
  ticket_ = 0;
  const PageRecord record = read_page(env, section_, key_, Txpages_->value());
  const bool images = what_show_ == QLatin1String("IMAGES");
  const PageContent content = page_content(record, images);
  // Must happen before fil_ext_ changes: going from a .JPG to a page with another extension would
  // otherwise leave the first file behind.
  if (images) QFile::remove(fil_doc_ + fil_ext_);
  if (content.placeholder) {
    show_placeholder();
    return;
  }
  if (!content.document) {
    ole1_->show_text(content.error);
    return;
  }
  if (images) {
    fil_ext_ = record.fil_ext.isEmpty() ? QStringLiteral(".JPG") : record.fil_ext;
    QFile tmp(fil_doc_ + fil_ext_);
    if (tmp.open(QIODevice::WriteOnly)) tmp.write(content.document->bytes);
    // The picture is decoded from the bytes in memory, so it is shown even if the temporary file
    // could not be written. Bytes that are no readable picture give the placeholder.
    QImage picture;
    if (!picture.loadFromData(content.document->bytes)) {
      show_placeholder();
      return;
    }
    // The page's own orientation replaces the element's here. An id with no button returns null
    // and leaves the choice as it was.
    if (auto* b = op_BA_->button(record.vert_hor)) b->setChecked(true);
    ole1_->show_image(picture, fit_picture(picture.size()));
    list_size_ = ole1_->shown_size();
    update_scroll_buttons();
    return;
  }
  ole1_->show_text(QStringLiteral("Rendering ..."));
  // The call only starts the work; the page appears in show_rendered. The width comes from the
  // element's page area.
  ticket_ = renderer_.request(*content.document, 1, list_size_.width());
}

// Accepts only the result of the latest request. If request 7 was replaced by 8, a late 7 is
// ignored and ticket_ still waits for 8.
void PagesWindow::show_rendered(int ticket, const RenderedPage& page) {
  if (ticket != ticket_) return;
  ticket_ = 0;
  if (!page.ok) {
    ole1_->show_text(page.error);
    return;
  }
  ole1_->show_image(page.image);
  update_scroll_buttons();
}

// Stands in for a page without usable content. If the placeholder file cannot be loaded, the
// display is left empty.
void PagesWindow::show_placeholder() {
  QImage placeholder(join_path(g_.SPR_soft.trimmed(), QStringLiteral("zzz.gif")));
  if (placeholder.isNull())
    ole1_->show_text(QString());
  else
    ole1_->show_image(placeholder);
  ComNext_->setEnabled(Txpages_->value() < maxpage_);
  update_scroll_buttons();
}

// A direction is enabled only while its bar can still move that way. A page that fits has equal
// limits, so both buttons of that axis are disabled. It must run after each change of content,
// size or position.
void PagesWindow::update_scroll_buttons() {
  const QScrollBar* v = ole1_->verticalScrollBar();
  const QScrollBar* hbar = ole1_->horizontalScrollBar();
  comUP_->setEnabled(v->value() > v->minimum());
  comDown_->setEnabled(v->value() < v->maximum());
  comLeft_->setEnabled(hbar->value() > hbar->minimum());
  comRight_->setEnabled(hbar->value() < hbar->maximum());
}

// Setting the value from code does not emit editingFinished, so the page has to be loaded
// explicitly.
void PagesWindow::go_next() {
  if (Txpages_->value() >= maxpage_) return;
  Txpages_->setValue(Txpages_->value() + 1);
  init_f(true, false);
}

void PagesWindow::go_previous() {
  if (Txpages_->value() <= 1) return;
  Txpages_->setValue(Txpages_->value() - 1);
  init_f(true, false);
}

bool PagesWindow::ini_image(const PageRecord& page, QString* print_ext, QString* print_file) const {
  // The ism:: prefix is needed: the plain name would find this member function and not the free
  // one.
  return ism::ini_image(page, fil_doc_, print_ext, print_file);
}

// Starts an edit session on the page last loaded and does nothing if none could be started. When
// the session reports a store, the page shown at that time is read again.
void PagesWindow::edit_page() {
  if (!source_) return;
  EditSessionOptions options;
  options.temp_dir = g_.dir_tmp.trimmed();
  options.user = g_.user_name.trimmed();
  auto session = EditSession::start(
      template_page_ref(source_->env(), section_, key_, Txpages_->value()), options, prompter_);
  if (!session) return;
  connect(session.get(), &EditSession::stored, this, [this] { init_f(true, false); });
  // The session must outlive this function, so it is kept in sessions_. The connection is made
  // before the move, which empties the local pointer.
  sessions_.push_back(std::move(session));
}

// Sizes the subwindow by the area's width and puts it at the right edge, or directly beside the
// documents window if it fits there. In an area 800 wide the width is 480 and left starts at 320.
// A documents window ending at 299 moves it to 300, as 780 fits; one ending at 399 would need 880,
// so 320 stays.
void PagesWindow::place() {
  // The user cannot close it: the documents window's "VIEW Window" toggle does.
  QMdiSubWindow* sub = toggled_sub_window(this);
  if (!sub) return;
  const QSize screen = sub->mdiArea()->viewport()->size();
  const int width = screen.width() <= 800    ? 480
                    : screen.width() <= 1024 ? kDesignedWidth
                                             : kDesignedWidth + 100;
  int left = screen.width() - width;
  if (source_)
    if (auto* ism = qobject_cast<QMdiSubWindow*>(source_->parentWidget()))
      if (ism->geometry().right() + 1 + width <= screen.width()) left = ism->geometry().right() + 1;
  sub->setGeometry(left, 0, width, std::max(440, screen.height()));
}

void PagesWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Placed at the first showing only, so hiding and showing the window again keeps where the user
  // put it.
  if (!placed_) {
    placed_ = true;
    place();
  }
}

void PagesWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A new size changes how far the page can scroll, and with it which arrows apply.
  update_scroll_buttons();
}

void PagesWindow::closeEvent(QCloseEvent* event) {
  // The destructor removes the same file again; removing a file that is gone just fails without
  // effect.
  QFile::remove(fil_doc_ + fil_ext_);
  QWidget::closeEvent(event);
}

}  // namespace ism
