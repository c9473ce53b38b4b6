// ism-admin copy-outgoing --from DATE --to DATE [--vessel NAME] [--yes]: copies the documents
// dated within the range into the outgoing mail folder of the current year, as the window
// "Copy Documents to Outgoing Folder" does.
#include "cmd_exchange_site.h"
#include "exchange/OutgoingCopy.h"

namespace ism::admin {
namespace {

struct CopyOutgoing final : Command {
  QString from, to, vessel;
  bool yes = false;
  void setup(CLI::App& cmd) override {
    add_option(cmd, "--from", from, "first date, YYYY-MM-DD")->required();
    add_option(cmd, "--to", to, "last date, YYYY-MM-DD")->required();
    add_option(cmd, "--vessel", vessel, "in the office: the vessel")->type_name("NAME");
    cmd.add_flag("--yes", yes, "answer the question Yes");
  }
  int run(Context& ctx) override {
    answer_questions(ctx, yes);
    const QDate f = iso_date(from), t = iso_date(to);
    if (!f.isValid() || !t.isValid())
      return fail(QStringLiteral("copy-outgoing: dates are YYYY-MM-DD"));
    auto s = open_exchange(ctx, vessel, "copy-outgoing");
    if (!s) return 1;
    const int n = count_outgoing(*s->site, f, t);
    if (n == 0) return fail(QStringLiteral("copy-outgoing: no document to copy"));
    const ExchangeResult r = copy_to_outgoing(*s->site, f, t);
    if (!r.ok)
      return fail(r.message.isEmpty() ? QStringLiteral("copy-outgoing: nothing copied")
                                      : r.message);
    print_line(QString::number(r.count));
    return 0;
  }
};

}  // namespace

ISM_ADMIN_COMMAND(CopyOutgoing, "copy-outgoing",
                  "copy documents of a date range into the outgoing mail folder");

}  // namespace ism::admin
