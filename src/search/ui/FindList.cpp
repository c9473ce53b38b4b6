/*
 * Shows the keywords, the document links of the selected one and a full-text panel, and lets the
 * user go to a linked document. keys_ and links_ run parallel to the rows of their list widgets,
 * so one row number serves both. A new selection goes through take_keyword(), which sets mkey_kod_
 * and reloads the links through fill_links(). In "ADM" mode keywords and links can also be
 * changed; new_key() or edit_key() locks the lists until save_key() or escape_edit() ends the
 * editing.
 */
#include "search/ui/FindList.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "documents/DocumentKeys.h"
#include "documents/ui/IsmWindow.h"
#include "platform/ProgramExit.h"
#include "search/ui/FullTextPanel.h"
#include "search/ui/GoToPlace.h"
#include "settings/AppHost.h"

namespace ism {
namespace {

// The page box of the pages viewer: a spin box or a text box named Txpages.
int pages_viewer_page(QWidget* pages) {
  // Falls back to page 1 without a viewer, without a page box, or when the text box holds no
  // positive number: " 12 " gives 12, while "abc" and "0" give 1.
  if (!pages) return 1;
  if (auto* s = pages->findChild<QSpinBox*>(QStringLiteral("Txpages"))) return s->value();
  if (auto* t = pages->findChild<QLineEdit*>(QStringLiteral("Txpages"))) {
    bool ok = false;
    const int n = t->text().trimmed().toInt(&ok);
    return ok && n > 0 ? n : 1;
  }
  return 1;
}

}  // namespace

FindList::FindList(AppHost& app, const QString& mode, QWidget* parent)
    : QWidget(parent), app_(app), env_{app.globals(), ws_,    app.prompter(),
                                       app.clock(),   pause_, nullptr} {
  // Any mode other than "FIND" becomes "ADM": " find " gives "FIND", an empty text "ADM". It has
  // to be set before build(), which hides the editing controls by it.
  what_show_ = mode.trimmed().toUpper() == QLatin1String("FIND") ? QStringLiteral("FIND")
                                                                 : QStringLiteral("ADM");
  setObjectName(QStringLiteral("findlist"));
  setWindowTitle(QStringLiteral("Поиск по ключевым словам"));
  build();
  fill_keys();
  if (what_show_ == QLatin1String("FIND")) search_->setFocus();
}

FindList::~FindList() = default;

// Knows only the buttons made by tool() in build(). show_ is not among them, so it stays usable
// when the others are hidden in "FIND" mode.
QToolButton* FindList::button(const QString& name) const {
  for (QToolButton* b : buttons_)
    if (b->objectName() == name) return b;
  return nullptr;
}

void FindList::build() {
  setMinimumHeight(350);
  setMaximumWidth(600);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    resize(420, screen->availableGeometry().height());
  auto* layout = new QVBoxLayout(this);
  search_caption_ = new QLabel(QStringLiteral("Введите ключевое слово для поиска:"), this);
  layout->addWidget(search_caption_);
  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("txtSeek"));
  search_->installEventFilter(this);
  // textEdited reports typing only, so the setText() in take_keyword() does not start another
  // prefix search.
  connect(search_, &QLineEdit::textEdited, this, [this](const QString& t) { search_changed(t); });
  connect(search_, &QLineEdit::returnPressed, this, [this] { search_enter(); });
  layout->addWidget(search_);

  key_list_ = new QTreeWidget(this);
  key_list_->setObjectName(QStringLiteral("List1"));
  key_list_->setHeaderHidden(true);
  key_list_->setColumnCount(1);
  key_list_->setRootIsDecorated(false);
  connect(key_list_, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item) { select_keyword(key_list_->indexOfTopLevelItem(item)); });
  // A double click does what a click and Enter in the search box do together: it takes the keyword
  // and goes to its first link.
  connect(key_list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    take_keyword(key_list_->indexOfTopLevelItem(item), true);
    search_enter();
  });
  layout->addWidget(key_list_, 2);

  // Each button made here is also recorded in buttons_, through which the mode and set_editing()
  // switch them all together.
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
  auto* edit_row = new QHBoxLayout;
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("txtKey"));
  edit_->setMaxLength(kKeywordWidth);
  edit_->installEventFilter(this);
  edit_->setEnabled(false);
  edit_row->addWidget(edit_, 1);
  edit_row->addWidget(tool(QStringLiteral("ComSave"), QStringLiteral("SAVE"),
                           QStyle::SP_DialogSaveButton, [this] { save_key(); }));
  edit_row->addWidget(tool(QStringLiteral("ComDelKey"), QStringLiteral("DELETE KEY"),
                           QStyle::SP_TrashIcon, [this] { delete_key(); }));
  edit_row->addWidget(tool(QStringLiteral("ComEditKey"), QStringLiteral("EDIT Key"),
                           QStyle::SP_FileDialogDetailedView, [this] { edit_key(); }));
  edit_row->addWidget(tool(QStringLiteral("ComNewKey"), QStringLiteral("NEW Key"),
                           QStyle::SP_FileIcon, [this] { new_key(); }));
  layout->addLayout(edit_row);

  link_panel_ = new QWidget(this);
  auto* links = new QVBoxLayout(link_panel_);
  links->setContentsMargins(0, 0, 0, 0);
  links->addWidget(new QLabel(QStringLiteral("СПИСОК ССЫЛОК"), link_panel_));
  link_list_ = new QTreeWidget(link_panel_);
  link_list_->setObjectName(QStringLiteral("List2"));
  link_list_->setColumnCount(4);
  link_list_->setHeaderLabels(
      {QStringLiteral("База"), QStringLiteral("Документ"), QStringLiteral("Стр."), QString()});
  // The fourth column carries the link's head_key and is not meant for the user.
  link_list_->setColumnHidden(3, true);
  link_list_->setRootIsDecorated(false);
  link_list_->header()->setStretchLastSection(false);
  link_list_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  link_list_->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  link_list_->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  connect(link_list_, &QTreeWidget::itemDoubleClicked, this, [this] { go_to_document(); });
  links->addWidget(link_list_, 1);
  auto* link_row = new QHBoxLayout;
  link_row->addWidget(tool(QStringLiteral("ComDelRef"), QStringLiteral("DELETE Reference"),
                           QStyle::SP_TrashIcon, [this] { delete_link(); }));
  show_ = new QPushButton(QStringLiteral("ПОКАЗАТЬ"), link_panel_);
  show_->setObjectName(QStringLiteral("ComShow"));
  show_->setToolTip(QStringLiteral("Go To Document"));
  connect(show_, &QPushButton::clicked, this, [this] { go_to_document(); });
  link_row->addWidget(show_, 1);
  link_row->addWidget(tool(QStringLiteral("ComNewRef"), QStringLiteral("NEW Reference"),
                           QStyle::SP_FileIcon, [this] { new_link(); }));
  links->addLayout(link_row);
  layout->addWidget(link_panel_, 3);

  full_text_ = new FullTextPanel(app_, this);
  layout->addWidget(full_text_, 3);

  // Outside "ADM" the editing buttons are disabled as well as hidden; the handlers of most of them
  // check the mode again.
  if (what_show_ != QLatin1String("ADM"))
    for (QToolButton* b : buttons_) {
      b->hide();
      b->setEnabled(false);
    }
  if (what_show_ != QLatin1String("ADM")) edit_->hide();
}

void FindList::message(const QString& text) { app_.prompter().message(text, Icon::Stop); }

// Reads all keywords again and selects the one with the code given in select, or the first when it
// is empty or not found. A failed read is reported and leaves an empty list. take_keyword() runs
// in every case, with -1 for an empty list, so no code or links of the former list remain.
void FindList::fill_keys(const QByteArray& select) {
  auto list = keyword_list(env_);
  keys_ = list ? std::move(*list) : std::vector<Keyword>{};
  if (!list) message(QString::fromStdString(list.error().message));
  key_list_->clear();
  int selected = keys_.empty() ? -1 : 0;
  for (size_t i = 0; i < keys_.size(); ++i) {
    auto* item = new QTreeWidgetItem(key_list_, {keys_[i].name});
    item->setData(0, Qt::UserRole, keys_[i].code);
    if (!select.isEmpty() && keys_[i].code == select) selected = static_cast<int>(i);
  }
  take_keyword(selected, false);
}

// Makes a row the current keyword and brings the code, the edit box, the buttons and the links in
// line with it. A row out of range, such as -1, clears them instead. show_in_search is false while
// the user types, because otherwise the whole keyword would replace the few letters typed so far.
void FindList::take_keyword(int row, bool show_in_search) {
  const bool valid = row >= 0 && row < static_cast<int>(keys_.size());
  mkey_kod_ = valid ? keys_[static_cast<size_t>(row)].code : QByteArray();
  key_list_->setCurrentItem(valid ? key_list_->topLevelItem(row) : nullptr);
  edit_->setText(valid ? keys_[static_cast<size_t>(row)].name : QString());
  if (valid && show_in_search) search_->setText(keys_[static_cast<size_t>(row)].name);
  const bool adm = what_show_ == QLatin1String("ADM");
  if (QToolButton* b = button(QStringLiteral("ComDelKey"))) b->setEnabled(adm && valid);
  if (QToolButton* b = button(QStringLiteral("ComEditKey"))) b->setEnabled(adm && valid);
  fill_links();
}

void FindList::select_keyword(int row) { take_keyword(row, true); }

void FindList::search_changed(const QString& text) {
  const int row = keyword_prefix(keys_, text);
  // Text that begins no keyword leaves the former selection and its links standing.
  if (row >= 0) take_keyword(row, false);
}

void FindList::search_enter() {
  const int row = key_list_->indexOfTopLevelItem(key_list_->currentItem());
  if (row < 0) return;
  // Takes the row again to read its links afresh, so Enter goes to the first link whatever link
  // was selected before.
  take_keyword(row, false);
  if (!links_.empty()) {
    set_current_link(0);
    go_to_document();
  }
}

// Reloads the links of mkey_kod_ and selects the one whose mdir_key() equals the argument,
// otherwise the first. Without a keyword, or when the read fails, the list is left empty with no
// message.
void FindList::fill_links(const QString& select_mdir_key) {
  links_.clear();
  link_list_->clear();
  if (!mkey_kod_.isEmpty()) {
    auto list = keyword_links(env_, mkey_kod_);
    if (list) links_ = std::move(*list);
  }
  int selected = links_.empty() ? -1 : 0;
  for (size_t i = 0; i < links_.size(); ++i) {
    const KeywordLink& l = links_[i];
    // The item adds itself to link_list_ when constructed, in the order of links_, which keeps the
    // row numbers equal.
    new QTreeWidgetItem(link_list_, {l.mdir, l.doc_name, l.page_column(), l.head_key});
    if (!select_mdir_key.isEmpty() && l.mdir_key() == select_mdir_key)
      selected = static_cast<int>(i);
  }
  set_current_link(selected);
  lay_out_lists();
}

int FindList::current_link() const {
  return link_list_->indexOfTopLevelItem(link_list_->currentItem());
}

void FindList::set_current_link(int row) {
  link_list_->setCurrentItem(row >= 0 ? link_list_->topLevelItem(row) : nullptr);
}

// In "FIND" mode the panel appears from two links on, when there is something to choose. In "ADM"
// it stays even when empty, since the buttons that add and delete links sit on it.
void FindList::lay_out_lists() {
  // One link in the look-up mode: the keyword list takes the whole height, Enter goes there.
  link_panel_->setVisible(what_show_ == QLatin1String("ADM") || links_.size() > 1);
}

bool FindList::go_to_document() {
  const int row = current_link();
  // Without a selected link the index is -1 and the call does nothing.
  if (row < 0 || row >= static_cast<int>(links_.size())) return false;
  return go_to(links_[static_cast<size_t>(row)]);
}

bool FindList::go_to(const KeywordLink& link) { return go_to_template(app_, env_, link); }

// Switches between browsing and typing a keyword. Both lists are locked while editing, so the
// keyword that save_key() renames cannot change through a click. After editing ends, the caller
// has to run take_keyword(), directly or through fill_keys(), because this method enables the
// delete and edit buttons even when no keyword is selected.
void FindList::set_editing(bool editing) {
  for (QToolButton* b : buttons_) b->setEnabled(!editing && what_show_ == QLatin1String("ADM"));
  key_list_->setEnabled(!editing);
  link_list_->setEnabled(!editing);
  show_->setEnabled(!editing);
  search_->setVisible(!editing);
  search_caption_->setVisible(!editing);
  edit_->setEnabled(editing);
  // "SAVE" works the opposite way to the other buttons, so it is set after the loop that treated
  // them all alike.
  if (QToolButton* b = button(QStringLiteral("ComSave"))) b->setEnabled(editing);
  if (editing) edit_->setFocus();
}

void FindList::new_key() {
  if (what_show_ != QLatin1String("ADM")) return;
  what_do_ = QStringLiteral("ADD");
  // Only the box is emptied; the list keeps its current row, to which escape_edit() returns.
  edit_->clear();
  set_editing(true);
}

void FindList::edit_key() {
  if (what_show_ != QLatin1String("ADM") || mkey_kod_.isEmpty()) return;
  what_do_ = QStringLiteral("EDIT");
  set_editing(true);
}

// Drops what was typed: take_keyword() fills the box from keys_ again. It comes after
// set_editing(false) so that its settings for the delete and edit buttons are the ones that last.
void FindList::escape_edit() {
  what_do_.clear();
  set_editing(false);
  const int row = key_list_->indexOfTopLevelItem(key_list_->currentItem());
  take_keyword(row, false);
}

void FindList::save_key() {
  const QString name = edit_->text();
  if (what_do_ == QLatin1String("ADD")) {
    // Saving a blank new name counts as giving up, without a message.
    if (name.trimmed().isEmpty()) return escape_edit();
    auto code = add_keyword(env_, name);
    // Editing ends before the result is looked at, so after a failure the window is back in its
    // browsing state with the list reloaded and the typed name gone.
    what_do_.clear();
    set_editing(false);
    if (!code) {
      message(QString::fromStdString(code.error().message));
      return fill_keys();
    }
    // Reloading puts the new keyword in its place in the list, and its code selects it.
    fill_keys(*code);
    return;
  }
  if (what_do_ == QLatin1String("EDIT") && !mkey_kod_.isEmpty()) {
    const xbase::Status st = rename_keyword(env_, mkey_kod_, name);
    if (!st.ok()) message(QString::fromStdString(st.error().message));
    // The row's text changes in place; the list is not sorted again.
    const int row = key_list_->indexOfTopLevelItem(key_list_->currentItem());
    if (st.ok() && row >= 0) {
      // Repeats the cut and trim on the copy in memory, without reading the table again.
      keys_[static_cast<size_t>(row)].name = name.left(kKeywordWidth).trimmed();
      key_list_->topLevelItem(row)->setText(0, keys_[static_cast<size_t>(row)].name);
    }
  }
  // Ends a rename whether it worked or not. After a failure keys_ still holds the old name, which
  // therefore returns to the edit box.
  escape_edit();
}

void FindList::delete_key() {
  if (what_show_ != QLatin1String("ADM") || mkey_kod_.isEmpty()) return;
  const int row = key_list_->indexOfTopLevelItem(key_list_->currentItem());
  const QString name = row >= 0 ? keys_[static_cast<size_t>(row)].name : QString();
  // "No" is the default button, so anything but an explicit yes keeps the keyword.
  if (app_.prompter().question(
          QStringLiteral("Do You Want to Delete ") + name.trimmed() + QStringLiteral(" ?"),
          Buttons::YesNo, Button::No, Icon::Question) != Button::Yes)
    return;
  const xbase::Status st = delete_keyword(env_, mkey_kod_);
  if (!st.ok()) message(QString::fromStdString(st.error().message));
  // Reloads after a failure too, so the list shows what the table holds; the first keyword is
  // selected then.
  fill_keys();
}

// Links the current keyword to the template node selected in the "ism" window, at the page shown
// in the "pages" window.
void FindList::new_link() {
  if (what_show_ != QLatin1String("ADM")) return;
  auto* ism = qobject_cast<IsmWindow*>(app_.form(QStringLiteral("ism")));
  QWidget* pages = app_.form(QStringLiteral("pages"));
  const QString refusal = new_link_refusal(!mkey_kod_.isEmpty(), ism != nullptr,
                                           ism && ism->template_node_selected(), pages != nullptr);
  // The lines below use ism without a test, so a missing window has to end here with a refusal
  // text.
  if (!refusal.isEmpty()) return message(refusal);
  KeywordLink link;
  link.code = mkey_kod_;
  link.mdir = base_folder(ism->mcolor());
  // The key is the project key followed by the trimmed element key padded by pad_key().
  link.head_key = ism->mkod_prj() + pad_key(ism->mkod_fix().trimmed());
  const int node = ism->template_model().node_of(ism->oleTree()->currentIndex());
  link.doc_name = node >= 0 ? ism->template_model().tree().node(node).text : QString();
  link.page = pages_viewer_page(pages);
  const xbase::Status st = add_link(env_, link);
  if (!st.ok()) return message(QString::fromStdString(st.error().message));
  KeywordLink stored = link;
  // The key to select comes from a copy whose name is cut to kLinkNameWidth. fill_links() compares
  // it with the keys of the links it reads back and falls to the first link when none is equal.
  stored.doc_name = link.doc_name.left(kLinkNameWidth);
  fill_links(stored.mdir_key());
}

void FindList::delete_link() {
  if (what_show_ != QLatin1String("ADM")) return;
  const int row = current_link();
  if (row < 0) return;
  // A reference into links_, so it must not be used after fill_links(), which clears that list.
  const KeywordLink& link = links_[static_cast<size_t>(row)];
  if (app_.prompter().question(
          QStringLiteral("Do You Want to Delete ") + link.doc_name.trimmed() + QStringLiteral(" ?"),
          Buttons::YesNo, Button::No, Icon::Question) != Button::Yes)
    return;
  // The qualifier is needed: inside this class plain delete_link means the method without
  // parameters.
  const xbase::Status st = ism::delete_link(env_, mkey_kod_, link.mdir_key());
  if (!st.ok()) message(QString::fromStdString(st.error().message));
  fill_links();
}

// Gives the keyword box its own Escape and Enter. Returning true consumes the key, so neither the
// box nor a surrounding window acts on it as well; other keys pass through unchanged.
bool FindList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
      escape_edit();
      return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      save_key();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace ism
