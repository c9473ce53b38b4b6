// ism-admin mail-delete FILE [--yes]: delete a package (every file of a volume set), as the mail
// centre does.
#include <QFileInfo>

#include "cmd_exchange_site.h"
#include "cmd_mail_file.h"
#include "exchange/MailCentre.h"

namespace ism::admin {
namespace {

struct MailDelete final : Command {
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
    return mail_file_command(ctx, s->g, file, "mail-delete");
  }
};

}  // namespace

ISM_ADMIN_COMMAND(MailDelete, "mail-delete", "delete a package (every file of a volume set)");

}  // namespace ism::admin
