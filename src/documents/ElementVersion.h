// The version and version date of a template element (ed_head): checkn and checkdate of its
// HEAD record in the current base, shown in the pages viewer's footer. HEAD is opened and closed
// again unless it was open (then its order and record come back); the write locks the record
// for the write only.
#pragma once

#include <QDate>
#include <QString>

#include "data/DataEnv.h"

namespace ism {

struct ElementVersion {
  bool found = false;
  QString checkn;  // trimmed
  QDate checkdate;

  bool operator==(const ElementVersion&) const = default;
};

// The element key of section n (section code + key).
ElementVersion read_element_version(DataEnv& env, int section, const QString& key);

// Writes checkn and checkdate; false when the element is not there or the write failed.
bool write_element_version(DataEnv& env, int section, const QString& key,
                           const ElementVersion& version);

}  // namespace ism
