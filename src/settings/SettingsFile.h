// The settings file ("rada.mem" / "rud_ized.mem"): every SPR_ variable with its name, type and
// value, one a line, in UTF-8:
//
//   # ISM settings
//   SPR_soft C "/home/ism/data                          "
//   SPR_p_adm N 3
//   SPR_debug L F
//
// NAME  "SPR_" followed by letters, digits and "_".
// TYPE  C text (the value in double quotes; \\ \" \n \r \t escaped; trailing blanks kept),
//       N number (decimal), L logical (T or F).
// The three passwords are C values holding their Argon2id hash; an older file may hold them
// as plain text, which is read as the password and replaced by its hash at the next save.
//
// Reading is additive: a stored variable overrides the value in Globals, a variable the file
// lacks keeps its value. Each line stands alone: a line that is truncated, garbled, of an
// unknown type, or of the wrong type for a known variable is skipped and the rest is read.
// Variables this version does not know are kept in Globals::other_settings and written back.
#pragma once

#include <QByteArray>
#include <QString>

#include "settings/Globals.h"
#include "xbase/Result.h"

namespace ism {

struct SettingsReadResult {
  bool file_found = false;  // false: the file is missing or cannot be read
  int variables_read = 0;   // lines applied to Globals
  int lines_skipped = 0;    // lines that were not valid
};

// Applies the settings in content to g.
SettingsReadResult parse_settings(const QByteArray& content, Globals& g);

// Reads the file at path (found case-insensitively) into g.
SettingsReadResult read_settings_file(const QString& path, Globals& g);

// The file content for g.
// Fails when a password cannot be hashed (nothing would protect it otherwise).
xbase::Result<QByteArray> format_settings(const Globals& g);

// Writes the whole file anew; the previous file stays intact when writing fails.
xbase::Status write_settings_file(const QString& path, const Globals& g);

}  // namespace ism
