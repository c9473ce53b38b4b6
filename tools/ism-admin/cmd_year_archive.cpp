// ism-admin archive-year | backup-year --vessel NAME --year YYYY, and restore-year FILE --yes:
// what the archive window's two modes do. archive-year packs the year into its own directory
// and deletes the year's files once the archive was read back and matched; backup-year packs it
// into RECOVERY and leaves the year; restore-year takes vessel and year from the archive's name
// and the mode from its place, and keeps what the year held in RECOVERY under a time-stamped
// name. A refusal is status 1 with the message.
#include <QFileInfo>

#include "archive/Archiver.h"
#include "cmd_admin_common.h"
#include "exchange/YearArchive.h"
#include "platform/Paths.h"

namespace ism::admin {
namespace {

struct PackYear final : Command {
  explicit PackYear(YearArchiveMode m) : mode(m) {}
  YearArchiveMode mode;
  QString vessel, year;
  void setup(CLI::App& cmd) override {
    add_option(cmd, "--vessel", vessel, "the vessel")->type_name("NAME")->required();
    add_option(cmd, "--year", year, "the year")->type_name("YYYY")->required();
  }
  int run(Context& ctx) override {
    answer_no_unless_yes(ctx);
    auto s = open_data_session(ctx);
    if (!s) return 1;
    auto branch = branch_of_vessel(*s, vessel);
    if (!branch) return 1;
    const QString name = s->g.is_ship ? s->g.SPR_city : vessel;
    auto archiver = archiver_for(s->g);
    const YearArchiveResult r = pack_year(*s->env, *archiver, mode, name, *branch, year);
    if (!r.ok)
      return fail(r.message.isEmpty() ? QStringLiteral("nothing has been packed") : r.message);
    print_message(r.message);
    return 0;
  }
};

struct ArchiveYear final : Command {
  PackYear inner{YearArchiveMode::Arch};
  void setup(CLI::App& cmd) override { inner.setup(cmd); }
  int run(Context& ctx) override { return inner.run(ctx); }
};
struct BackupYear final : Command {
  PackYear inner{YearArchiveMode::Backup};
  void setup(CLI::App& cmd) override { inner.setup(cmd); }
  int run(Context& ctx) override { return inner.run(ctx); }
};

struct RestoreYear final : Command {
  QString file;
  void setup(CLI::App& cmd) override {
    add_option(cmd, "FILE", file, "the archive (NAME_YYYY.SUB)")->required();
  }
  int run(Context& ctx) override {
    answer_no_unless_yes(ctx);
    auto s = open_data_session(ctx);
    if (!s) return 1;
    if (!file_exists(file))
      return fail(QStringLiteral("File ") + file + QStringLiteral(" Does Not Exist..."));
    auto target = year_archive_target(s->g, file);
    if (!target) return fail(QStringLiteral("%1: not a year archive (NAME_YYYY.SUB)").arg(file));
    auto branch = branch_of_vessel(*s, target->vessel);
    if (!branch) return 1;
    // The archive must be the one the window would unpack for that vessel and year.
    const YearArchivePaths p =
        year_archive_paths(s->g, target->mode, target->vessel, *branch, target->year);
    if (QFileInfo(p.archive) != QFileInfo(file))
      return fail(QStringLiteral("%1 does not lie where the archive of %2 / %3 belongs (%4)")
                      .arg(file, target->vessel, target->year, p.archive));
    auto archiver = archiver_for(s->g);
    const YearArchiveResult r =
        unpack_year(*s->env, *archiver, target->mode, target->vessel, *branch, target->year);
    if (!r.ok)
      return fail(r.message.isEmpty() ? QStringLiteral("nothing has been restored") : r.message);
    print_message(r.message);
    return 0;
  }
};

}  // namespace

ISM_ADMIN_COMMAND(ArchiveYear, "archive-year",
                  "pack a vessel's year into its directory, deleting its files");
ISM_ADMIN_COMMAND(BackupYear, "backup-year", "copy a vessel's year into RECOVERY");
ISM_ADMIN_COMMAND(RestoreYear, "restore-year", "unpack a year archive or backup over its year");

}  // namespace ism::admin
