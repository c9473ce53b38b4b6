// The lookup field's configuration per reference code (case_nkl of ref_call): which table it
// looks names up in, under which alias, with which code and name fields and tags.
#pragma once

#include <QString>
#include <optional>

namespace ism {

struct LookupConfig {
  QString nkl;
  QString bd_kls;   // logical table name
  QString ali_kls;  // alias; bd_kls when left empty
  QString kls_code = QStringLiteral("kod");
  QString kls_name = QStringLiteral("kod");
  QString ordc_kls;  // tag by code; empty: sequential search
  QString ordn_kls;  // tag by name; empty: sequential search
};

// nullopt for a code that is not a lookup field's.
std::optional<LookupConfig> ref_call_case_nkl(const QString& code);

// The notice for an unknown code when a lookup field is set up.
QString unknown_lookup_notice(const QString& code);

}  // namespace ism
