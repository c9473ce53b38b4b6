// A field of the current record as a value, by field index: the empty text, 0 or false for a
// field the table does not have (index < 0) or a value that cannot be read.
#pragma once

#include <QString>

#include "xbase/Table.h"

namespace ism::field_values {

inline QString text(xbase::Table& t, int field) {
  if (field < 0) return {};
  auto v = t.get_string(field);
  return v ? QString::fromStdString(*v) : QString();
}

inline double number(xbase::Table& t, int field) {
  if (field < 0) return 0;
  auto v = t.get_number(field);
  return v ? *v : 0;
}

inline bool logical(xbase::Table& t, int field) {
  if (field < 0) return false;
  auto v = t.get_logical(field);
  return v && *v;
}

}  // namespace ism::field_values
