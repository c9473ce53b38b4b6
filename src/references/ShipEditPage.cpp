/*
 * Runs the department page: it gives a row without a branch directory the next one, resolves the
 * copy source, and on saving makes the folders on disk and fills the current year's USERDOCS
 * table. copy_source_left leaves its answer in mves_, and addreplace later reads it to choose
 * between no copying, build_from_templates and copy_from. Both builders write through
 * open_emptied, so the year's former rows are gone before the first new one is added. Lookups move
 * the list's own table, and ShipTableState puts it back.
 */
#include "references/ShipEditPage.h"

#include <QDir>
#include <QFile>

#include "data/OpenTable.h"
#include "data/Opener.h"
#include "platform/Paths.h"
#include "references/ReferenceCodes.h"
#include "references/ReferenceView.h"
#include "settings/CommonProcedures.h"
#include "xbase/CdxIndex.h"
#include "xbase/Table.h"

namespace ism {

namespace {

const QString kShipAlias = QStringLiteral("SHIPFILE");
const QString kTargetAlias = QStringLiteral("SHIP_USERDOCS");
const QString kSourceAlias = QStringLiteral("SHIP_SOURCE");
const QString kHeadAlias = QStringLiteral("SHIP_HEAD");

// Relative to the root folder: "BR_00001" and 2024 give "BR_00001\2024", the form handed to
// opn_basa as year_path.
QString year_path_of(const QString& dir_br, int year) {
  return dir_br.trimmed() + QLatin1Char('\\') + QString::number(year);
}

// Remembers a table's order, filter-free view and row, and puts them back.
class ShipTableState {
 public:
  explicit ShipTableState(OpenTable& t)
      : t_(t),
        order_(t.order()),
        recno_(t.table().recno()),
        eof_(t.table().eof()),
        shown_(t.table().showing_deleted()) {}
  // The row goes last, so neither the order nor the deleted-row setting changes after positioning.
  // A table remembered at its end is sent one past the current record count, for example to 13
  // when there are 12.
  ~ShipTableState() {
    (void)t_.set_order(order_);
    t_.table().show_deleted(shown_);
    if (eof_) {
      auto count = t_.table().record_count();
      if (count.ok()) (void)t_.table().go(*count + 1);
    } else {
      (void)t_.table().go(recno_);
    }
  }

 private:
  // Held by reference, so the guard has to be destroyed while the table is still open.
  OpenTable& t_;
  QString order_;
  uint32_t recno_;
  bool eof_;
  bool shown_;
};

// Writing stops at the first step that fails. The "F" in typ_doc is the mark by which copy_from
// recognises a folder row.
bool append_folder(xbase::Table& table, const FolderRow& row) {
  return table.append_blank().ok() &&
         store_value(table, QStringLiteral("doc_key"), row.doc_key).ok() &&
         store_value(table, QStringLiteral("doc_parent"), row.doc_parent).ok() &&
         store_value(table, QStringLiteral("typ_doc"), QStringLiteral("F")).ok() &&
         store_value(table, QStringLiteral("doc_note"), row.doc_note).ok() &&
         store_value(table, QStringLiteral("doc_syst"), row.doc_syst).ok();
}

}  // namespace

QString ShipEditPage::next_dir_br() {
  OpenTable* t = view_.table();
  if (!t) return next_branch_dir({});
  ShipTableState state(*t);
  xbase::Table& table = t->table();
  // The filter of the department list is lifted by reading in record order of every row.
  QString last;
  // Has to follow the creation of state, which must record the old setting first.
  table.show_deleted(true);
  if (t->set_order(QStringLiteral("dir_br")).ok() && t->has_index()) {
    // In dir_br order the last row holds the largest name, so one move replaces the full scan.
    if (table.bottom().ok() && !table.eof())
      last = field_value(table, QStringLiteral("dir_br")).toString();
  }
  if (last.isEmpty()) {
    // No dir_br order: the largest name of all rows.
    (void)t->set_order(QString());
    auto count = table.record_count();
    for (uint32_t r = 1; count.ok() && r <= *count; ++r) {
      if (!table.go(r).ok()) break;
      const QString d = field_value(table, QStringLiteral("dir_br")).toString().trimmed();
      // Plain text comparison works because the number is zero-padded: "BR_00010" sorts after
      // "BR_00009".
      if (d > last) last = d;
    }
  }
  return next_branch_dir(last);
}

void ShipEditPage::refresh_edit(const QString& mode) {
  EditPage::refresh_edit(mode);
  copy_source.clear();
  mves_.clear();
  RecordBuffer& b = view_.buffer();
  // Only a blank dir_br is filled, so an existing department keeps its directory. The value goes
  // into the record buffer, where addreplace reads it.
  if (b.text(QStringLiteral("dir_br")).trimmed().isEmpty())
    b.set(QStringLiteral("dir_br"), next_dir_br());
}

bool ShipEditPage::check_save() {
  return !view_.buffer().text(QStringLiteral("shipname")).trimmed().isEmpty();
}

bool ShipEditPage::copy_source_left(const QString& text) {
  const QString source = text.trimmed().toUpper();
  // An emptied box is valid and means no copying; addreplace recognises that by the empty mves_.
  if (source.isEmpty()) {
    mves_.clear();
    return true;
  }
  if (source == QString::fromUtf8(kTemplateSource)) {
    mves_ = source;
    return true;
  }
  OpenTable* t = view_.table();
  bool found = false;
  QString dir_br;
  if (t) {
    // This block ends before the message below is shown, so the list is back on its own row by
    // then.
    ShipTableState state(*t);
    xbase::Table& table = t->table();
    // Padded or cut to 20 characters to compare with the full-width shipname field: "ABC" becomes
    // "ABC" and 17 blanks.
    const QString key = source.leftJustified(20, QLatin1Char(' '), true);
    // Hidden departments count: the whole table is searched, without the list's filter.
    auto count = table.record_count();
    for (uint32_t r = 1; count.ok() && r <= *count && !found; ++r) {
      if (!table.go(r).ok() || table.deleted()) continue;
      if (field_value(table, QStringLiteral("shipname")).toString() == key) {
        found = true;
        dir_br = field_value(table, QStringLiteral("dir_br")).toString().trimmed();
      }
    }
  }
  if (!found) {
    view_.env().prompter.message(text.trimmed() + QStringLiteral(" Does not Exist..."), Icon::Stop);
    return false;
  }
  // The directory is kept instead of the name, because copy_from builds the source path from it.
  mves_ = dir_br;
  return true;
}

// Having nothing to do counts as success: a blank directory, no copy source, a refused replacement
// and an open documents table each end with true.
bool ShipEditPage::addreplace() {
  DataEnv& env = view_.env();
  Globals& g = env.g;
  const RecordBuffer& b = view_.buffer();
  const QString dir_br = b.text(QStringLiteral("dir_br")).trimmed();
  const QString shipname = b.text(QStringLiteral("shipname"));
  if (dir_br.isEmpty()) return true;
  const QString soft = g.SPR_soft.trimmed();
  const QString folder = join_path(soft, dir_br);
  if (adding() || !dir_has_files(folder)) DIRMAKE(folder);
  if (mves_.isEmpty()) return true;

  const int year = env.clock.today().year();
  const QString year_folder = join_path(folder, QString::number(year));
  // The question is asked only when the year folder already has files, and a refusal returns
  // before anything in it is touched.
  if (dir_has_files(year_folder) && !confirm_replace_year(env.prompter, shipname)) return true;

  DIRMAKE(year_folder);
  const QString new_year = resolve_path(join_path(soft, QStringLiteral("new_year")));
  const QDir templates(new_year);
  for (const QString& file : templates.entryList(QDir::Files)) {
    const QString to = join_path(year_folder, file);
    // QFile::copy does not overwrite, so the old file has to go first. Files in the year folder
    // without a namesake in new_year stay.
    QFile::remove(to);
    QFile::copy(templates.filePath(file), to);
  }
  if (tech_report_off) tech_report_off();
  // The hook decides when it is set; otherwise the workspace is asked for the USERDOCS alias. The
  // rebuild opens its table exclusively, so it is not started while the documents are open.
  const bool open = userdocs_open ? userdocs_open() : env.ws.used(QStringLiteral("USERDOCS"));
  if (open) return true;

  const QString year_path = year_path_of(dir_br, year);
  if (mves_ == QString::fromUtf8(kTemplateSource)) {
    build_from_templates(year_path, shipname);
  } else {
    copy_from(mves_, year_path, shipname, year);
  }
  return true;
}

namespace {

// The HEAD rows of a base, or none when the base has no tree.
QList<TemplateElement> read_head(DataEnv& env, const QString& base_dir) {
  QList<TemplateElement> out;
  if (!file_exists(join_path(base_dir, QStringLiteral("head.dbf")))) return out;
  // The shared g.dir_bas is swapped for the open and put back at the end, so a return added in
  // between would leave the whole program on the wrong base.
  const QString saved = env.g.dir_bas;
  env.g.dir_bas = base_dir;
  OpenArgs args;
  args.no_select = true;
  args.alias = kHeadAlias;
  if (!opn_basa(env, QStringLiteral("HEAD"), args).isEmpty()) {
    if (OpenTable* t = env.ws.find(kHeadAlias)) {
      xbase::Table& table = t->table();
      (void)t->set_order(QString());
      for (bool ok = table.top().ok(); ok && !table.eof(); ok = table.skip(1).ok()) {
        TemplateElement e;
        e.prj_kod = field_value(table, QStringLiteral("prj_kod")).toString();
        e.prj_key = field_value(table, QStringLiteral("prj_key")).toString().trimmed();
        e.prj_parent = field_value(table, QStringLiteral("prj_parent")).toString().trimmed();
        e.prj_numb = field_value(table, QStringLiteral("prj_numb")).toInt();
        e.name = field_value(table, QStringLiteral("name")).toString().trimmed();
        e.n5 = field_value(table, QStringLiteral("n5")).toInt();
        out.append(e);
      }
    }
    env.ws.close(kHeadAlias);
  }
  env.g.dir_bas = saved;
  return out;
}

QStringList manual_names(const SectionTable& sections) {
  QStringList names;
  for (const SectionName& s : sections) names.append(s.name_ru.trimmed());
  return names;
}

// Opens a department's USERDOCS of a year exclusively and empties it.
OpenTable* open_emptied(DataEnv& env, const QString& year_path) {
  OpenArgs args;
  // Zapping an xBase table requires exclusive use.
  args.exclusive = true;
  args.no_select = true;
  args.year_path = year_path;
  args.alias = kTargetAlias;
  if (opn_basa(env, QStringLiteral("USERDOCS"), args).isEmpty()) return nullptr;
  OpenTable* t = env.ws.find(kTargetAlias);
  if (t && !t->table().zap().ok()) {
    env.ws.close(kTargetAlias);
    return nullptr;
  }
  return t;
}

}  // namespace

bool ShipEditPage::build_from_templates(const QString& year_path, const QString& shipname) {
  DataEnv& env = view_.env();
  const Globals& g = env.g;
  // Both trees are read in full before the target is emptied.
  QList<TemplateBaseTree> bases;
  bases.append(
      {QString::fromUtf8("БЕРЕГ"), manual_names(g.office_docs), read_head(env, g.dir_bas4)});
  bases.append(
      {QString::fromUtf8("СУДНО"), manual_names(g.vessel_docs), read_head(env, g.dir_bas5)});
  const QList<FolderRow> rows = template_folders(shipname.trimmed(), bases);
  OpenTable* t = open_emptied(env, year_path);
  if (!t) return false;
  bool ok = true;
  // After the first failure ok short-circuits, so the remaining rows are passed over without a
  // write and the table is still closed below.
  for (const FolderRow& row : rows) ok = ok && append_folder(t->table(), row);
  env.ws.close(kTargetAlias);
  return ok;
}

bool ShipEditPage::copy_from(const QString& source_dir_br, const QString& year_path,
                             const QString& shipname, int year) {
  DataEnv& env = view_.env();
  const QString soft = env.g.SPR_soft.trimmed();
  QString source_year;
  // For 2024 this tries 2024 and then 2023; the first folder with a userdocs.dbf wins.
  for (int y : {year, year - 1}) {
    const QString dir = join_path(join_path(soft, source_dir_br), QString::number(y));
    if (file_exists(join_path(dir, QStringLiteral("userdocs.dbf")))) {
      source_year = year_path_of(source_dir_br, y);
      break;
    }
  }
  // Nothing to copy is no failure, and the target keeps its rows because it has not been opened
  // yet.
  if (source_year.isEmpty()) return true;

  OpenArgs args;
  args.no_select = true;
  args.year_path = source_year;
  args.alias = kSourceAlias;
  if (opn_basa(env, QStringLiteral("USERDOCS"), args).isEmpty()) return false;
  OpenTable* source = env.ws.find(kSourceAlias);
  // The target is emptied only once the source is open, so a missing source costs no rows.
  OpenTable* target = source ? open_emptied(env, year_path) : nullptr;
  bool ok = target != nullptr;
  if (ok) {
    xbase::Table& from = source->table();
    xbase::Table& to = target->table();
    (void)source->set_order(QString());
    const int typ = from.field_index("typ_doc");
    for (bool more = from.top().ok(); ok && more && !from.eof(); more = from.skip(1).ok()) {
      // Only folders are copied, not the documents in them; continue still runs the loop's
      // skip(1).
      if (field_value(from, typ).toString().trimmed() != QLatin1String("F")) continue;
      ok = to.append_blank().ok();
      for (size_t i = 0; ok && i < from.fields().size(); ++i) {
        // Fields are matched by name, so the two tables may differ in field order, and a field the
        // target lacks is passed over.
        const int j = to.field_index(from.fields()[i].name);
        if (j < 0) continue;
        auto v = from.get(static_cast<int>(i));
        if (v.ok()) ok = to.replace(j, *v).ok();
      }
      if (!ok) break;
      // The top folder, with parent "0_" and a blank doc_syst, gets the new department's name in
      // place of the copied note.
      const bool root = field_value(to, QStringLiteral("doc_parent")).toString().trimmed() ==
                            QLatin1String("0_") &&
                        field_value(to, QStringLiteral("doc_syst")).toString().trimmed().isEmpty();
      if (root) ok = store_value(to, QStringLiteral("doc_note"), shipname.trimmed()).ok();
    }
  }
  env.ws.close(kTargetAlias);
  env.ws.close(kSourceAlias);
  return ok;
}

}  // namespace ism
