// File names of the packages and archives that travel between office and vessels, and the
// volume sets a package may arrive in.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace ism {

// "dd_MM_yyyy_hh_mm": the date-time text with points, blank and colon replaced by "_".
QString package_stamp(const QDateTime& at);
// "dd_MM_yyyy": the application's date text with points replaced by "_".
QString package_date(const QDate& day);

// A vessel name as it goes into a file name: trimmed, with the characters a file name cannot
// hold (path separators, colon, wildcards and the like) replaced by "_".
QString vessel_file_stem(const QString& vessel);

// vessel + "_" + stamp + ".ISM" (outgoing mail) or vessel + "_ALL_" + stamp + ".ISM" (all data),
// in capitals.
QString operative_package_name(const QString& vessel, bool all_data, const QString& stamp);
// "DOCUMS_" + date + ".rar"
QString manuals_package_name(const QString& date);
// vessel + "_INIT_" + date + ".rar"
QString init_package_name(const QString& vessel, const QString& date);
// vessel + "_" + year + ".SUB", in capitals.
QString year_archive_name(const QString& vessel, const QString& year);

// Operative packages and year archives carry names in capitals. Only the file name is turned
// into capitals: directories keep their case (they are case-sensitive here).
QString capitalised_file_path(const QString& path);

// True when the file name contains ".PART" (any case): the package is one of a volume set.
bool is_volume_set(const QString& path);
// Every file of the package's directory whose name is the name up to ".PART" followed by
// ".PART" and anything, sorted by name; the file itself alone when it is no volume set.
QStringList volume_set_files(const QString& path);
// stem + ".PART" + number + extension, the number with leading zeros to the width of `count`.
QString volume_name(const QString& stem, int number, int count, const QString& extension);

}  // namespace ism
