// ism-admin export-mail --to NAME [--comment TEXT] [--registers] [--vessel NAME] [--yes]:
// packs the outgoing mail folder of the current year into a package in EXPORT and prints its
// path.
#include "cmd_exchange_site.h"
#include "exchange/OperativeExport.h"

namespace ism::admin {
namespace {

struct ExportMail final : Command {
  QString to, comment, vessel;
  bool registers = false, yes = false;
  void setup(CLI::App& cmd) override {
    add_option(cmd, "--to", to, "the addressee")->required();
    add_option(cmd, "--comment", comment, "the comment");
    cmd.add_flag("--registers", registers, "add the nonconformities and the crew list");
    add_option(cmd, "--vessel", vessel, "in the office: the vessel")->type_name("NAME");
    cmd.add_flag("--yes", yes, "answer questions Yes");
  }
  int run(Context& ctx) override {
    answer_questions(ctx, yes);
    auto s = open_exchange(ctx, vessel, "export-mail");
    if (!s) return 1;
    OperativeExport exp(*s->site);
    if (const QString refused = exp.open(); !refused.isEmpty()) return fail(refused);
    ExportRequest req;
    req.addressee = to;
    req.comment = comment;
    req.registers = registers;
    const ExchangeResult r =
        exp.start(req, [&](double f, const QString& t) { return s->site->progress(f, t); });
    if (!r.ok)
      return fail(r.message.isEmpty() ? QStringLiteral("export-mail: nothing exported")
                                      : r.message);
    print_line(r.path);
    return 0;
  }
};

}  // namespace

ISM_ADMIN_COMMAND(ExportMail, "export-mail", "pack the outgoing mail folder into a package");

}  // namespace ism::admin
