/*
 * Runs a reference window's logic on an open table: open() turns a code into a configuration,
 * opens and positions the table, and later key, button and page calls act on its current record.
 * That record position is shared by the list, the search, the edit and the result, so functions
 * that only read other rows have to put it back. An edit runs from show_page() through
 * box_changed() to press_ok() or press_cancel(), and ends in end_edit(). The picker's answer is
 * gathered in ret_ot_.
 */
#include "references/ReferenceView.h"

#include <QFileInfo>

#include "data/Counters.h"
#include "data/OpenTable.h"
#include "data/Opener.h"
#include "data/Records.h"
#include "data/UserJournal.h"
#include "references/ReferenceCodes.h"
#include "settings/CommonProcedures.h"
#include "xbase/CdxIndex.h"
#include "xbase/Expr.h"
#include "xbase/Table.h"

namespace ism {

namespace {

// The mark of code page 1251, which reads the same as no mark.
constexpr uint8_t kMark1251 = 0xC9;

// Search by typing on a table: the order's key when the table has one, the name field from
// the top otherwise. A miss puts the table back on its row.
class TableSearch final : public TypingSearchTarget {
 public:
  TableSearch(OpenTable& t, QString name_field) : t_(t), name_field_(std::move(name_field)) {}
  bool find_prefix(const QString& text) override {
    xbase::Table& table = t_.table();
    // Both ways of searching move the table, so the starting record is kept for the way back after
    // a miss.
    const uint32_t before = table.recno();
    bool found = false;
    if (!t_.order().isEmpty() && t_.index()) {
      auto r = t_.index()->seek(text.toStdString(), xbase::SeekMatch::Prefix);
      found = r.ok() && *r;
    } else {
      const int field = table.field_index(name_field_.toStdString());
      if (field >= 0 && table.top().ok()) {
        // Without an index the rows are read one by one from the top, and the first whose name
        // starts with the text wins; the comparison is case-sensitive.
        while (!table.eof()) {
          if (field_value(table, field).toString().startsWith(text)) {
            found = true;
            break;
          }
          if (!table.skip(1).ok()) break;
        }
      }
    }
    if (!found) (void)table.go(before);
    return found;
  }

 private:
  OpenTable& t_;
  QString name_field_;
};

// Describes the table's fields in the form Expr::compile() takes, with the offset and width that
// place each field within the raw record bytes.
std::vector<xbase::FieldLayout> layout_of(xbase::Table& table) {
  std::vector<xbase::FieldLayout> out;
  for (const xbase::FieldDescriptor& f : table.fields()) {
    xbase::FieldLayout l;
    l.name = f.name;
    l.type = static_cast<char>(f.type);
    l.offset = f.offset;
    l.width = static_cast<uint16_t>(f.width);
    l.decimals = static_cast<uint8_t>(f.decimals);
    out.push_back(std::move(l));
  }
  return out;
}

}  // namespace

// Until open() has read a configuration only the List page is permitted.
ReferenceView::ReferenceView(DataEnv& env, ReferenceUser user)
    : env_(env), user_(user), pages_(false, false, false, false, false) {}

ReferenceView::~ReferenceView() {
  // The edit page was made with this view, so it is destroyed while the table is still open.
  page_.reset();
  if (slot_ != 0 && is_open()) env_.ws.close(config_.nam_alias);
}

bool ReferenceView::is_open() const { return slot_ != 0 && env_.ws.used(config_.nam_alias); }

// The table is looked up by alias on each call instead of being kept as a pointer, because
// open_dbf() may close and reopen it. Callers test the result for null.
OpenTable* ReferenceView::table() { return slot_ != 0 ? env_.ws.find(config_.nam_alias) : nullptr; }

// Returns false for a code that is not text, an unknown code or a table that does not open. A
// start name that is found fills the result in advance and lifts the duty to choose.
bool ReferenceView::open(const QVariant& code, const QString& start_name, bool must_choose) {
  if (code.typeId() != QMetaType::QString) return false;
  const QString nkl = strip_show_marker(code.toString(), &only_show_);
  std::optional<ReferenceConfig> c = view_kls_case_nkl(nkl, user_);
  if (!c) {
    env_.prompter.status(unknown_reference_notice(nkl));
    return false;
  }
  config_ = *c;
  configured_ = true;
  if (!open_dbf()) return false;
  page_ = make_edit_page(config_.nam_edit, *this);
  bool found = false;
  // This needs the open table, because the type of the code field decides between an empty text
  // and 0.
  ret_ot_ = empty_reference_result(code_is_numeric());
  if (!start_name.isEmpty()) found = !findstart(start_name).isEmpty();
  doselect_ = must_choose && !found;
  // The pages are built last since they depend on doselect_: with must_choose set and the start
  // name found, Cancel stays enabled; with the name not found, it is disabled.
  pages_ = ReferencePages(config_.doedit, config_.doadd, config_.dodel, only_show_, doselect_);
  search_text_.clear();
  return true;
}

// Opens the table, clears a 1251 mark if there is one, then applies order and filter and fills the
// edit buffer from the first row.
bool ReferenceView::open_dbf() {
  OpenArgs args;
  args.alias = config_.nam_alias;
  if (!config_.year.isEmpty()) args.year_path = config_.year;
  OpenArgs path_args = args;
  path_args.alias.clear();
  // The table name is first passed with "?" in front and without an alias; an empty answer ends
  // the attempt before the table itself is opened.
  const QString path = opn_basa(env_, QLatin1Char('?') + config_.nam_bd, path_args);
  if (path.isEmpty()) return false;
  QString alias = opn_basa(env_, config_.nam_bd, args);
  if (alias.isEmpty()) return false;
  OpenTable* t = env_.ws.find(alias);
  if (!t) return false;
  // A table marked with code page 1251 gets the mark cleared, as the program's tables carry
  // none; a table marked with another code page keeps its mark, since clearing it would make
  // its texts read in the wrong code page.
  if (t->table().info().codepage_mark == kMark1251) {
    // The path is copied before the close because t must not be used afterwards. CPZERO works on
    // the file by its path, so the table is closed around it and then opened again, which gives a
    // new t.
    const QString file = t->path();
    env_.ws.close(alias);
    env_.prompter.status(QStringLiteral("CPZERO ") + QFileInfo(file).fileName());
    CPZERO(file, 0, env_.prompter);
    env_.prompter.status(QString());
    alias = opn_basa(env_, config_.nam_bd, args);
    t = alias.isEmpty() ? nullptr : env_.ws.find(alias);
    if (!t) return false;
  }
  if (*env_.ws.slot_of(alias) == 0) return false;
  // From here on slot_ is not 0, which is what table(), is_open() and the destructor take as the
  // sign of an open table.
  slot_ = *env_.ws.slot_of(alias);
  // A failure to set the order does not stop the opening; the searches read the rows one by one
  // when the table has no order.
  if (!config_.ord_bd.isEmpty()) (void)t->set_order(config_.ord_bd);
  // The filter is set before the move to the top, so the view starts on a row that passes it.
  if (!config_.filter.isEmpty()) {
    const auto layout = layout_of(t->table());
    auto expr =
        xbase::Expr::compile(config_.filter.toStdString(), layout, t->table().info().codepage_mark);
    if (expr.ok()) {
      // The filter is called long after this function has returned, so the lambda shares ownership
      // of the compiled expression.
      auto shared = std::make_shared<xbase::Expr>(std::move(*expr));
      t->table().set_filter([shared](xbase::Table& table) {
        const std::string_view rec = table.record_bytes();
        xbase::RecordView view{reinterpret_cast<const uint8_t*>(rec.data()), rec.size(),
                               table.recno()};
        return shared->test(view);
      });
    }
  }
  (void)t->table().top();
  buffer_ = RecordBuffer(config_.nam_alias);
  (void)buffer_.fill_from(t->table());
  return true;
}

// Decides which kind of empty result the caller gets. A missing table or code field counts as not
// numeric and so leads to an empty text.
bool ReferenceView::code_is_numeric() {
  OpenTable* t = table();
  if (!t) return false;
  const int i = t->table().field_index(config_.fld_code.toStdString());
  if (i < 0) return false;
  switch (t->table().fields().at(static_cast<size_t>(i)).type) {
    case xbase::FieldType::Numeric:
    case xbase::FieldType::Float:
    case xbase::FieldType::Integer:
    case xbase::FieldType::Double:
    case xbase::FieldType::Currency:
      return true;
    default:
      return false;
  }
}

QVariant ReferenceView::current_code() {
  OpenTable* t = table();
  if (!t || t->table().eof()) return empty_reference_result(code_is_numeric());
  return field_value(t->table(), config_.fld_code);
}

QString ReferenceView::current_name() {
  OpenTable* t = table();
  if (!t || t->table().eof()) return {};
  return field_value(t->table(), config_.fld_name).toString();
}

// Looks for the row of a name given by the caller. On success the table stands on that row and
// ret_ot_ holds its result; on a miss the table goes to the top, ret_ot_ is emptied and an empty
// text is returned.
QString ReferenceView::findstart(const QString& start_name) {
  OpenTable* t = table();
  if (!t) return {};
  xbase::Table& table = t->table();
  const int name_field = table.field_index(config_.fld_name.toStdString());
  const int width = name_field >= 0 ? table.fields().at(static_cast<size_t>(name_field)).width : 0;
  // The name is brought to the exact field width: for a field of 10, "Bolt" gets six blanks and a
  // longer name is cut to ten. The blanks keep a prefix seek for "Bolt" from stopping at "Bolts".
  const QString padded = start_name.leftJustified(width, QLatin1Char(' '), true);
  bool found = false;
  // A blank name counts as not found; otherwise it could match a row with an empty name.
  if (!padded.trimmed().isEmpty()) {
    if (!t->order().isEmpty() && t->index()) {
      auto r = t->index()->seek(padded.toStdString(), xbase::SeekMatch::Prefix);
      found = r.ok() && *r;
    } else if (name_field >= 0 && table.top().ok()) {
      while (!table.eof()) {
        if (field_value(table, name_field).toString() == padded) {
          found = true;
          break;
        }
        if (!table.skip(1).ok()) break;
      }
    }
  }
  if (found) {
    ret_ot_ = reference_result(current_code(), current_name());
    return padded;
  }
  (void)table.top();
  ret_ot_ = empty_reference_result(code_is_numeric());
  return {};
}

// Choosing takes the result from the current row. Closing without choosing leaves ret_ot_ alone,
// so a value found by findstart() is handed back on Cancel; with neither, the result is emptied.
void ReferenceView::ref_exit(bool choose, bool close) {
  if (choose) {
    OpenTable* t = table();
    ret_ot_ = t && !t->table().eof() ? reference_result(current_code(), current_name())
                                     : empty_reference_result(code_is_numeric());
  } else if (!close) {
    ret_ot_ = empty_reference_result(code_is_numeric());
  }
  if (close) closed_ = true;
}

bool ReferenceView::show_page(RefPage page) {
  OpenTable* t = table();
  switch (page) {
    case RefPage::List:
    case RefPage::Delete:
      if (!pages_.show(page)) return false;
      search_text_.clear();
      return true;
    case RefPage::Edit:
      // A filled cur_nrec_ means an edit is already open, and at the end of the table there is no
      // row to edit. These tests come before pages_.show() so that a refusal leaves the controls
      // unchanged.
      if (!cur_nrec_.isEmpty() || !t || t->table().eof()) return false;
      if (!pages_.show(page)) return false;
      cur_nrec_ = CNREC(env_, config_.nam_alias);
      (void)buffer_.fill_from(t->table());
      break;
    case RefPage::Add:
      if (!cur_nrec_.isEmpty() || !t) return false;
      if (!pages_.show(page)) return false;
      cur_nrec_ = CNREC(env_, config_.nam_alias);
      // Adding only blanks the buffer; the new record is created in save(), so a dropped addition
      // leaves no empty row behind.
      buffer_.fill_blank(t->table());
      break;
  }
  waschanged_ = false;
  if (page_)
    page_->refresh_edit(page == RefPage::Add ? QStringLiteral("ADD") : QStringLiteral("EDIT"));
  // Cleared a second time because a box_changed() call made while the page is being filled must
  // not count as a change by the user.
  waschanged_ = false;
  return true;
}

void ReferenceView::check_save() {
  if (!pages_.editing()) return;
  // A book without an edit page has nothing to check, so OK is enabled.
  pages_.set_check(page_ ? page_->check_save() : true);
}

void ReferenceView::box_changed() {
  // Only pages that mark changes set the flag behind the save question, but the check runs after
  // each change.
  if (page_ && page_->marks_changes()) waschanged_ = true;
  check_save();
}

// Writes the buffer to a new record, or to the one marked when the edit began. The steps after the
// lock are chained through ok, so a failure skips the later writes but still reaches the flush and
// the unlock.
bool ReferenceView::save() {
  OpenTable* t = table();
  if (!t) return false;
  const QString& alias = config_.nam_alias;
  const bool adding = pages_.page() == RefPage::Add;
  if (adding) {
    if (!add_rec(env_, 0, alias)) return false;
  } else if (!go_marker(env_, alias, cur_nrec_)) {
    return false;
  }
  if (!rec_lock(env_, 0, alias)) return false;
  bool ok = buffer_.write_to(t->table()).ok();
  // The code is drawn after the buffer is written, since the buffer would otherwise overwrite it,
  // and only after a successful write, so a failed one uses up no code. It is then copied back so
  // that buffer and record agree.
  if (ok && adding && !config_.app_code.isEmpty()) {
    const QByteArray code = new_name(env_, config_.app_code);
    const int field = t->table().field_index(config_.fld_code.toStdString());
    ok = field >= 0 &&
         t->table().replace_bytes(field, std::string_view(code.constData(), code.size())).ok();
    if (ok) buffer_.set(config_.fld_code, field_value(t->table(), field));
  }
  // The edit page does its own part of the saving while the record is still locked.
  if (ok && page_) ok = page_->addreplace();
  (void)t->table().flush();
  unlock(env_, alias);
  if (ok) journal(adding ? "New Reference " : "Edit Reference ");
  return ok;
}

void ReferenceView::journal(const char* verb) {
  // Builds a line such as "Edit Reference Positions: " and the name. The name is read from the
  // table after the write, so the journal shows the new one.
  TO_JOUR(env_, QString::fromLatin1(verb) + config_.caption.trimmed() + QStringLiteral(": ") +
                    current_name().trimmed());
}

bool ReferenceView::delete_current() {
  OpenTable* t = table();
  if (!t || t->table().eof()) return false;
  const QString& alias = config_.nam_alias;
  if (!rec_lock(env_, 0, alias)) return false;
  // Read before the row is marked deleted, because the journal line is written only after the
  // table has been unlocked.
  const QString name = current_name().trimmed();
  const bool ok = t->table().set_deleted(true).ok();
  (void)t->table().flush();
  unlock(env_, alias);
  D_REC(config_.nkl);
  if (ok)
    TO_JOUR(env_, QStringLiteral("Delete Reference ") + config_.caption.trimmed() +
                      QStringLiteral(": ") + name);
  // The deleted row is gone from the list: stand on the next one, or the last.
  if (t->table().skip(1).ok() && t->table().eof()) (void)t->table().bottom();
  return ok;
}

void ReferenceView::end_edit() {
  // Emptying the marker is what lets show_page() start the next edit.
  cur_nrec_.clear();
  waschanged_ = false;
  search_text_.clear();
  pages_.end_edit();
}

void ReferenceView::press_ok() {
  if (!controls().ok_enabled) return;
  switch (pages_.page()) {
    case RefPage::List:
      // On the List page OK chooses the current row and closes the window, so there is no edit to
      // end.
      ref_exit(true, true);
      return;
    case RefPage::Delete:
      delete_current();
      break;
    case RefPage::Edit:
    case RefPage::Add:
      save();
      break;
  }
  end_edit();
}

void ReferenceView::press_cancel() {
  if (!controls().cancel_enabled) return;
  switch (pages_.page()) {
    case RefPage::List:
      ref_exit(false, true);
      return;
    case RefPage::Edit:
    case RefPage::Add:
      // The question is asked only when something changed and the last check allowed saving;
      // otherwise the edit is dropped without asking.
      if (waschanged_ && controls().ok_enabled) {
        const QString title = env_.prompter.title();
        env_.prompter.set_title(question_title_.isEmpty() ? config_.caption : question_title_);
        const Button b = env_.prompter.question(QStringLiteral("Do You Want To Save Edition?"),
                                                Buttons::YesNo, Button::Yes, Icon::Question);
        // The prompter is shared through the environment, so its title is put back after the
        // question.
        env_.prompter.set_title(title);
        if (b == Button::Yes) save();
      }
      break;
    case RefPage::Delete:
      break;
  }
  end_edit();
}

void ReferenceView::navigate(TypingNav nav) {
  OpenTable* t = table();
  if (!t) return;
  xbase::Table& table = t->table();
  switch (nav) {
    case TypingNav::Home:
      (void)table.top();
      break;
    case TypingNav::End:
      (void)table.bottom();
      break;
    case TypingNav::Up:
      // Skipping past either end leaves the row, so the table is put back on the first or, for
      // Down, the last one.
      if (table.skip(-1).ok() && table.bof()) (void)table.top();
      break;
    case TypingNav::Down:
      if (table.skip(1).ok() && table.eof()) (void)table.bottom();
      break;
    case TypingNav::PageUp:
    case TypingNav::PageDown:
      break;  // the grid moves by its own page
  }
}

TypingAction ReferenceView::key(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  // Outside list mode keys belong to the edit page, so they are neither searched nor treated as
  // navigation.
  if (!controls().list_mode) return TypingAction::Default;
  const TypingDecision d = typing_key(key, modifiers, text, search_text_);
  switch (d.action) {
    case TypingAction::Default:
    case TypingAction::Consume:
      break;
    case TypingAction::Search:
      if (OpenTable* t = table()) {
        TableSearch target(*t, config_.fld_name);
        // run_typing_search() returns the text to keep, which becomes the start for the next typed
        // character.
        search_text_ = run_typing_search(target, search_text_, d.text);
      }
      break;
    case TypingAction::Navigate:
      // Moving by hand ends the typed search, so the next character begins a new one.
      search_text_.clear();
      navigate(d.nav);
      break;
    case TypingAction::PressOk:
      if (controls().ok_enabled) press_ok();
      break;
  }
  return d.action;
}

void ReferenceView::double_click() {
  // Nothing happens on the Edit and Add pages, which are not in list mode, or on the List page
  // while browsing, where OK is disabled.
  if (controls().list_mode && controls().ok_enabled) press_ok();
}

// Collects the record numbers in the table's current order and under its filter by walking it
// once, then restores the position.
QList<uint32_t> ReferenceView::rows() {
  QList<uint32_t> out;
  OpenTable* t = table();
  if (!t) return out;
  xbase::Table& table = t->table();
  const uint32_t here = table.recno();
  const bool at_eof = table.eof();
  if (table.top().ok()) {
    while (!table.eof()) {
      out.append(table.recno());
      if (!table.skip(1).ok()) break;
    }
  }
  // The end of the table is no real record: it is the place one past the last, so it is restored
  // by going to the record count plus 1.
  if (at_eof) {
    auto count = table.record_count();
    if (count.ok()) (void)table.go(*count + 1);
  } else {
    (void)table.go(here);
  }
  return out;
}

// 0 means that the table is closed or stands at its end.
uint32_t ReferenceView::recno() {
  OpenTable* t = table();
  return t && !t->table().eof() ? t->table().recno() : 0;
}

bool ReferenceView::go(uint32_t recno) {
  OpenTable* t = table();
  return t && recno > 0 && t->table().go(recno).ok();
}

// The grid asks for cells in any order, so this visits the record, reads the field and returns to
// the former place; without that, painting would change the current row.
QString ReferenceView::cell_text(uint32_t recno, const QString& field, int chars, bool memo_line) {
  OpenTable* t = table();
  if (!t) return {};
  xbase::Table& table = t->table();
  const uint32_t here = table.recno();
  const bool at_eof = table.eof();
  QString text;
  if (table.go(recno).ok()) {
    const QVariant v = field_value(table, field);
    text = v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString();
  }
  // A memo has its line breaks replaced before the cut, other texts are simply cut, and a chars of
  // 0 or less keeps the whole text.
  if (memo_line)
    text = memo_cell_text(text, chars);
  else if (chars > 0)
    text = text.left(chars);
  if (at_eof) {
    auto count = table.record_count();
    if (count.ok()) (void)table.go(*count + 1);
  } else if (here != recno) {
    (void)table.go(here);
  }
  return text;
}

bool ReferenceView::row_hidden(uint32_t recno) {
  // Lists other than the administrator's are answered here without moving the table or reading
  // sh_hide.
  if (!config_.grey_hidden) return false;
  OpenTable* t = table();
  if (!t) return false;
  xbase::Table& table = t->table();
  const uint32_t here = table.recno();
  bool hidden = false;
  if (table.go(recno).ok()) hidden = field_value(table, QStringLiteral("sh_hide")).toBool();
  if (here != recno) (void)table.go(here);
  return hidden;
}

}  // namespace ism
