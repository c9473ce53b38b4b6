// Year archives and backups: one year of one vessel's operative data packed into
// "<vessel>_<year>.SUB" and unpacked again. Mode "ARCH" keeps the archive in the year directory
// and deletes the year's files after packing (the archive after unpacking); mode "BACKUP" keeps
// it in dir_recovery and leaves the year as it is.
//
// Safety of the data comes first:
//  - the year's tables (USERDOCS, USERBMP, USERJOUR, and NONCONF and PERSON when present) are
//    opened exclusively before anything is packed or replaced, and held so until the work is
//    done, so no workstation can open the year in between;
//  - a new archive is read back before any file of the year is deleted: every packed file
//    must be in it with the same size and checksum, so a full disk or a broken archiver loses
//    nothing;
//  - an archive left unfinished (the archiver did not finish in time) keeps its ".RAR" name
//    and is reported, and the paths show it;
//  - unpacking goes into a staging directory first; the year is then replaced whole: what it
//    held is moved into dir_recovery under a time-stamped name, so newer files never mix with
//    the archive's older index files and nothing is lost.
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "data/DataEnv.h"

namespace ism {

class Archiver;

enum class YearArchiveMode { Arch, Backup };

struct YearArchivePaths {
  QString year_dir;       // SPR_user \ branch \ year
  QString archive;        // (year dir or dir_recovery) \ vessel_year.SUB; blank without vessel/year
  QString unfinished;     // the same with ".RAR" when such a file lies there (left by a time-out)
  bool can_pack = false;  // the year directory holds USERDOCS.DBF
  bool can_unpack = false;  // the archive exists
};

YearArchivePaths year_archive_paths(const Globals& g, YearArchiveMode mode, const QString& vessel,
                                    const QString& branch, const QString& year);

struct YearArchiveResult {
  bool ok = false;
  QString message;  // what the user was shown last
};

// Progress of the long steps (0..1 and a caption); returns false when the user stops.
using YearArchiveProgress = std::function<bool(double, const QString&)>;

// Packs the year (packing, step by step as the window's START does). Messages go through the
// prompter.
YearArchiveResult pack_year(DataEnv& env, Archiver& archiver, YearArchiveMode mode,
                            const QString& vessel, const QString& branch, const QString& year,
                            const YearArchiveProgress& progress = {});

// Unpacks the archive of the year. In mode "BACKUP" the user is asked "WARNING! Data Will Be
// Replaced ..." first (Cancel ends).
YearArchiveResult unpack_year(DataEnv& env, Archiver& archiver, YearArchiveMode mode,
                              const QString& vessel, const QString& branch, const QString& year,
                              const YearArchiveProgress& progress = {});

// Where an archive file belongs: its name gives vessel and year ("<vessel>_<year>.SUB"), its
// place the mode (dir_recovery: a backup; a year directory of a branch: an archive there).
struct YearArchiveTarget {
  YearArchiveMode mode = YearArchiveMode::Backup;
  QString vessel;
  QString year;
};
std::optional<YearArchiveTarget> year_archive_target(const Globals& g, const QString& file);

// The texts of the windows.
QString archive_created_message(const QString& archive);  // "Архив ... Создан ..."
QString archive_extracted_message(const QString& vessel,
                                  const QString& year);  // "... Извлечен ..."

}  // namespace ism
