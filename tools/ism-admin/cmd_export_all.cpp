// ism-admin export-all [--year YYYY] [--to NAME] [--comment TEXT]: on board, packs the whole
// vessel data directory (or one year of it) for the office and prints the package's path.
#include "cmd_exchange_site.h"
#include "exchange/OperativeExport.h"

namespace ism::admin {
namespace {

struct ExportAll final : Command {
  QString year, to = QStringLiteral("Office"), comment = QStringLiteral("ALL DATA");
  void setup(CLI::App& cmd) override {
    add_option(cmd, "--year", year, "one year instead of all")->type_name("YYYY");
    add_option(cmd, "--to", to, "the addressee (default Office)");
    add_option(cmd, "--comment", comment, "the comment (default ALL DATA)");
  }
  int run(Context& ctx) override {
    auto s = open_exchange(ctx, {}, "export-all");
    if (!s) return 1;
    if (!s->site->on_board()) return fail(QStringLiteral("export-all: only on board"));
    OperativeExport exp(*s->site);
    if (const QString refused = exp.open(); !refused.isEmpty()) return fail(refused);
    exp.set_kind(PackageKind::AllData);
    ExportRequest req;
    req.kind = PackageKind::AllData;
    req.year = year.isEmpty() ? kAllYears : year;
    req.addressee = to;
    req.comment = comment;
    const ExchangeResult r =
        exp.start(req, [&](double f, const QString& t) { return s->site->progress(f, t); });
    if (!r.ok) return fail(r.message);
    print_line(r.path);
    return 0;
  }
};

}  // namespace

ISM_ADMIN_COMMAND(ExportAll, "export-all", "on board: pack all the vessel's data for the office");

}  // namespace ism::admin
