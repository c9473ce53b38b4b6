/*
 * Maps a reference code to the table, alias, fields and tags a lookup needs. The code is trimmed
 * and upper-cased first, so " v_njur " selects USERLIST.
 */
#include "references/LookupConfig.h"

namespace ism {

std::optional<LookupConfig> ref_call_case_nkl(const QString& code) {
  const QString nkl = code.trimmed().toUpper();
  LookupConfig c;
  c.nkl = nkl;
  if (nkl == QLatin1String("V_NSHIP")) {
    c.bd_kls = QStringLiteral("VESSEL");
    c.ali_kls = QStringLiteral("SHIPFILE");
    // Code and name are one field here, so a lookup in either direction searches and returns
    // shipname.
    c.kls_code = c.kls_name = QStringLiteral("shipname");
    c.ordc_kls = c.ordn_kls = QStringLiteral("SHIPFILE");
  } else if (nkl == QLatin1String("V_NJUR")) {
    c.bd_kls = QStringLiteral("USERLIST");
    c.kls_code = QStringLiteral("us_code");
    c.kls_name = QStringLiteral("us_name");
    c.ordc_kls = QStringLiteral("us_code");
    c.ordn_kls = QStringLiteral("us_name");
  } else if (nkl == QLatin1String("V_NISMTYP")) {
    c.bd_kls = QStringLiteral("ISM_TYP");
    c.kls_code = c.kls_name = QStringLiteral("kod_typ");
    c.ordc_kls = c.ordn_kls = QStringLiteral("kod_typ");
  } else if (nkl == QLatin1String("V_NISMREM")) {
    c.bd_kls = QStringLiteral("ISM_REM");
    c.kls_code = c.kls_name = QStringLiteral("kod_ism");
    c.ordc_kls = c.ordn_kls = QStringLiteral("kod_ism");
  } else {
    return std::nullopt;
  }
  // V_NSHIP sets its own alias and keeps it; the other codes get the table name, for example
  // ISM_TYP opened and searched as ISM_TYP.
  if (c.ali_kls.isEmpty()) c.ali_kls = c.bd_kls;
  return c;
}

QString unknown_lookup_notice(const QString& code) {
  return QStringLiteral("<ref_call.init> ERROR!! reference id not founded! ") + code;
}

}  // namespace ism
