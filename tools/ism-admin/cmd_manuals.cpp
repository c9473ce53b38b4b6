// ism-admin manuals-export --bases 1,5 [--sections 5:2,3] FILE and manuals-import FILE --yes:
// what the manuals window's EXPORT (in the office) and IMPORT (on board) do. --sections B:S,...
// exports only HEAD and those sections' pages and templates of base B; the other bases named
// by --bases go whole. The import refuses a package holding anything but the five bases and
// the keyword and key-area tables, and asks "WARNING! Data Will Be Replaced ..." (No unless
// --yes).
#include "archive/Archiver.h"
#include "cmd_admin_common.h"
#include "exchange/ManualsExport.h"
#include "exchange/ManualsImport.h"

namespace ism::admin {
namespace {

struct ManualsExport final : Command {
  std::vector<int> bases;
  std::vector<std::string> sections;
  QString file;
  void setup(CLI::App& cmd) override {
    cmd.add_option("--bases", bases, "the bases 1..5")
        ->delimiter(',')
        ->check(CLI::Range(1, 5))
        ->required();
    cmd.add_option("--sections", sections, "only these sections of a base, B:S,S")
        ->type_name("B:S,S");
    add_option(cmd, "FILE", file, "the package to write")->required();
  }
  int run(Context& ctx) override {
    auto s = open_data_session(ctx);
    if (!s) return 1;
    ManualsSelection selection;
    for (int b : bases) selection[b];
    for (const std::string& item : sections) {
      const QString text = QString::fromStdString(item);
      const int base = text.section(u':', 0, 0).toInt();
      if (!selection.count(base))
        return fail(
            QStringLiteral("--sections %1: base %2 is not among --bases").arg(text).arg(base));
      for (const QString& n : text.section(u':', 1).split(u',', Qt::SkipEmptyParts)) {
        const int section = n.toInt();
        if (section < 1 || section > 12)
          return fail(QStringLiteral("--sections %1: no section %2").arg(text, n));
        selection[base] << section;
      }
    }
    auto archiver = archiver_for(s->g);
    const ManualsExportResult r = export_manuals(*s->env, *archiver, file, selection);
    if (!r.ok) return fail(r.message.isEmpty() ? QStringLiteral("no package written") : r.message);
    print_message(r.message);
    return 0;
  }
};

struct ManualsImport final : Command {
  QString file;
  void setup(CLI::App& cmd) override {
    add_option(cmd, "FILE", file, "the manuals package")->required();
  }
  int run(Context& ctx) override {
    answer_no_unless_yes(ctx);
    auto s = open_data_session(ctx);
    if (!s) return 1;
    auto archiver = archiver_for(s->g);
    const ManualsImportResult r = import_manuals(*s->env, *archiver, file);
    if (!r.ok) return fail(r.message.isEmpty() ? QStringLiteral("nothing imported") : r.message);
    print_message(file + QStringLiteral(" imported"));
    return 0;
  }
};

}  // namespace

ISM_ADMIN_COMMAND(ManualsExport, "manuals-export", "write a manuals package of bases or sections");
ISM_ADMIN_COMMAND(ManualsImport, "manuals-import", "unpack a manuals package over the bases");

}  // namespace ism::admin
