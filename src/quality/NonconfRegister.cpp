/*
 * Lists, loads, saves, deletes and prints the entries of two registers; RegisterMode picks the
 * table, key field, date tag and counter through def(). Each action on a table builds a
 * RegisterTable, which opens it and closes it at the end of the scope, so nothing stays open while
 * the user looks at a list or an editor. An entry is identified by its raw key bytes:
 * register_rows hands them out, and loading, saving and deleting search for them anew. Changes are
 * made under a record lock and flushed before the unlock. The print list is built from rows
 * already read.
 */
#include "quality/NonconfRegister.h"

#include "data/Counters.h"
#include "data/Opener.h"
#include "data/Records.h"
#include "documents/OperativeStore.h"
#include "xbase/Table.h"

namespace ism {
namespace {

// Holds what differs between the two registers, so the code below can serve both.
struct TableDef {
  const char* name;  // logical name and alias
  const char* key;   // key field and tag
  const char* date;  // date tag
  const char* counter;
};

// The result refers to a static object, so RegisterTable may keep it in def_ for its whole life.
const TableDef& def(RegisterMode mode) {
  static const TableDef nonconf{"NONCONF", "c_kod", "c_date", "NCON"};
  static const TableDef person{"PERSON", "p_kod", "p_datefrom", "PERS"};
  return mode == RegisterMode::Nonconf ? nonconf : person;
}

// The register's table, open for one action and closed when the guard goes.
class RegisterTable {
 public:
  RegisterTable(DataEnv& env, RegisterMode mode) : env_(env), def_(def(mode)) {
    // opn_basa returns the alias the table is open under; an empty one means failure, and the
    // destructor then closes nothing.
    alias_ = opn_basa(env, QLatin1String(def_.name),
                      OpenArgs().set_year_path(operative_year_path(env.g)).set_no_select());
    if (!alias_.isEmpty()) table_ = env.ws.find(alias_);
  }
  ~RegisterTable() {
    if (!alias_.isEmpty()) env_.ws.close(alias_);
  }
  // A copy would close the same alias a second time.
  RegisterTable(const RegisterTable&) = delete;
  RegisterTable& operator=(const RegisterTable&) = delete;

  // Null after a failed open. t() dereferences the pointer unchecked, so test open() before using
  // any other method.
  OpenTable* open() const { return table_; }
  xbase::Table& t() { return table_->table(); }
  const QString& alias() const { return alias_; }

  // Makes the record of the key current; false when no live record has it.
  bool find(const QByteArray& key) {
    // The whole stored field is compared byte by byte, so a key of another length is not found. An
    // empty key finds nothing; to save_entry it means a new record.
    const int k = t().field_index(def_.key);
    if (k < 0 || key.isEmpty()) return false;
    (void)table_->set_order({});
    // Walks in record order and stops on the match, leaving the table positioned there for the
    // reads, lock and writes that follow.
    for (auto st = t().top(); st.ok() && !t().eof(); st = t().skip(1))
      if (QByteArray(t().field_bytes(k).data(), qsizetype(t().field_bytes(k).size())) == key)
        return true;
    return false;
  }

  QString text(const char* field) {
    const int i = t().field_index(field);
    if (i < 0) return {};
    auto v = t().get_string(i);
    return v ? QString::fromStdString(*v) : QString();
  }
  QDate date(const char* field) {
    const int i = t().field_index(field);
    if (i < 0) return {};
    auto v = t().get_date(i);
    // A blank date becomes an invalid QDate, which put() turns back into a blank one, so an open
    // end date survives loading and saving.
    if (!v || v->empty()) return {};
    int y = 0, m = 0, d = 0;
    v->to_ymd(y, m, d);
    return QDate(y, m, d);
  }
  int number(const char* field) {
    const int i = t().field_index(field);
    if (i < 0) return 0;
    auto v = t().get_number(i);
    // The cast drops decimals, so 2.9 gives 2. A missing field gives 0, which inspection_type
    // shows as an empty text.
    return v ? static_cast<int>(*v) : 0;
  }
  QByteArray key() {
    const int i = t().field_index(def_.key);
    if (i < 0) return {};
    const std::string_view b = t().field_bytes(i);
    // Copies the bytes, because the view does not own them and the key is still needed after the
    // table moves on.
    return QByteArray(b.data(), qsizetype(b.size()));
  }

  // A missing field and a failed replace both give false, which lets the savers chain their calls
  // with && and stop at the first failure.
  bool put(const char* field, const QString& value) {
    const int i = t().field_index(field);
    return i >= 0 && t().replace(i, xbase::Value(value.toStdString())).ok();
  }
  bool put(const char* field, int value) {
    const int i = t().field_index(field);
    return i >= 0 && t().replace(i, xbase::Value(double(value))).ok();
  }
  bool put(const char* field, const QDate& value) {
    const int i = t().field_index(field);
    // An invalid QDate is stored as an empty date and does not count as a failure.
    const xbase::Date d = value.isValid()
                              ? xbase::Date::from_ymd(value.year(), value.month(), value.day())
                              : xbase::Date{};
    return i >= 0 && t().replace(i, xbase::Value(d)).ok();
  }

 private:
  DataEnv& env_;
  const TableDef& def_;
  QString alias_;
  OpenTable* table_ = nullptr;
};

// An invalid date gives an empty cell in the list.
QString date_text(const QDate& d) {
  return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// Appends ("ADD", empty key) or finds ("EDIT") the record, locks it, lets `write` fill it and
// unlocks; the key of the record, or nullopt.
template <typename Write>
std::optional<QByteArray> save_entry(DataEnv& env, RegisterMode mode, const QByteArray& key,
                                     Write write) {
  RegisterTable table(env, mode);
  if (!table.open()) return std::nullopt;
  const TableDef& d = def(mode);
  QByteArray code = key;
  if (key.isEmpty()) {
    // The code is drawn before the append, so when the counter gives none, no blank record is
    // added.
    code = new_name(env, QLatin1String(d.counter));
    if (code.isEmpty() || !add_rec(env, 0, table.alias())) return std::nullopt;
    if (!rec_lock(env, 0, table.alias())) return std::nullopt;
    // The key is stored as raw bytes, the form in which find() compares it.
    const int k = table.t().field_index(d.key);
    if (k < 0 ||
        !table.t().replace_bytes(k, std::string_view(code.constData(), code.size())).ok()) {
      // The guard's destructor closes the table but has no unlock of its own, so exits after a
      // successful lock release it here.
      unlock(env, table.alias());
      return std::nullopt;
    }
  } else {
    if (!table.find(key)) return std::nullopt;
    if (!rec_lock(env, 0, table.alias())) return std::nullopt;
  }
  // The flush is reached only if the writer succeeded, and it comes before the unlock, so the
  // changes are handed on while the record is still held. The unlock follows on success and on
  // failure.
  const bool ok = write(table) && table.t().flush().ok();
  unlock(env, table.alias());
  if (!ok) return std::nullopt;
  return code;
}

}  // namespace

// The position in the list is the stored number less one, so the order must stay fixed and match
// typconfl entry by entry; moving a text would change the meaning of saved records.
const QStringList& typconf() {
  static const QStringList list{"Надзор Судовладельцем", "Надзор Классификационным Обществом",
                                "Надзор Фрахтователем",  "Надзор Администрацией Страны Флага Судна",
                                "Надзор Портнадзором",   "Надзор Меморандумом"};
  return list;
}

const QStringList& typconfl() {
  static const QStringList list{"Owner's inspection",     "Inspection by classification society",
                                "Charterer's inspection", "Inspection by FSC",
                                "Inspection by PSC",      "Inspection by Memorandum"};
  return list;
}

QString inspection_type(int c_typ, bool english) {
  const QStringList& list = english ? typconfl() : typconf();
  // Numbers start at 1 and the list at 0: c_typ 5 in English takes index 4, "Inspection by PSC". 0
  // and 7 fail the range test and give an empty text.
  return c_typ >= 1 && c_typ <= list.size() ? list.at(c_typ - 1) : QString();
}

QString position_name(const Globals& g, const QString& code, bool english) {
  // Only the wanted code is trimmed. The codes in aPosition are compared as they stand, so they
  // must carry no surrounding blanks.
  const QString wanted = code.trimmed();
  if (wanted.isEmpty()) return {};
  for (const ShipPosition& p : g.aPosition)
    if (p.code == wanted) return english ? p.name_en : p.name_ru;
  return {};
}

QString register_caption(const QString& vessel, RegisterMode mode, bool english) {
  const QString v = vessel.trimmed();
  if (mode == RegisterMode::Nonconf)
    return v + (english ? QStringLiteral(" Register of Non-conformities")
                        : QStringLiteral(" Несоответствия"));
  return v + (english ? QStringLiteral(" Vessel's CREW") : QStringLiteral(" Списочный СОСТАВ"));
}

// The headings follow the column order that register_rows builds; change both together.
QStringList register_headings(RegisterMode mode, bool english) {
  if (mode == RegisterMode::Nonconf) {
    if (english)
      return {{},         "DATE",          "TYPE OF INSPECTION",   "MASTER",
              "CH.ENGIN", "CODE OF DEFIC", "DESCRIPTION OF DEFIC", {}};
    return {{}, "ДАТА", "ТИП ПРОВЕРКИ", "КАПИТАН", "СТ. МЕХАНИК", "КОД НЕСООТВ", "ОПИСАНИЕ НЕСООТВ",
            {}};
  }
  if (english)
    return {{}, "DATE FROM", "DATE TILL", "FAMILY, GIVEN NAME", "POSITION", {}, "NOTES", {}};
  return {{}, "НАЧАЛО", "ОКОНЧАНИЕ", "ПЕРСОНА Ф.И.О.", "ДОЛЖНОСТЬ", {}, "КОММЕНТАРИЙ", {}};
}

QList<int> register_widths(RegisterMode mode) {
  if (mode == RegisterMode::Nonconf) return {0, 70, 145, 92, 92, 70, 150, 0};
  return {0, 105, 105, 135, 130, 0, 0};
}

std::optional<std::vector<RegisterRow>> register_rows(DataEnv& env, RegisterMode mode,
                                                      bool english) {
  RegisterTable table(env, mode);
  if (!table.open()) return std::nullopt;
  const TableDef& d = def(mode);
  // Without a usable date tag the list falls back to record order, and the walk below then shows
  // the last record first.
  if (!table.open()->set_order(QLatin1String(d.date)).ok()) (void)table.open()->set_order({});
  std::vector<RegisterRow> rows;
  xbase::Table& t = table.t();
  // Going from bottom to top turns the ascending order round. The walk ends at bof; eof covers a
  // table with no record to stand on.
  for (auto st = t.bottom(); st.ok() && !t.eof() && !t.bof(); st = t.skip(-1)) {
    RegisterRow r;
    r.key = table.key();
    // Hex makes arbitrary key bytes printable: the key "001A" becomes "30303141". Searches use
    // r.key, not this text.
    r.columns << QString::fromLatin1(r.key.toHex());
    if (mode == RegisterMode::Nonconf) {
      // The order of these seven texts is relied on elsewhere: delete_question takes column 1 and
      // the print list takes columns 1 to 7.
      r.columns << date_text(table.date("c_date"))
                << inspection_type(table.number("c_typ"), english)
                << table.text(english ? "l_captain" : "c_captain").trimmed()
                << table.text(english ? "l_stmeh" : "c_stmeh").trimmed()
                << table.text("c_kodzam").trimmed()
                << table.text(english ? "l_namezam" : "c_namezam")
                << table.text(english ? "l_action" : "c_action");
    } else {
      // The notes fill both of the last columns and the one before them stays empty, which gives
      // crew rows the same eight columns as nonconformities.
      const QString notes = table.text(english ? "l_rem" : "p_rem");
      r.columns << date_text(table.date("p_datefrom")) << date_text(table.date("p_datetill"))
                << table.text(english ? "p_namelat" : "p_name").trimmed()
                << position_name(env.g, table.text("p_position"), english) << QString() << notes
                << notes;
    }
    rows.push_back(std::move(r));
  }
  return rows;
}

Refill plan_refill(const std::vector<RegisterRow>& before, int selected,
                   const std::vector<RegisterRow>& now) {
  Refill r;
  // Equal length is tested first, which keeps before[i] in range in the loop; the loop stops at
  // the first differing key.
  r.in_place = before.size() == now.size();
  for (size_t i = 0; r.in_place && i < now.size(); ++i) r.in_place = before[i].key == now[i].key;
  // An empty list keeps selected at -1; if the old list was empty too, in_place is true.
  if (now.empty()) return r;
  r.selected = 0;
  // The old row is looked up by key, not by position. With old keys A, B, C, row 1 selected and
  // new keys D, A, B, C, the result is row 2 and in_place is false. A selection outside the old
  // list leaves row 0.
  if (selected >= 0 && selected < static_cast<int>(before.size()))
    for (size_t i = 0; i < now.size(); ++i)
      if (now[i].key == before[size_t(selected)].key) r.selected = static_cast<int>(i);
  return r;
}

QString delete_question(RegisterMode mode, const RegisterRow& row) {
  // value() gives an empty text for a row with too few columns, where at() would be out of range.
  const QString what = row.columns.value(mode == RegisterMode::Nonconf ? 1 : 3).trimmed();
  return QStringLiteral("Do You Want To Delete ") + what + QStringLiteral(" ?");
}

bool delete_entry(DataEnv& env, RegisterMode mode, const QByteArray& key) {
  RegisterTable table(env, mode);
  if (!table.open() || !table.find(key)) return false;
  if (!rec_lock(env, 0, table.alias())) return false;
  // The record is only marked as deleted and stays in the file. The flush is tried only when the
  // mark was set.
  const bool ok = table.t().set_deleted(true).ok() && table.t().flush().ok();
  unlock(env, table.alias());
  return ok;
}

bool can_save(const NonconfEntry& e) { return e.c_date.isValid(); }
// A name of blanks alone counts as empty. Dates are not required, so a person may be saved without
// either.
bool can_save(const PersonEntry& e) { return !e.p_name.trimmed().isEmpty(); }

std::optional<NonconfEntry> load_nonconf(DataEnv& env, const QByteArray& key) {
  RegisterTable table(env, RegisterMode::Nonconf);
  // The entry is a copy and no lock is held while it is edited; saving finds the record again by
  // its key.
  if (!table.open() || !table.find(key)) return std::nullopt;
  NonconfEntry e;
  e.c_date = table.date("c_date");
  e.c_typ = table.number("c_typ");
  e.c_captain = table.text("c_captain").trimmed();
  e.l_captain = table.text("l_captain").trimmed();
  e.c_stmeh = table.text("c_stmeh").trimmed();
  e.l_stmeh = table.text("l_stmeh").trimmed();
  e.c_kodzam = table.text("c_kodzam").trimmed();
  // The descriptions and actions are taken untrimmed, so their own leading blanks and line breaks
  // are kept.
  e.c_namezam = table.text("c_namezam");
  e.l_namezam = table.text("l_namezam");
  e.c_action = table.text("c_action");
  e.l_action = table.text("l_action");
  return e;
}

std::optional<PersonEntry> load_person(DataEnv& env, const QByteArray& key) {
  RegisterTable table(env, RegisterMode::Crew);
  if (!table.open() || !table.find(key)) return std::nullopt;
  PersonEntry e;
  e.p_datefrom = table.date("p_datefrom");
  e.p_datetill = table.date("p_datetill");
  e.p_name = table.text("p_name").trimmed();
  e.p_namelat = table.text("p_namelat").trimmed();
  e.p_position = table.text("p_position").trimmed();
  e.p_rem = table.text("p_rem");
  e.l_rem = table.text("l_rem");
  return e;
}

std::optional<QByteArray> save_nonconf(DataEnv& env, const QByteArray& key, const NonconfEntry& e) {
  // The rule is tested before the table is opened, so a refused entry neither draws a code from
  // the counter nor appends a record.
  if (!can_save(e)) return std::nullopt;
  return save_entry(env, RegisterMode::Nonconf, key, [&](RegisterTable& t) {
    // The first put that fails ends the chain, and save_entry then skips the flush and returns
    // nullopt.
    return t.put("c_date", e.c_date) && t.put("c_typ", e.c_typ) &&
           t.put("c_captain", e.c_captain) && t.put("l_captain", e.l_captain) &&
           t.put("c_stmeh", e.c_stmeh) && t.put("l_stmeh", e.l_stmeh) &&
           t.put("c_kodzam", e.c_kodzam) && t.put("c_namezam", e.c_namezam) &&
           t.put("c_action", e.c_action) && t.put("l_namezam", e.l_namezam) &&
           t.put("l_action", e.l_action);
  });
}

std::optional<QByteArray> save_person(DataEnv& env, const QByteArray& key, const PersonEntry& e) {
  if (!can_save(e)) return std::nullopt;
  return save_entry(env, RegisterMode::Crew, key, [&](RegisterTable& t) {
    // An invalid p_datetill is written as a blank date, so a person without an end date can be
    // saved.
    return t.put("p_datefrom", e.p_datefrom) && t.put("p_datetill", e.p_datetill) &&
           t.put("p_name", e.p_name) && t.put("p_namelat", e.p_namelat) &&
           t.put("p_position", e.p_position) && t.put("p_rem", e.p_rem) && t.put("l_rem", e.l_rem);
  });
}

QString register_report_name(RegisterMode mode) {
  return mode == RegisterMode::Nonconf ? QStringLiteral("NONCONF") : QStringLiteral("OFFICER");
}

void fill_register_print_list(const std::vector<RegisterRow>& rows, PrintBuffer& out) {
  out.zap_print_rp();
  static const char* const kColumns[] = {"text1", "text2", "text3", "text4", "text5"};
  for (const RegisterRow& r : rows) {
    out.new_pnam(QStringLiteral("LEVEL1"));
    // c + 1 steps over the hidden key: c = 0 puts column 1 into text1. The cut counts characters,
    // not bytes.
    for (int c = 0; c < 5; ++c)
      out.replace(out.nm(), QLatin1String(kColumns[c]),
                  r.columns.value(c + 1).left(c == 0 ? 35 : 30));
    // These two texts are passed on uncut. For crew rows both hold the same notes.
    out.replace(out.nm(), QStringLiteral("textM1"), r.columns.value(6));
    out.replace(out.nm(), QStringLiteral("textM2"), r.columns.value(7));
  }
}

}  // namespace ism
