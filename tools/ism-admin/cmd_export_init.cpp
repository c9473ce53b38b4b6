// ism-admin export-init --vessel NAME [--file PATH]: in the office, makes the vessel's
// initialisation file in INITFILE and prints its path.
#include "cmd_exchange_site.h"
#include "exchange/InitExport.h"

namespace ism::admin {
namespace {

struct ExportInit final : Command {
  QString vessel, file;
  void setup(CLI::App& cmd) override {
    add_option(cmd, "--vessel", vessel, "the vessel")->required()->type_name("NAME");
    add_option(cmd, "--file", file, "the file to make (default INITFILE/vessel_INIT_date.rar)");
  }
  int run(Context& ctx) override {
    auto s = open_exchange(ctx, vessel, "export-init");
    if (!s) return 1;
    const ExchangeResult r =
        export_init(*s->site, file.isEmpty() ? init_package_path(*s->site) : file,
                    [&](double f, const QString& t) { return s->site->progress(f, t); });
    if (!r.ok) return fail(r.message);
    print_line(r.path);
    return 0;
  }
};

}  // namespace

ISM_ADMIN_COMMAND(ExportInit, "export-init", "in the office: make a vessel's initialisation file");

}  // namespace ism::admin
