// ism-admin mail-archive FILE [--yes]: move a package into the mail archive, as the mail centre
// does.
#include <QFileInfo>

#include "cmd_exchange_site.h"
#include "cmd_mail_file.h"
#include "exchange/MailCentre.h"

namespace ism::admin {
namespace {

struct MailArchive final : Command {
  QString file;
  bool yes = false;
  void setup(CLI::App& cmd) override {
    add_option(cmd, "FILE", file, "the package")->required();
    cmd.add_flag("--yes", yes, "answer the question Yes");
  }
  int run(Context& ctx) override {
    answer_questions(ctx, yes);
    auto s = open_data_session(ctx);
    if (!s) return 1;
    return mail_file_command(ctx, s->g, file, "mail-archive");
  }
};

}  // namespace

ISM_ADMIN_COMMAND(MailArchive, "mail-archive", "move a package into the mail archive");

}  // namespace ism::admin
