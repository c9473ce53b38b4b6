/*
 * Edits the template elements of one section, which are spread over a HEAD record, page records
 * and a template record. A change starts with open, which fills a buffer from HEAD or prepares a
 * blank one; the same ElementOpening must then go to save, as it carries the key, parent and old
 * page count. Removing an element and replacing its template work from the key alone. The tree
 * supplies keys and names but is not changed here, so the caller has to rebuild it after a
 * success. Records are found by scanning for section code and key, and writes go to the record the
 * scan stopped on.
 */
#include "documents/ElementEditor.h"

#include <QFile>
#include <QFileInfo>

#include "data/Opener.h"
#include "data/Records.h"
#include "data/TableState.h"
#include "data/UserJournal.h"
#include "documents/DocumentKeys.h"
#include "documents/TemplateStore.h"
#include "platform/EmbeddedDocument.h"
#include "platform/Prompter.h"
#include "settings/Globals.h"
#include "xbase/Table.h"

namespace ism {
namespace {

const QString kHead = QStringLiteral("HEAD");
// Alias for the page table: its real name depends on the section, while locks and lookups use this
// one name.
const QString kPages = QStringLiteral("USERBMP");

// A missing field or a failed read gives an empty text. Padding is kept, so callers trim where
// blanks carry no meaning.
QString text(xbase::Table& t, const char* field) {
  const int f = t.field_index(field);
  if (f < 0) return {};
  auto v = t.get_string(f);
  return v ? QString::fromStdString(*v) : QString();
}
// Zero stands for a missing field and a failed read as well as a stored 0; fractions are cut off.
int number(xbase::Table& t, const char* field) {
  const int f = t.field_index(field);
  if (f < 0) return 0;
  auto v = t.get_number(f);
  return v ? static_cast<int>(*v) : 0;
}
bool logical(xbase::Table& t, const char* field) {
  const int f = t.field_index(field);
  if (f < 0) return false;
  auto v = t.get_logical(f);
  return v && *v;
}
// A field the table lacks counts as written, so saving still works on a table without that column.
// Just a failed replace gives false.
bool put(xbase::Table& t, const char* field, xbase::Value value) {
  const int f = t.field_index(field);
  return f < 0 || t.replace(f, std::move(value)).ok();
}

// The TableState has to be made before this call and for the same name or alias, since its
// was_open decides whether anything is opened.
bool open_table(DataEnv& env, TableState& state, const QString& name, const QString& alias = {}) {
  if (state.was_open()) return true;
  OpenArgs args;
  args.set_no_select();
  if (!alias.isEmpty()) args.alias = alias;
  return !opn_basa(env, name, args).isEmpty();
}

// Positions the open table on the live record of the element; false when there is none.
bool find(xbase::Table& t, const QString& code, const QString& key) {
  // The record's key is trimmed but the argument is not, so callers pass a trimmed key. On success
  // the table stays on the record, which the reads, locks and puts that follow depend on.
  for (auto st = t.top(); st.ok() && !t.eof(); st = t.skip(1))
    if (!t.deleted() && text(t, "prj_kod") == code && text(t, "prj_key").trimmed() == key)
      return true;
  return false;
}

// The count is padded to three places: 7 becomes two blanks and the digit.
QString pages_deleted_message(int count) {
  return QString::number(count).rightJustified(3, u' ') +
         QStringLiteral(" Pages Have Been Deleted ...");
}

}  // namespace

// Returns the first broken rule as the text to show, or an empty text when the buffer may be
// saved. Minimum 2 with maximum 1 stops at the first rule.
QString element_refusal(const ElementBuffer& b) {
  if (b.inyear_min > b.inyear_max)
    return QStringLiteral("Проверьте <Min/Max кол-во в году>, пожалуйста...");
  // With n5 above 0, this rule and the next tie the two fields together: a maximum of 0 needs a
  // negative importance, and a negative importance needs a maximum of 0. With n5 at 0, a maximum
  // of 0 and importance 0 pass.
  if (b.inyear_max == 0 && b.importance >= 0 && b.n5 > 0)
    return QStringLiteral(
        "При нулевом значении поля <Max кол-во в году> \n"
        "значение поля <Важность> может быть только отрицательным...");
  if (b.importance < 0 && b.inyear_max != 0)
    return QStringLiteral(
        "При отрицательном значении поля <Важность> \n"
        "значение поля <Max кол-во в году> может быть только нулевым...");
  return {};
}

YearSpinners year_spinners_for(const Globals& g, int n5) {
  // n5 counts from 1, so n5 = 2 reads entry 1 of the list. Zero or a number past the end gives the
  // default spinners, as does an entry with 0 days.
  if (n5 < 1 || n5 > g.aTempl_when.size()) return {};
  const int norm = g.aTempl_when[n5 - 1].days;
  return norm == 0 ? YearSpinners{} : YearSpinners{true, norm};
}

std::vector<FactorRow> factor_rows(DataEnv& env, const QString& list) {
  std::vector<FactorRow> out;
  const QString name = QStringLiteral("ISM_REM");
  TableState state(env, name);
  if (!open_table(env, state, name)) return out;
  OpenTable* t = env.ws.find(name);
  if (!t) return out;
  (void)t->set_order({});
  xbase::Table& table = t->table();
  // The list is cut at fixed offsets and the table is scanned afresh for every code, so rows come
  // out in list order, not table order. A code without a live record yields no row.
  for (int at = 0; at + kFactorCodeWidth <= list.size(); at += kFactorCodeWidth) {
    const QString code = list.mid(at, kFactorCodeWidth);
    if (code.trimmed().isEmpty()) continue;
    for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip(1)) {
      if (table.deleted() || text(table, "kod_ism") != code) continue;
      FactorRow row;
      row.code = code;
      row.key_area = text(table, "kod_typ").trimmed();
      row.key_area_name = text(table, "name_typ").trimmed();
      row.short_name = text(table, "NAME_ism").trimmed();
      row.note = text(table, "NOTE_ISM");
      // The two-character line end is replaced first, so it becomes one blank and leaves no stray
      // carriage return.
      row.note.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ');
      row.note = row.note.trimmed();
      out.push_back(row);
      break;
    }
  }
  return out;
}

// Codes are padded or cut to the fixed width, because factor_rows finds them by offset: "AB" takes
// four places, with two blanks after it.
QString factor_list(const std::vector<FactorRow>& rows) {
  QString out;
  for (const FactorRow& r : rows) out += r.code.leftJustified(kFactorCodeWidth, u' ', true);
  return out;
}

FactorAdd add_factor(Prompter& prompter, QString& list, const QString& code) {
  const QString c = code.leftJustified(kFactorCodeWidth, u' ', true);
  QString trimmed = list;
  while (trimmed.endsWith(u' ')) trimmed.chop(1);
  // Looked up before the limit is checked, so a code found here in a full list is reported as
  // Present without the message.
  for (int at = 0; at + kFactorCodeWidth <= trimmed.size(); at += kFactorCodeWidth)
    if (trimmed.mid(at, kFactorCodeWidth) == c) return FactorAdd::Present;
  // Codes are four characters; a trailing blank of the last code was cut above.
  const int codes = static_cast<int>((trimmed.size() + kFactorCodeWidth - 1) / kFactorCodeWidth);
  if (codes >= kMaxFactors) {
    prompter.message(QStringLiteral("Элементу можно назначить не более %1 факторов ключевых "
                                    "областей ...")
                         .arg(kMaxFactors),
                     Icon::Stop);
    return FactorAdd::Full;
  }
  // Padding restores the blanks trimmed from the last code, so the new one starts on a code
  // boundary. With "AAAABB" the count rounds up to 2, the list is padded to 8 characters and the
  // new code begins at offset 8.
  list = trimmed.leftJustified(codes * kFactorCodeWidth, u' ') + c;
  return FactorAdd::Added;
}

ElementEditor::ElementEditor(DataEnv& env, int section, const DocumentTree& tree)
    : env_(env), section_(section), tree_(tree) {}

// Every early return leaves ok unset, so the caller must test it before using the buffer. It is
// set after the user agrees to a new element or after the HEAD record has been read.
ElementOpening ElementEditor::open(ElementMode mode, const QString& selected_key) {
  ElementOpening o;
  const int node = tree_.find(selected_key.trimmed());
  if (node < 0) return o;
  const DocumentTree::Node& n = tree_.node(node);
  auto parent_of = [&](const DocumentTree::Node& of) {
    if (of.parent < 0) {
      o.parent = QStringLiteral("0_");
      o.group = QStringLiteral("MAIN FOLDER");
    } else {
      o.parent = tree_.node(of.parent).key;
      o.group = tree_.node(of.parent).text;
    }
  };
  // Add places the new element inside the selected one; the other modes take the selected
  // element's own parent, so a new element becomes its sibling.
  if (mode == ElementMode::Add) {
    o.parent = n.key;
    o.group = n.text;
  } else {
    parent_of(n);
  }
  if (mode != ElementMode::Edit) {
    o.buffer.vert_hor = 1;
    if (env_.prompter.question(QStringLiteral("Вы хотите добавить новый элемент в группу << ") +
                                   o.group + QStringLiteral(" >> ?"),
                               Buttons::YesNo, Button::No) != Button::Yes)
      return o;
    o.ok = true;
    return o;
  }
  TableState state(env_, kHead);
  if (!open_table(env_, state, kHead)) return o;
  OpenTable* t = env_.ws.find(kHead);
  if (!t) return o;
  (void)t->set_order({});
  xbase::Table& table = t->table();
  if (!find(table, section_code(section_), n.key)) return o;
  ElementBuffer& b = o.buffer;
  b.name = text(table, "name").trimmed();
  b.name_lat = text(table, "name_lat").trimmed();
  b.prj_numb = number(table, "prj_numb");
  b.pages = number(table, "pages");
  // Anything but 2 is read as 1, and save writes the value back by the same rule.
  b.vert_hor = number(table, "vert_hor") == 2 ? 2 : 1;
  b.isred = logical(table, "isred");
  b.isfold = logical(table, "isfold");
  b.n5 = number(table, "n5");
  b.n4 = number(table, "n4");
  b.n3 = number(table, "n3");
  b.n2 = number(table, "n2");
  b.inyear_min = number(table, "inyear_min");
  b.inyear_max = number(table, "inyear_max");
  b.importance = number(table, "importance");
  // Left untrimmed, as the codes in it are located by position.
  b.ListIsmRem = text(table, "ListIsmRem");
  o.key = n.key;
  o.old_pages = b.pages;
  o.ok = true;
  return o;
}

// Returns the full key of the saved element, or an empty text when nothing was saved. The checks
// and the question come before any table is opened, so a refusal there changes nothing.
QString ElementEditor::save(const ElementOpening& o, ElementMode mode, const ElementBuffer& b) {
  pages_deleted_ = 0;
  if (!b.can_save()) return {};
  if (const QString refusal = element_refusal(b); !refusal.isEmpty()) {
    env_.prompter.message(refusal, Icon::Stop);
    return {};
  }
  // Going from 5 pages to 3 asks about pages 4 - 5, and delete_pages is later called with 3.
  const bool fewer_pages = mode == ElementMode::Edit && b.pages < o.old_pages;
  if (fewer_pages &&
      env_.prompter.question(
          QStringLiteral("Количество Страниц уменьшается с %1 до %2:\nстраницы %3 - %1 будут "
                         "удалены. Продолжить ?")
              .arg(o.old_pages)
              .arg(b.pages)
              .arg(b.pages + 1),
          Buttons::YesNo, Button::No) != Button::Yes)
    return {};
  const QString code = section_code(section_);
  TableState state(env_, kHead);
  if (!open_table(env_, state, kHead)) return {};
  OpenTable* t = env_.ws.find(kHead);
  if (!t) return {};
  (void)t->set_order({});
  xbase::Table& table = t->table();
  QString key = o.key;
  if (mode == ElementMode::Edit) {
    if (!find(table, code, key)) return {};
  } else {
    // The puts below write to the current record, so append_head is relied on to leave HEAD on the
    // one it made.
    auto made = append_head(env_, code);
    if (!made) return {};
    key = *made;
  }
  if (!rec_lock(env_, 0, kHead)) return {};
  bool ok = put(table, "name", b.name.toStdString()) &&
            put(table, "name_lat", b.name_lat.toStdString()) &&
            put(table, "prj_numb", double(b.prj_numb)) && put(table, "pages", double(b.pages)) &&
            put(table, "vert_hor", double(b.vert_hor == 2 ? 2 : 1)) &&
            put(table, "isred", b.isred) && put(table, "isfold", b.isfold) &&
            put(table, "n5", double(b.n5)) && put(table, "n4", double(b.n4)) &&
            put(table, "n3", double(b.n3)) && put(table, "n2", double(b.n2)) &&
            put(table, "inyear_min", double(b.inyear_min)) &&
            put(table, "inyear_max", double(b.inyear_max)) &&
            put(table, "importance", double(b.importance)) &&
            put(table, "ListIsmRem", b.ListIsmRem.toStdString());
  // The parent is written for a new element alone; editing cannot move an element in the tree.
  if (ok && mode != ElementMode::Edit) ok = put(table, "prj_parent", o.parent.toStdString());
  ok = ok && table.flush().ok();
  unlock(env_, kHead);
  if (!ok) return {};
  TO_JOUR(env_, QStringLiteral("Edit Template ") + b.name.trimmed());
  // Pages go after the HEAD record has been flushed, so a failed save leaves them in place.
  if (fewer_pages) {
    pages_deleted_ = delete_pages(key, b.pages);
    if (pages_deleted_ > 0)
      env_.prompter.message(pages_deleted_message(pages_deleted_), Icon::Information);
  }
  return full_key(code, key);
}

// Marks as deleted the element's pages numbered higher than the limit and returns how many were
// marked: 3 keeps pages 1 to 3, and 0 takes every page from 1 up.
int ElementEditor::delete_pages(const QString& key, int above) {
  const QString name = page_table(section_);
  TableState state(env_, kPages);
  if (!open_table(env_, state, name, kPages)) return 0;
  OpenTable* t = env_.ws.find(kPages);
  if (!t) return 0;
  (void)t->set_order({});
  xbase::Table& table = t->table();
  const QString code = section_code(section_);
  int deleted = 0;
  for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip(1)) {
    if (table.deleted() || text(table, "prj_kod") != code ||
        text(table, "prj_key").trimmed() != key.trimmed() || number(table, "num_page") <= above)
      continue;
    // A failed lock ends the pass, and the count returned covers the pages marked until then.
    if (!rec_lock(env_, 0, kPages)) break;
    const bool ok = table.set_deleted(true).ok() && table.flush().ok();
    unlock(env_, kPages);
    if (ok) ++deleted;
  }
  return deleted;
}

bool ElementEditor::remove(const QString& key) {
  const int node = tree_.find(key.trimmed());
  if (node < 0) return false;
  const QString name = tree_.node(node).text;
  const QString wanted = tree_.node(node).key;
  if (env_.prompter.question(QStringLiteral("Do You Want To Delete ") + name + QStringLiteral(" ?"),
                             Buttons::YesNo, Button::Yes) != Button::Yes)
    return false;
  const QString code = section_code(section_);
  TableState state(env_, kHead);
  if (!open_table(env_, state, kHead)) return false;
  OpenTable* t = env_.ws.find(kHead);
  if (!t) return false;
  (void)t->set_order({});
  xbase::Table& table = t->table();
  // Children are looked for in the table, not in the tree, so an element added since the tree was
  // built also blocks the removal.
  for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip(1))
    if (!table.deleted() && text(table, "prj_kod") == code &&
        text(table, "prj_parent").trimmed() == wanted) {
      env_.prompter.message(name + QStringLiteral(" Is Not Empty ..."), Icon::Stop);
      return false;
    }
  if (!find(table, code, wanted)) return false;
  // Pages and template go first and the HEAD record last. If the work stops midway, the element is
  // still listed and its removal can be repeated.
  const int pages = delete_pages(wanted, 0);
  if (pages > 0) env_.prompter.message(pages_deleted_message(pages), Icon::Information);
  {
    const QString templ = template_table(section_);
    TableState tstate(env_, templ);
    if (open_table(env_, tstate, templ))
      if (OpenTable* tt = env_.ws.find(templ)) {
        (void)tt->set_order({});
        // An element without a template record is normal here: the step is passed over and removal
        // goes on.
        if (find(tt->table(), code, wanted) && rec_lock(env_, 0, templ)) {
          const bool ok = tt->table().set_deleted(true).ok() && tt->table().flush().ok();
          unlock(env_, templ);
          if (ok)
            env_.prompter.message(QStringLiteral("The Template Has Been Deleted ..."),
                                  Icon::Information);
        }
      }
  }
  // HEAD is positioned again, because the lock and the deletion act on its current record.
  if (!find(table, code, wanted) || !rec_lock(env_, 0, kHead)) return false;
  const bool ok = table.set_deleted(true).ok() && table.flush().ok();
  unlock(env_, kHead);
  if (ok) TO_JOUR(env_, QStringLiteral("Delete Template ") + name);
  return ok;
}

bool ElementEditor::replace_template(const QString& key, const QString& mode,
                                     const std::function<std::optional<QString>()>& ask_file) {
  const int node = tree_.find(key.trimmed());
  if (node < 0) return false;
  const QString wanted = tree_.node(node).key, name = tree_.node(node).text;
  const QString code = section_code(section_);
  {
    TableState state(env_, kHead);
    if (!open_table(env_, state, kHead)) return false;
    OpenTable* t = env_.ws.find(kHead);
    if (!t) return false;
    (void)t->set_order({});
    if (!find(t->table(), code, wanted)) return false;
    // An element with n5 at 0 is refused before the user is asked to confirm or to choose a file.
    if (number(t->table(), "n5") == 0) {
      env_.prompter.message(
          QStringLiteral("Определите периодичность заполнения шаблона, пожалуйста... "),
          Icon::Stop);
      return false;
    }
  }
  // The mode picks the target: "GEN", in any case and with blanks around it, stores an image in
  // doc_g; other values store a document in doc_m.
  const bool image = mode.trimmed().toUpper() == QLatin1String("GEN");
  if (env_.prompter.question(QStringLiteral("Do You Want To Replace Template ") +
                                 (image ? QStringLiteral("Image") : QStringLiteral("of Document")) +
                                 QStringLiteral("\n<") + name + QStringLiteral("> ?"),
                             Buttons::YesNo, Button::No) != Button::Yes)
    return false;
  const auto path = ask_file();
  if (!path || path->isEmpty()) return false;
  QFile f(*path);
  if (!f.open(QIODevice::ReadOnly)) {
    env_.prompter.message(f.errorString(), Icon::Stop);
    return false;
  }
  const QByteArray bytes = f.readAll();
  const QString templ = template_table(section_);
  TableState state(env_, templ);
  if (!open_table(env_, state, templ)) return false;
  OpenTable* t = env_.ws.find(templ);
  if (!t) return false;
  (void)t->set_order({});
  xbase::Table& table = t->table();
  // The first template of an element needs its record made and keyed before the content is
  // written. The lock is released in between and taken again for the content.
  if (!find(table, code, wanted)) {
    if (!add_rec(env_, 0, templ)) return false;
    if (!rec_lock(env_, 0, templ)) return false;
    const bool ok = put(table, "prj_kod", code.toStdString()) &&
                    put(table, "prj_key", wanted.toStdString()) && table.flush().ok();
    unlock(env_, templ);
    if (!ok) return false;
  }
  if (!rec_lock(env_, 0, templ)) return false;
  const int field = table.field_index(image ? "doc_g" : "doc_m");
  // Checked directly, since a missing content field must count as a failure here, unlike in put.
  bool ok = field >= 0;
  if (ok) {
    // An image is wrapped together with its type and file name, so plan.bmp is passed with "BMP"
    // and "plan.bmp"; a document is stored as the bytes read.
    const QByteArray stored = image ? embed_document({QFileInfo(*path).suffix().toUpper(),
                                                      QFileInfo(*path).fileName(), bytes})
                                    : bytes;
    // The length is passed along with the data, so zero bytes inside the file do not cut it short.
    ok = table.replace_bytes(field, std::string_view(stored.constData(), stored.size())).ok() &&
         table.flush().ok();
  }
  unlock(env_, templ);
  if (ok)
    TO_JOUR(env_, (image ? QStringLiteral("Replace Image ") : QStringLiteral("Replace Document ")) +
                      name);
  return ok;
}

}  // namespace ism
