// ism-admin new-name KIND: draws the next code of a kind from the counters table and prints
// it as hexadecimal bytes ("0F 0F 0F 10").
#include <cstdio>

#include "cmd_data_env.h"
#include "data/Counters.h"
#include "platform/Paths.h"
#include "platform/ProgramExit.h"

namespace ism::admin {
namespace {

struct NewName final : Command {
  QString kind;
  void setup(CLI::App& cmd) override {
    add_option(cmd, "KIND", kind, "the kind of code")->required();
  }
  int run(Context& ctx) override;
};

int NewName::run(Context& ctx) {
  if (kind.trimmed().isEmpty()) return fail(QStringLiteral("usage: new-name KIND"));
  auto s = open_data_session(ctx);
  if (!s) return 1;
  // Without the counters table new_name would ask until someone ends the program; a script
  // gets a plain error instead.
  if (!file_exists(acc_inf_path(*s->env)))
    return fail(QStringLiteral("%1 not found").arg(acc_inf_path(*s->env)));
  try {
    const QByteArray code = new_name(*s->env, kind.trimmed().toUpper());
    std::printf("%s\n", code.toHex(' ').toUpper().constData());
    return 0;
  } catch (const ProgramExit& e) {
    return e.status == 0 ? 1 : e.status;
  }
}

}  // namespace

ISM_ADMIN_COMMAND(NewName, "new-name", "next code of a kind, as hex bytes");

}  // namespace ism::admin
