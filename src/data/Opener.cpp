#include "data/Opener.h"

#include <QFile>
#include <QFileInfo>

#include "data/ErrLock.h"
#include "data/Messages.h"
#include "data/Records.h"
#include "data/Reindex.h"
#include "platform/Paths.h"
#include "platform/ProgramExit.h"
#include "xbase/Table.h"

namespace ism {
namespace {

// Year paths come as branch + "\" + year from callers that build them the way the settings
// spell paths; on this platform the separator is "/".
QString native(const QString& path) {
  QString p = trim_right(path);
  p.replace(u'\\', u'/');
  return p;
}

bool create_entry_table(const CatalogueEntry& e, const QString& path) {
  if (e.creation == Creation::NewFile) return NEW_FILE(e.new_file_kind, path);
  if (!create_table(path, e.structure).ok()) return false;
  // Inline tables get their tags at once.
  xbase::OpenOptions options;
  options.mode = xbase::OpenMode::Exclusive;
  auto table = xbase::Table::open(path.toStdString(), options);
  if (!table) return false;
  return index_files::build(**table, e.tags).ok();
}

}  // namespace

QString table_dir(const DataEnv& env, DirKind dir, const QString& year_path) {
  switch (dir) {
    case DirKind::Klas:
      return native(env.g.SPR_klas);
    case DirKind::User:
      return native(env.g.SPR_user);
    case DirKind::Base:
      return native(env.g.dir_bas);
    case DirKind::Year:
      return join_path(native(env.g.SPR_user), native(year_path));
  }
  return {};
}

QString table_path(const DataEnv& env, const CatalogueEntry& entry, const QString& year_path) {
  return resolve_path(join_path(table_dir(env, entry.dir, year_path), entry.file));
}

xbase::Status create_table(const QString& path, const Structure& structure) {
  std::vector<xbase::FieldSpec> fields;
  for (const FieldDef& f : structure) {
    xbase::FieldSpec field;
    field.name = f.name.toStdString();
    field.type = static_cast<xbase::FieldType>(f.type);
    field.width = f.width;
    field.decimals = f.decimals;
    field.binary = f.binary;
    fields.push_back(std::move(field));
  }
  return xbase::Table::create(path.toStdString(), fields);
}

bool NEW_FILE(const QString& kind, const QString& path) {
  auto structure = catalogue::new_file_structure(kind);
  return structure && create_table(path, *structure).ok();
}

namespace {

// doc_m of the template, page, picture and operative tables holds a file's bytes. Tables made
// before the field was created binary get the flag the first time they are opened exclusively,
// so that other readers stop decoding the documents as text. Tables of older xBase kinds have
// no such flag and stay as they are.
void flag_raw_memo(xbase::Table& table) {
  const int doc = table.field_index("doc_m");
  if (doc < 0 || table.exclusive() == false) return;
  const auto& f = table.fields()[static_cast<size_t>(doc)];
  if (f.is_memo() && !f.binary() && f.type == xbase::FieldType::Memo)
    (void)table.mark_memo_binary(doc);
}

}  // namespace

bool nal_ophi(DataEnv& env, const NalOphiArgs& a) {
  if (!a.no_select) env.ws.select(a.slot);
  if (!file_exists(a.path)) {
    if (env.prompter.question(msg::not_found_quit(a.path), Buttons::YesNo, Button::No,
                              Icon::Question) == Button::Yes)
      throw ProgramExit{0};
    return false;
  }
  const QString path = resolve_path(a.path);
  const bool has_primary = !a.tags.isEmpty() && !a.tags.front().key.trimmed().isEmpty();
  const QString cdx = index_file_of(path);
  bool damaged = false;
  if (!net_use(env, path, a.exclusive, a.wait, a.slot, a.alias, &damaged)) {
    // A damaged index file is rebuilt from the catalogue's tags when the user agrees.
    if (!damaged || !has_primary ||
        env.prompter.question(msg::index_damaged(cdx), Buttons::YesNo, Button::No,
                              Icon::Question) != Button::Yes) {
      env.prompter.status(msg::cant_be_used(path));
      return false;
    }
  }
  if (!has_primary) return true;
  if (damaged || !file_exists(cdx)) {
    const int before = env.ws.current_slot();
    // The build opens the table without the index it replaces.
    const bool reopen = damaged || !a.exclusive;
    if (reopen && !net_use_without_index(env, path, true, a.wait, a.slot, a.alias)) {
      env.ws.close(a.slot);
      return false;
    }
    const xbase::Status built = index_files::build(env.ws.at(a.slot)->table(), a.tags);
    env.ws.select(before);
    if (!built.ok()) {
      env.prompter.message(msg::error_with_number(QString::fromStdString(built.error().message),
                                                  error_number(built.error())),
                           Icon::Stop);
      env.ws.close(a.slot);
      return false;
    }
    if (!net_use(env, path, a.exclusive, a.wait, a.slot, a.alias)) {
      env.prompter.status(msg::cant_be_used(path));
      return false;
    }
  }
  OpenTable* t = env.ws.at(a.slot);
  (void)t->set_order(a.tags.front().name);
  (void)t->table().top();
  return true;
}

QString opn_basa(DataEnv& env, const QString& given, const OpenArgs& args) {
  QString name = given.trimmed().toUpper();
  const bool path_only = name.startsWith(u'?');
  if (path_only) name.remove(0, 1);
  const QString year_path = args.year_path.value_or(env.g.cur_year);

  if (name.startsWith(QLatin1String("REINDEX")))
    return reindex_group(env, name, args.slot, args.wait, year_path) ? name : QString();

  const CatalogueEntry* e = catalogue::find(name);
  if (!e) return {};
  const QString path = table_path(env, *e, year_path);
  if (e->creation != Creation::None && !file_exists(path)) create_entry_table(*e, path);

  if (path_only) {
    if (e->has_index() && file_exists(path) && !file_exists(index_file_of(path))) {
      const int slot = env.ws.highest_free_slot();
      NalOphiArgs a{
          slot, path, e->tags, false, args.wait, true, QStringLiteral("QOPEN_%1").arg(slot)};
      if (nal_ophi(env, a)) env.ws.close(slot);
    }
    return path;
  }

  const QString alias =
      args.alias.trimmed().isEmpty() ? e->default_alias() : args.alias.trimmed().toUpper();
  if (OpenTable* open = env.ws.find(alias);
      open && !args.exclusive && args.no_select &&
      QFileInfo(open->path()) == QFileInfo(resolve_path(path)))
    return open->alias();

  // The slot: as given (number or open alias), else the slot the alias already occupies
  // (reopening replaces it), else the lowest free one.
  int slot = 0;
  if (auto s = env.ws.slot_of(args.slot)) slot = *s;
  if (slot == 0)
    if (auto s = env.ws.slot_of(alias); s && env.ws.find(alias)) slot = *s;
  if (slot == 0) slot = env.ws.lowest_free_slot();
  if (slot == 0) return {};

  NalOphiArgs a{slot, path, e->tags, args.exclusive, args.wait, args.no_select, alias};
  if (!nal_ophi(env, a)) return {};
  if (args.exclusive) flag_raw_memo(env.ws.at(slot)->table());
  return alias;
}

}  // namespace ism
