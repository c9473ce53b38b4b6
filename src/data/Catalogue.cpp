/*
 * Builds the list of tables once, at first use, and answers lookups in it by name prefix or by
 * group counter. The small helpers turn literals into fields, tags and entries; inline_created and
 * new_file then mark an entry as one that may be created. An inline entry carries its structure
 * with it, while one from new_file carries only a kind, which new_file_structure turns into
 * fields. Tag expressions refer to fields of those structures, so the two have to change together.
 */
#include "data/Catalogue.h"

#include <QFileInfo>

namespace ism {

QString CatalogueEntry::default_alias() const {
  // An explicit alias wins; otherwise the file name decides, so docum12.dbf gives DOCUM12.
  if (!alias.isEmpty()) return alias;
  return QFileInfo(file).completeBaseName().toUpper();
}

namespace catalogue {
namespace {

// The values in these helpers follow the member order of FieldDef, so reordering that struct means
// changing them all.
FieldDef c(const char* name, int width) { return {QString::fromLatin1(name), 'C', width, 0}; }
FieldDef n(const char* name, int width, int dec = 0) {
  return {QString::fromLatin1(name), 'N', width, dec};
}
FieldDef d(const char* name) { return {QString::fromLatin1(name), 'D', 0, 0}; }
FieldDef m(const char* name) { return {QString::fromLatin1(name), 'M', 0, 0}; }
FieldDef raw_m(const char* name) { return {QString::fromLatin1(name), 'M', 0, 0, true}; }
FieldDef g(const char* name) { return {QString::fromLatin1(name), 'G', 0, 0}; }

TagDef tag(const char* name, const char* key, const char* filter = "") {
  return {QString::fromLatin1(name), QString::fromLatin1(key), QString::fromLatin1(filter)};
}

CatalogueEntry entry(const char* name, int group, const char* file, DirKind dir,
                     QList<TagDef> tags) {
  // Creation keeps its default None here, so an entry that passes through neither wrapper below is
  // not created when its file is missing.
  CatalogueEntry e;
  e.name = QString::fromLatin1(name);
  e.group = group;
  e.file = QString::fromLatin1(file);
  e.dir = dir;
  e.tags = std::move(tags);
  return e;
}

CatalogueEntry inline_created(CatalogueEntry e, Structure s) {
  e.creation = Creation::Inline;
  e.structure = std::move(s);
  return e;
}

CatalogueEntry new_file(CatalogueEntry e, const char* kind) {
  e.creation = Creation::NewFile;
  // Only the kind is stored and structure stays empty, so the kind has to be one that
  // new_file_structure knows.
  e.new_file_kind = QString::fromLatin1(kind);
  return e;
}

QList<CatalogueEntry> build() {
  QList<CatalogueEntry> list;
  list << entry("DEL", 0, "del.dbf", DirKind::Klas, {tag("del", "d_name")});
  list << new_file(entry("FIND_KEY", 1, "find_key.dbf", DirKind::Klas,
                         {tag("key_kod", "key_kod"), tag("key_name", "key_name")}),
                   "FIND_KEY");
  // The mdir key joins fixed widths: 8 for mdir, 14 for head_key and 3 for the page, 25 characters
  // in all. STR pads on the left, so page 2 sorts before page 10.
  list << new_file(
      entry("FIND_DOC", 2, "find_doc.dbf", DirKind::Klas,
            {tag("key_kod", "key_kod+doc_name"), tag("mdir", "mdir+head_key+STR(num_page,3,0)")}),
      "FIND_DOC");
  CatalogueEntry vessel = entry("VESSEL", 3, "shipfile.dbf", DirKind::Klas,
                                {tag("shipfile", "shipname"), tag("dir_br", "dir_br")});
  vessel.alias = QStringLiteral("SHIPFILE");
  list << vessel;
  list << entry("USERLIST", 4, "userlist.dbf", DirKind::Klas,
                {tag("us_name", "us_name"), tag("us_code", "us_code")});
  list << inline_created(
      entry("ISM_REM", 0, "ISM_REM.dbf", DirKind::Klas,
            {tag("kod_ism", "kod_ism"), tag("kod_typ", "kod_typ+name_ism")}),
      {c("kod_ism", 4), c("kod_typ", 2), c("name_typ", 60), c("NAME_ism", 2), m("NOTE_ISM")});
  list << inline_created(
      entry("ISM_TYP", 0, "ISM_TYP.dbf", DirKind::Klas, {tag("kod_typ", "kod_typ")}),
      {c("kod_typ", 2), c("name_typ", 60)});
  list << inline_created(entry("POSITION", 0, "POSITION.dbf", DirKind::Klas,
                               {tag("kod", "kod"), tag("name", "name"), tag("numb", "numb")}),
                         {c("kod", 4), c("name", 30), c("namer", 30), c("numb", 3)});
  list << entry("OILTYPE", 5, "oiltype.dbf", DirKind::Klas, {});
  // The filter on kod_val keeps records with an empty val_engnam out of that tag, so a search
  // through it does not find them.
  list << entry("KLASVAL", 6, "klasval.dbf", DirKind::User,
                {tag("name_count", "name_count"), tag("kod_val", "kod_val", "!EMPTY(val_engnam)"),
                 tag("kod_count", "kod_count")});
  list << entry("FIRM", 7, "firm.dbf", DirKind::Klas, {tag("fkey", "fkey"), tag("name", "name")});
  list << entry(
      "HEAD", 10, "head.dbf", DirKind::Base,
      {tag("kod", "prj_kod+prj_key"),
       tag("prj_numb", "prj_kod+STR(VAL(PRJ_parent),10,0)+STR(PRJ_numb,4,0)"),
       tag("numb", "STR(n0,3,0)+STR(n1,3,0)+STR(n2,3,0)+STR(n3,3,0)+STR(n4,3,0)+STR(n5,3,0)")});
  // DOCUM12 .. DOCUM2, DOCUM: groups 11 to 22; the longer names first so prefixes match.
  for (int i = 12; i >= 1; --i) {
    // The last table of the run carries no number: i = 12 gives DOCUM12, docum12.dbf and group 11,
    // while i = 1 gives DOCUM, docum.dbf and group 22.
    const QString suffix = i == 1 ? QString() : QString::number(i);
    CatalogueEntry e = entry("DOCUM", 11 + (12 - i), "docum.dbf", DirKind::Base,
                             {tag("kod_head", "kod_head+STR(num_page,3,0)"), tag("tmpn", "tmpn"),
                              tag("prj_kod", "prj_kod+prj_key+STR(num_page,3,0)")});
    e.name += suffix;
    e.file = QStringLiteral("docum%1.dbf").arg(suffix);
    list << e;
  }
  for (int i = 12; i >= 1; --i) {
    const QString suffix = i == 1 ? QString() : QString::number(i);
    // The same countdown fills groups 23 to 34. The kind is TEMPLATE but the entry names start
    // with TEMPLAT, so looking up TEMPLATE by prefix ends at the unnumbered entry.
    CatalogueEntry e = new_file(entry("TEMPLAT", 23 + (12 - i), "templat.dbf", DirKind::Base,
                                      {tag("prj_kod", "prj_kod+prj_key")}),
                                "TEMPLATE");
    e.name += suffix;
    e.file = QStringLiteral("templat%1.dbf").arg(suffix);
    list << e;
  }
  // DTOS writes a date as year, month and day in eight digits, so comparing these keys as text
  // puts the documents of one parent in date order.
  list << entry(
      "USERDOCS", 40, "userdocs.dbf", DirKind::Year,
      {tag("doc_key", "doc_key"), tag("doc_parent", "STR(VAL(doc_parent),10,0)+DTOS(doc_date)"),
       tag("kod_head", "kod_head+DTOS(doc_date)")});
  list << entry("USERBMP", 41, "userbmp.dbf", DirKind::Year,
                {tag("kod_head", "kod_head+str(num_page,3,0)")});
  list << entry("USERJOUR", 42, "userjour.dbf", DirKind::Year,
                {tag("j_user", "j_user"), tag("j_dt", "j_dt")});
  list << inline_created(entry("NONCONF", 43, "NONCONF.dbf", DirKind::Year,
                               {tag("c_kod", "c_kod"), tag("c_date", "c_date")}),
                         {c("c_kod", 4), d("c_date"), n("c_typ", 2, 0), c("c_captain", 30),
                          c("l_captain", 30), c("c_stmeh", 30), c("l_stmeh", 30), c("c_kodzam", 30),
                          m("c_namezam"), m("l_namezam"), m("c_action"), m("l_action")});
  list << inline_created(entry("PERSON", 44, "PERSON.dbf", DirKind::Year,
                               {tag("p_kod", "p_kod"), tag("p_name", "p_name"),
                                tag("p_datefrom", "DTOS(p_datefrom)+p_name")}),
                         {c("p_kod", 4), d("p_datefrom"), d("p_datetill"), c("p_name", 30),
                          c("p_namelat", 30), c("p_position", 4), m("p_rem"), m("l_rem")});
  list << new_file(entry("FIXTURES", 0, "fixtures.dbf", DirKind::User,
                         {tag("kod_fixt", "kod_fixt"), tag("vessel", "vessel+dtos(dat_from)")}),
                   "FIXTURES");
  list << new_file(
      entry("DOCFIXT", 0, "docfixt.dbf", DirKind::User, {tag("kod_fixt", "kod_fixt+kod_head")}),
      "DOCFIXT");
  return list;
}

}  // namespace

const QList<CatalogueEntry>& entries() {
  // The list never changes once built, so the pointers that find and find_group hand out stay
  // valid as long as it exists.
  static const QList<CatalogueEntry> list = build();
  return list;
}

const CatalogueEntry* find(const QString& name) {
  const QString upper = name.toUpper();
  // The first match wins, so a new name that begins with an existing one has to be listed ahead of
  // it, or the shorter entry would hide it. DOCUM15, for example, passes all the numbered entries
  // and ends at DOCUM. An empty name matches nothing.
  for (const CatalogueEntry& e : entries())
    if (upper.startsWith(e.name)) return &e;
  return nullptr;
}

const CatalogueEntry* find_group(int group) {
  // Several entries share group 0, so without this check a search for 0 would return DEL.
  if (group <= 0) return nullptr;
  for (const CatalogueEntry& e : entries())
    if (e.group == group) return &e;
  return nullptr;
}

std::optional<Structure> new_file_structure(const QString& kind) {
  // Unlike in find, the kind has to match in full, though case is ignored; an unknown kind gives
  // nullopt.
  const QString k = kind.toUpper();
  if (k == QLatin1String("TEMPLATE"))
    return Structure{c("PRJ_KOD", 4), c("PRJ_KEY", 10), raw_m("DOC_M"), g("DOC_G")};
  if (k == QLatin1String("FIND_KEY")) return Structure{c("KEY_KOD", 4), c("KEY_NAME", 50)};
  if (k == QLatin1String("FIND_DOC"))
    return Structure{c("KEY_KOD", 4), c("MDIR", 8), c("HEAD_KEY", 14), c("doc_name", 30),
                     n("NUM_PAGE", 3, 0)};
  if (k == QLatin1String("FIXTURES"))
    return Structure{c("KOD_FIXT", 4), c("VESSEL", 20), n("TYP_FIXT", 1),
                     c("IN_OUT", 1),   c("OWNER", 4),   c("MANAG", 4),
                     d("DAT_FROM"),    d("DAT_TO"),     m("REM")};
  if (k == QLatin1String("DOCFIXT"))
    return Structure{c("KOD_FIXT", 4), c("KOD_HEAD", 4), n("NLIST", 1, 0)};
  return std::nullopt;
}

// The counters table. Its widths are open in the design of the data, so they are fixed here
// once: typ_inf holds the kind ("HEAD", "USER", "NCON" and the kinds of the reference
// definitions) in 10 characters, enough for every kind the program asks for; cur_key is the
// four-byte code; cur_num a plain counter of 10 digits, used only by the kind "SEND".
const Structure& acc_inf_structure() {
  // The width of cur_key has to agree with kCodeLength, as new_name writes a whole code into it.
  static const Structure s{c("typ_inf", 10), c("cur_key", 4), n("cur_num", 10, 0)};
  return s;
}

}  // namespace catalogue
}  // namespace ism
