/*
 * Maps a logical table name to the ordered field list of its structure by comparing the
 * upper-cased name with fixed names. Small helpers build the field definitions, so each list reads
 * as name and width. Nothing is opened or created here, and there is no shared state.
 */
#include "installation/InstallationTables.h"

namespace ism {

namespace {

FieldDef c(const char* name, int width) { return {QString::fromLatin1(name), 'C', width, 0}; }
// The lists below leave dec at 0, so their numeric fields hold whole numbers: width 3 reaches 999.
FieldDef n(const char* name, int width, int dec = 0) {
  return {QString::fromLatin1(name), 'N', width, dec};
}
// For types whose size does not come from the caller, here L, D, T, M and G; width and decimals
// are passed as 0.
FieldDef fixed(const char* name, char type) { return {QString::fromLatin1(name), type, 0, 0}; }
// The memo doc_m of the template, page, picture and operative tables holds a file's bytes.
FieldDef raw_memo(const char* name) { return {QString::fromLatin1(name), 'M', 0, 0, true}; }

}  // namespace

// Case does not matter: "docum7" becomes "DOCUM7" before the comparisons. An unknown name gives
// nullopt, so a caller must test the result before using it.
std::optional<Structure> delivered_structure(const QString& logical_name) {
  const QString name = logical_name.toUpper();
  // lexseek is built by fixed and not raw_memo, so it lacks the raw flag that the doc_m memos
  // carry.
  if (name == QLatin1String("HEAD"))
    return Structure{c("prj_kod", 4),      c("prj_key", 10),     c("prj_parent", 10),
                     n("prj_numb", 4),     c("name", 100),       c("name_lat", 100),
                     fixed("isfold", 'L'), fixed("isred", 'L'),  n("vert_hor", 1),
                     n("pages", 3),        n("n0", 3),           n("n1", 3),
                     n("n2", 3),           n("n3", 3),           n("n4", 3),
                     n("n5", 3),           c("checkn", 10),      fixed("checkdate", 'D'),
                     n("importance", 4),   n("inyear_min", 4),   n("inyear_max", 4),
                     c("ListIsmRem", 40),  fixed("lexseek", 'M')};
  // A prefix test lets one structure serve the whole numbered family, and it accepts any other
  // name that begins with DOCUM as well. kod_head is as wide as prj_kod and prj_key together, 4 +
  // 10 = 14.
  if (name.startsWith(QLatin1String("DOCUM")))
    return Structure{c("prj_kod", 4),   c("prj_key", 10), n("num_page", 3),
                     c("kod_head", 14), n("tmpn", 6),     c("fil_ext", 5),
                     raw_memo("doc_m"), n("vert_hor", 1), fixed("doc_g", 'G')};
  if (name == QLatin1String("USERDOCS"))
    return Structure{c("doc_key", 10),   c("doc_parent", 10), fixed("doc_date", 'D'),
                     c("doc_note", 100), c("doc_numb", 15),   n("num_dp", 2),
                     c("kod_head", 14),  c("typ_doc", 1),     n("vert_hor", 1),
                     c("fil_ext", 5),    fixed("doc_g", 'G'), raw_memo("doc_m"),
                     c("doc_syst", 1),   c("condition", 1)};
  if (name == QLatin1String("USERBMP"))
    return Structure{c("kod_head", 14), n("num_page", 3), c("fil_ext", 5), n("vert_hor", 1),
                     raw_memo("doc_m")};
  if (name == QLatin1String("USERJOUR"))
    return Structure{fixed("j_dt", 'T'), c("j_user", 4), c("j_comm", 100)};
  if (name == QLatin1String("VESSEL") || name == QLatin1String("SHIPFILE"))
    return Structure{c("shipname", 20), c("shipnamer", 20),    c("type", 60),
                     c("dir_br", 8),    fixed("sh_hide", 'L'), fixed("date_br", 'D')};
  // Fourteen digits stay below 2^53, about 9.007e15, so these numbers pass exactly through the
  // double that InstallationTable::number takes.
  if (name == QLatin1String("USERLIST"))
    return Structure{c("us_name", 8), c("us_code", 4), n("user1", 14), n("user2", 14),
                     n("user3", 14)};
  if (name == QLatin1String("DEL")) return Structure{c("d_name", 30)};
  if (name == QLatin1String("OILTYPE")) return Structure{c("kod", 4), c("name", 30)};
  if (name == QLatin1String("KLASVAL"))
    return Structure{c("kod_count", 4), c("name_count", 30), c("kod_val", 3), c("val_engnam", 30)};
  if (name == QLatin1String("FIRM")) return Structure{c("fkey", 4), c("name", 60)};
  return std::nullopt;
}

}  // namespace ism
