/*
 * Shows a library of PDF documents as a tree with a preview beside it and, in ADM mode, lets the
 * user create, rename and delete entries. Opening, creating or changing a library ends in a full
 * reload of the tree, which picks the current node; that selection then decides which buttons are
 * enabled and what the preview loads. The search box, the find dialog and the tree all end in the
 * same selection step. The preview is released before the library is switched or an entry is
 * deleted, and closing the window releases the preview, the library and the temporary file once.
 */
#include "search/ui/PdfList.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfView>
#include <QPushButton>
#include <QThread>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include "documents/ui/TreeImages.h"
#include "platform/Paths.h"
#include "search/LibraryPlaces.h"
#include "search/LibraryTree.h"
#include "search/ui/EdLibr.h"
#include "search/ui/FindDet.h"
#include "search/ui/FullTextPanel.h"
#include "settings/AppHost.h"
#include "settings/CommonProcedures.h"

namespace ism {
namespace {

const char* const kAbout =
    "Библиотека предназначена для хранения и просмотра документов в "
    "формате Adobe PDF. \nНеобходим предварительно установленный Acrobat "
    "Reader";
const char* const kAboutAb =
    "Аварийная Папка предназначена для хранения и просмотра документов "
    "в формате Adobe PDF. \nНеобходим предварительно установленный "
    "Acrobat Reader";

// The operative images plus one more name: "vessel2" gets the same icon as "image".
QHash<QString, QIcon> library_images() {
  QHash<QString, QIcon> images = operative_images();
  images.insert(QStringLiteral("vessel2"), images.value(QStringLiteral("image")));
  return images;
}

}  // namespace

PdfList::PdfList(AppHost& app, const QString& mode, std::function<void()> save_settings,
                 QWidget* parent)
    : QWidget(parent),
      app_(app),
      save_settings_(std::move(save_settings)),
      env_{app.globals(), ws_, app.prompter(), app.clock(), pause_, nullptr},
      library_(env_) {
  what_show_ = mode.trimmed().toUpper();
  // The mode is trimmed and upper-cased first, so " find " counts as FIND. Any value other than
  // the two FIND modes becomes ADM, the mode with the editing buttons.
  if (what_show_ != QLatin1String("FIND") && what_show_ != QLatin1String("FIND_AB"))
    what_show_ = QStringLiteral("ADM");
  setObjectName(QStringLiteral("pdflist"));
  setWindowTitle(what_show_ == QLatin1String("FIND_AB") ? QStringLiteral("Аварийная Папка")
                                                        : QStringLiteral("Библиотека"));
  model_.set_images(library_images());
  build();
  const QString own = default_library_dir(env_.g);
  // The default library is opened only if its file exists, so a first start without one shows an
  // empty tree instead of an error message. fill_tree() is still needed then, to set the buttons
  // for a closed library.
  if (file_exists(join_path(own, QString::fromLatin1(kLibraryFile))))
    choose_library(own);
  else
    fill_tree();
}

PdfList::~PdfList() {
  // A window destroyed without a close event still has to release its library and temporary file;
  // closed_ keeps this from running twice.
  if (!closed_) closed();
}

// Looks through the buttons made by the tool helper in build(). An unknown name gives nullptr,
// which callers test for.
QToolButton* PdfList::button(const QString& name) const {
  for (QToolButton* b : buttons_)
    if (b->objectName() == name) return b;
  return nullptr;
}

void PdfList::build() {
  setMinimumSize(800, 350);
  setMaximumWidth(1070);
  resize(960, 560);
  auto* grid = new QGridLayout(this);

  auto* top = new QHBoxLayout;
  txtLibr_ = new QLineEdit(this);
  txtLibr_->setObjectName(QStringLiteral("txtLibr"));
  txtLibr_->setReadOnly(true);
  top->addWidget(txtLibr_, 1);
  auto* browse = new QPushButton(QStringLiteral(" Обзор"), this);
  browse->setObjectName(QStringLiteral("ComBrowse"));
  browse->setToolTip(QStringLiteral("Местоположение Библиотеки"));
  connect(browse, &QPushButton::clicked, this, [this] { this->browse(); });
  top->addWidget(browse);
  auto* create = new QPushButton(QStringLiteral("Расположение Новой Библиотеки"), this);
  create->setObjectName(QStringLiteral("ComCreate"));
  connect(create, &QPushButton::clicked, this, [this] { create_new(); });
  top->addWidget(create);
  if (what_show_ != QLatin1String("ADM")) create->hide();
  grid->addLayout(top, 0, 0, 1, 2);

  auto* left = new QVBoxLayout;
  auto* find_row = new QHBoxLayout;
  find_row->addWidget(new QLabel(QStringLiteral("ИСКАТЬ"), this));
  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("txtSeek"));
  // textEdited fires for typing only, not for setText(), so filling the box from a selection does
  // not start a prefix search.
  connect(search_, &QLineEdit::textEdited, this, [this](const QString& t) { search_changed(t); });
  find_row->addWidget(search_, 1);
  // Makes a button and records it in buttons_. The object name is also the key by which button()
  // finds it when the mode or the selection changes its state, so a renamed button must be renamed
  // there too.
  auto tool = [this](const QString& name, const QString& tip, QStyle::StandardPixmap icon,
                     std::function<void()> run) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setIcon(style()->standardIcon(icon));
    connect(b, &QToolButton::clicked, this, std::move(run));
    buttons_ << b;
    return b;
  };
  find_row->addWidget(tool(QStringLiteral("ComFind"), QStringLiteral("Найти Документ"),
                           QStyle::SP_FileDialogContentsView, [this] { open_find(); }));
  left->addLayout(find_row);
  tree_ = new QTreeView(this);
  tree_->setObjectName(QStringLiteral("oleTree"));
  tree_->setHeaderHidden(true);
  tree_->setModel(&model_);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(tree_, &QTreeView::clicked, this,
          [this](const QModelIndex& i) { click_node(model_.key_of(i)); });
  left->addWidget(tree_, 1);

  auto* commands = new QHBoxLayout;
  commands->addWidget(tool(QStringLiteral("ComAddFolder"),
                           QStringLiteral("Создать папку для документов"),
                           QStyle::SP_FileDialogNewFolder, [this] { edit_element("ADD_FOLD"); }));
  commands->addWidget(tool(QStringLiteral("ComNew"), QStringLiteral("NEW Key"), QStyle::SP_FileIcon,
                           [this] { edit_element("ADD_DOC"); }));
  commands->addWidget(tool(QStringLiteral("ComEdit"), QStringLiteral("EDIT Key"),
                           QStyle::SP_FileDialogDetailedView, [this] { edit_element("EDIT"); }));
  commands->addWidget(tool(QStringLiteral("ComDel"), QStringLiteral("DELETE KEY"),
                           QStyle::SP_TrashIcon, [this] { delete_selected(); }));
  commands->addStretch();
  commands->addWidget(tool(QStringLiteral("ComShow"), QStringLiteral("Показать Документ"),
                           QStyle::SP_DialogOpenButton, [this] { show_document(); }));
  left->addLayout(commands);
  full_text_ = new FullTextPanel(app_, this);
  left->addWidget(full_text_, 1);
  grid->addLayout(left, 1, 0);

  auto* right = new QVBoxLayout;
  auto* about_row = new QHBoxLayout;
  logo_ = new QLabel(this);
  logo_->setObjectName(QStringLiteral("logo"));
  if (what_show_ == QLatin1String("FIND_AB")) {
    QPixmap pic(join_path(env_.g.SPR_pict, QStringLiteral("abandon.bmp")));
    // Without the picture file the label simply stays blank.
    if (!pic.isNull()) logo_->setPixmap(pic.scaledToHeight(48));
  } else {
    logo_->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(48));
  }
  about_row->addWidget(logo_);
  about_ = new QLabel(QString::fromUtf8(what_show_ == QLatin1String("FIND_AB") ? kAboutAb : kAbout),
                      this);
  about_->setObjectName(QStringLiteral("about"));
  about_->setWordWrap(true);
  about_row->addWidget(about_, 1);
  right->addLayout(about_row);
  viewer_doc_ = new QPdfDocument(this);
  viewer_ = new QPdfView(this);
  viewer_->setObjectName(QStringLiteral("oleView"));
  viewer_->setPageMode(QPdfView::PageMode::MultiPage);
  viewer_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
  right->addWidget(viewer_, 1);
  grid->addLayout(right, 1, 1);
  grid->setColumnStretch(0, 2);
  grid->setColumnStretch(1, 3);

  // Outside ADM the editing buttons are hidden and disabled. take_selection() keeps them disabled
  // through its own mode test, and edit_element() and delete_selected() check the mode again.
  if (what_show_ != QLatin1String("ADM"))
    for (const char* name : {"ComNew", "ComEdit", "ComDel", "ComAddFolder"})
      if (QToolButton* b = button(QString::fromLatin1(name))) {
        b->hide();
        b->setEnabled(false);
      }
}

void PdfList::message(const QString& text) { app_.prompter().message(text, Icon::Stop); }

bool PdfList::choose_library(const QString& dir) {
  // The preview shows a document of the library that is about to be replaced, so it is closed
  // first; fill_tree() binds it again for the new selection.
  bind_viewer(false);
  const xbase::Status st = library_.open(dir);
  if (!st.ok()) {
    message(QString::fromStdString(st.error().message));
    // The tree is rebuilt after a failure too, so that it matches whatever state library_ is in
    // now. The path box keeps its old text, since it is set only on success.
    fill_tree();
    return false;
  }
  txtLibr_->setText(library_folder_text(library_.dir()));
  // Settings are written only when remember_library() returns true and the caller supplied a save
  // function.
  if (remember_library(env_.g, library_.dir()) && save_settings_) save_settings_();
  fill_tree();
  return true;
}

bool PdfList::create_library(const QString& dir) {
  // Same order as choose_library(): release the preview, change the library, then show the path,
  // remember it and rebuild the tree.
  bind_viewer(false);
  const xbase::Status st = library_.create(dir);
  if (!st.ok()) {
    message(QString::fromStdString(st.error().message));
    fill_tree();
    return false;
  }
  txtLibr_->setText(library_folder_text(library_.dir()));
  if (remember_library(env_.g, library_.dir()) && save_settings_) save_settings_();
  fill_tree();
  return true;
}

void PdfList::browse() {
  // When no folder comes back, the current library stays open.
  if (auto d = app_.prompter().choose_folder(QStringLiteral("Местоположение Библиотеки"),
                                             library_.dir()))
    choose_library(*d);
}

void PdfList::create_new() {
  if (auto d = app_.prompter().choose_folder(QStringLiteral("Расположение Новой Библиотеки"),
                                             library_.dir()))
    create_library(*d);
}

void PdfList::fill_tree(const QString& select_key) {
  // Everything is reset before reading, so a closed library or a failed read leaves an empty tree
  // with no rows from the previous one.
  cNextKey_ = QStringLiteral("1_");
  model_.clear();
  rows_.clear();
  addition_.clear();
  if (library_.is_open()) {
    auto rows = library_.rows();
    if (!rows) {
      message(QString::fromStdString(rows.error().message));
    } else {
      rows_ = std::move(*rows);
      model_.set_tree(library_tree(rows_));
      // Must follow set_tree(): addition_ holds node numbers of the new tree, and numbers from the
      // old tree would point at other nodes.
      addition_ = library_addition_order(model_.tree(), rows_);
      cNextKey_ = library_.next_key();
    }
  }
  QModelIndex selected = model_.index_of_key(select_key);
  // An empty or unknown key falls back to the first node, which is expanded. With no nodes the
  // index stays invalid, and the selection and search box end up empty.
  if (!selected.isValid() && model_.node_count() > 0) {
    selected = model_.index_of_node(0);
    tree_->expand(selected);
  }
  tree_->setCurrentIndex(selected);
  if (selected.isValid()) tree_->scrollTo(selected);
  take_selection();
  const QSignalBlocker block(search_);
  search_->setText(selected.isValid() ? model_.tree().node(model_.node_of(selected)).text
                                      : QString());
}

// Derives the current key, name, button states and preview from the tree's current index. It must
// run after each change of that index, because editing, deleting and showing work from mkey_kod_
// and not from the tree.
void PdfList::take_selection() {
  const int node = model_.node_of(tree_->currentIndex());
  const bool open = library_.is_open();
  const bool selected = node >= 0;
  mkey_kod_ = selected ? model_.tree().node(node).key : QString();
  name_box_ = selected ? model_.tree().node(node).text : QString();
  const bool adm = what_show_ == QLatin1String("ADM");
  auto enable = [this](const char* name, bool on) {
    if (QToolButton* b = button(QString::fromLatin1(name))) b->setEnabled(on);
  };
  enable("ComDel", adm && selected);
  enable("ComEdit", adm && selected);
  // Adding needs an open library but no selection, so the first entry of an empty library can be
  // created; renaming and deleting need a selected node.
  enable("ComAddFolder", adm && open);
  enable("ComNew", adm && open);
  // The selected test has to stand before node(node): with nothing selected the number is negative
  // and there is no such node to read. Folders have no content to show.
  enable("ComShow", open && selected && !model_.tree().node(node).folder);
  bind_viewer(open && selected && !model_.tree().node(node).folder);
}

// Closes the previous document in any case, so bind_viewer(false) just empties the preview. It
// reads mkey_kod_, which take_selection() therefore sets before calling it.
void PdfList::bind_viewer(bool bound) {
  viewer_doc_->close();
  if (!bound || mkey_kod_.isEmpty()) return;
  auto doc = library_.document(mkey_kod_);
  // A document that cannot be read leaves the preview empty without a message; show_document()
  // reports the error when the user asks for the document.
  if (!doc) return;
  // QPdfDocument goes on reading from the device after load() returns, so the buffer must not be a
  // local object; viewer_doc_ owns it.
  auto* buffer = new QBuffer(viewer_doc_);
  buffer->setData(doc->bytes);
  buffer->open(QIODevice::ReadOnly);
  viewer_doc_->load(buffer);
  viewer_->setDocument(viewer_doc_);
}

// Leaves the search box alone, so that search_changed() can use it while the user types. An
// unknown key keeps the present selection.
void PdfList::select_node(const QString& key) {
  const QModelIndex index = model_.index_of_key(key);
  if (!index.isValid()) return;
  tree_->setCurrentIndex(index);
  tree_->scrollTo(index);
  take_selection();
}

// Selects and also copies the name to the search box. After an unknown key the box shows the name
// of the node that is still selected.
void PdfList::click_node(const QString& key) {
  select_node(key);
  const QSignalBlocker block(search_);
  search_->setText(name_box_);
}

void PdfList::search_changed(const QString& text) {
  const int node = library_prefix_node(model_.tree(), addition_, text);
  // With no match the last selection stays, and the typed text is kept because click_node() is not
  // used here.
  if (node >= 0) select_node(model_.tree().node(node).key);
}

// The order of this list is a contract with find_select(): position i here is addition_[i] there.
// If addition_ is 0, 3, 1, position 1 selects node 3.
QStringList PdfList::find_texts() const {
  QStringList out;
  for (int n : addition_) out << model_.tree().node(n).text;
  return out;
}

void PdfList::find_select(int position) {
  if (position < 0 || position >= static_cast<int>(addition_.size())) return;
  click_node(model_.tree().node(addition_[static_cast<size_t>(position)]).key);
}

void PdfList::open_find() {
  // The dialog gets two callbacks instead of a copy of the list, so it works on the current tree,
  // and its choice passes through click_node() like a click.
  FindDet dialog({[this] { return find_texts(); }, [this](int p) { find_select(p); }}, this);
  dialog.move(mapToGlobal(QPoint(10, 10)));
  // prev_close(false) before the modal dialog is paired with prev_close(true) after it;
  // edit_element() keeps the same pair.
  app_.prev_close(false);
  dialog.exec();
  app_.prev_close(true);
}

void PdfList::edit_element(const QString& action) {
  if (what_show_ != QLatin1String("ADM") || !library_.is_open()) return;
  // EDIT starts with the current name, the two add actions with an empty one. The action string
  // goes on to save(), which tells the three cases apart by it.
  EdLibr dialog(action, action == QLatin1String("EDIT") ? name_box_ : QString(), app_.prompter(),
                this);
  dialog.move(mapToGlobal(QPoint(16, 150)));
  app_.prev_close(false);
  const bool saved = dialog.exec() == QDialog::Accepted;
  app_.prev_close(true);
  if (saved)
    save(action, dialog.name(), dialog.file());
  else
    take_selection();
}

void PdfList::save(const QString& action, const QString& name, const QString& file) {
  if (action == QLatin1String("EDIT")) {
    if (mkey_kod_.isEmpty()) return;
    // A copy, because fill_tree() goes on to take_selection(), which assigns mkey_kod_ anew. The
    // copy keeps the renamed entry selected after the reload.
    const QString key = mkey_kod_;
    const xbase::Status st = library_.rename(key, name);
    if (!st.ok()) return message(QString::fromStdString(st.error().message));
    fill_tree(key);
    return;
  }
  // The parent is worked out from the selected key and the loaded rows before the new entry is
  // written, as the reload afterwards moves the selection.
  const QString parent = library_add_parent(rows_, mkey_kod_);
  auto key = action == QLatin1String("ADD_FOLD") ? library_.add_folder(name, parent)
                                                 : library_.add_document(name, file, parent);
  // On failure the tree is not reloaded, so the user's selection stays where it was.
  if (!key) return message(QString::fromStdString(key.error().message));
  fill_tree(*key);
}

void PdfList::delete_selected() {
  if (what_show_ != QLatin1String("ADM") || mkey_kod_.isEmpty()) return;
  // No is the default button, and any answer other than Yes leaves the entry in place.
  if (app_.prompter().question(
          QStringLiteral("Do You Want to Delete ") + name_box_.trimmed() + QStringLiteral(" ?"),
          Buttons::YesNo, Button::No, Icon::Question) != Button::Yes)
    return;
  // The preview lets go of the document before its record is removed. If the removal fails,
  // fill_tree() loads it again.
  bind_viewer(false);
  bool pack_skipped = false;
  // pack_skipped is not a failure: the entry is deleted, and the user gets an information message
  // instead of an error.
  const xbase::Status st = library_.remove(mkey_kod_, &pack_skipped);
  if (!st.ok())
    message(QString::fromStdString(st.error().message));
  else if (pack_skipped)
    app_.prompter().message(QString::fromUtf8(kLibraryPackLater), Icon::Information);
  // After a deletion the key is gone, so an empty one is passed and the first node is selected;
  // after an error the same entry is selected again.
  fill_tree(st.ok() ? QString() : mkey_kod_);
}

void PdfList::show_document() {
  if (mkey_kod_.isEmpty()) return;
  auto doc = library_.document(mkey_kod_);
  if (!doc) return message(QString::fromStdString(doc.error().message));
  // The file of the previous call is removed first, as temp_file_ remembers one path and closed()
  // deletes just that one.
  if (!temp_file_.isEmpty()) QFile::remove(temp_file_);
  temp_file_ = join_path(trim_right(env_.g.dir_tmp),
                         QStringLiteral("G") + NAME_TMP(app_.clock()) + QStringLiteral(".pdf"));
  QFile out(temp_file_);
  // A short write counts as a failure too, so a cut-off PDF is not handed to the external program.
  if (!out.open(QIODevice::WriteOnly) || out.write(doc->bytes) != doc->bytes.size()) {
    message(temp_file_ + QStringLiteral(": ") + out.errorString());
    return;
  }
  // Closing flushes the data, so the external program finds the complete file.
  out.close();
  const QUrl url = QUrl::fromLocalFile(temp_file_);
  // The first failure is followed by a pause of one second, during which the window does not
  // respond, and one more try. Only the second failure is reported, with the path of the file.
  if (!QDesktopServices::openUrl(url)) {
    app_.prompter().status(QStringLiteral("attempt number two..."));
    QThread::msleep(1000);
    app_.prompter().status({});
    if (!QDesktopServices::openUrl(url))
      message(QStringLiteral("attempt number two...") + QStringLiteral(" ") + temp_file_);
  }
}

// Releases from the outside in: the preview, then the library it was filled from, then the
// temporary file, and last the tables of the workspace. closed_ is set first, so the destructor
// does not repeat this after a close event.
void PdfList::closed() {
  closed_ = true;
  viewer_doc_->close();
  library_.close();
  if (!temp_file_.isEmpty()) QFile::remove(temp_file_);
  ws_.close_all();
}

void PdfList::closeEvent(QCloseEvent* event) {
  // A window can receive more than one close event, so the release is guarded here as in the
  // destructor.
  if (!closed_) closed();
  event->accept();
}

}  // namespace ism
