// Paths on this platform. The program's "\" is the native separator "/"; settings hold native
// paths. Data copied from Windows installations carries names in any case (USERDOCS.DBF or
// userdocs.dbf), so existing files and directories are looked up without regard to case, while
// new files get the name exactly as the program writes it.
#pragma once

#include <QString>
#include <optional>

namespace ism {

// a + "/" + b without doubling a separator at the seam; either part may be empty. Trailing
// blanks of a (a padded setting) are dropped first.
QString join_path(const QString& a, const QString& b);

// The text without trailing blanks (how padded settings become paths).
QString trim_right(const QString& text);

// The existing file or directory that path names, matching each component of the path
// without regard to case when the exact name does not exist. An exact match is preferred;
// among several case variants the first in name order is taken. nullopt when nothing matches.
std::optional<QString> find_path(const QString& path);

// find_path(path), or path unchanged when nothing matches (for creating it).
QString resolve_path(const QString& path);

bool path_exists(const QString& path);  // file or directory, case-insensitive
bool file_exists(const QString& path);  // a file, case-insensitive
bool dir_exists(const QString& path);   // a directory, case-insensitive

// "A directory counts as present when it holds at least one file": true when the directory
// (found case-insensitively) lists at least one file, subdirectories not counted.
bool dir_has_files(const QString& path);

// The directory of a new installation and of the settings file when no start directory is
// configured: $ISM_HOME when set, otherwise "ism" under the user's data home
// ($XDG_DATA_HOME, by default ~/.local/share).
QString default_installation_root();

// The user's home directory without a trailing separator.
QString home_directory();

}  // namespace ism
