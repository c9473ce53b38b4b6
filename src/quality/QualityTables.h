// Reading the tables the quality tools look at (HEAD, USERDOCS, the references): shared, read
// only, never written; one held exclusively elsewhere (a reindex) is waited for a moment. Fields
// are read by index, a missing field (index < 0) reads as empty or 0.
#pragma once

#include <QString>
#include <memory>
#include <string_view>

#include "data/DataEnv.h"
#include "xbase/Result.h"
#include "xbase/Table.h"

namespace ism::quality {

std::string_view trim_right_bytes(std::string_view s);  // blanks and NULs at the end
std::string_view trim_bytes(std::string_view s);        // and blanks at the start
// The number a stored key begins with ("12_" -> 12), as the trees order parents by it.
qint64 key_number(std::string_view s);

QString text(xbase::Table& t, int field);
double number(xbase::Table& t, int field);  // 0 for a missing field or a value not finite

// The file of a catalogue table (in a year directory for year tables); empty when unknown.
QString table_file(DataEnv& env, const char* logical, const QString& year_path = {});
// "WHAT (PATH) cannot be read: MESSAGE".
QString open_error(const QString& what, const QString& path, const xbase::Error& e);
xbase::Result<std::unique_ptr<xbase::Table>> open_read(const QString& path);

}  // namespace ism::quality
