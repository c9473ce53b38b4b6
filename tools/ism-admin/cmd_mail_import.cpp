// ism-admin mail-import FILE [--vessel NAME] [--yes] [--again]: imports a received package as
// the mail centre does. In the office the vessel is the one the file's name begins with unless
// --vessel names it; on board the installation's own. A package already imported is imported
// again only with --again.
#include <QFileInfo>

#include "cmd_exchange_site.h"
#include "exchange/PackageImport.h"

namespace ism::admin {
namespace {

struct MailImport final : Command {
  QString file, vessel;
  bool yes = false, again = false;
  void setup(CLI::App& cmd) override {
    add_option(cmd, "FILE", file, "the package")->required();
    add_option(cmd, "--vessel", vessel, "in the office: the vessel")->type_name("NAME");
    cmd.add_flag("--yes", yes, "answer questions Yes");
    cmd.add_flag("--again", again, "import a package that has been imported before");
  }
  int run(Context& ctx) override {
    answer_questions(ctx, yes);
    QString name = vessel;
    if (name.isEmpty()) {
      auto probe = open_data_session(ctx);
      if (!probe) return 1;
      if (!probe->g.is_ship) {
        const QString upper = QFileInfo(file).fileName().toUpper();
        for (const QString& v : office_vessels(*probe->env))
          if (!v.isEmpty() && upper.startsWith(v.toUpper()) && v.size() > name.size()) name = v;
        if (name.isEmpty())
          return fail(QStringLiteral("mail-import: %1 begins with no vessel's name; name it with "
                                     "--vessel")
                          .arg(QFileInfo(file).fileName()));
      }
    }
    auto s = open_exchange(ctx, name, "mail-import");
    if (!s) return 1;
    ImportOptions options;
    options.again = again;
    const ImportResult r =
        import_package(*s->site, QFileInfo(file).absoluteFilePath(), options,
                       [&](double f, const QString& t) { return s->site->progress(f, t); });
    if (!r.result.ok)
      return fail(r.result.message.isEmpty() ? QStringLiteral("mail-import: nothing imported")
                                             : r.result.message);
    return 0;
  }
};

}  // namespace

ISM_ADMIN_COMMAND(MailImport, "mail-import", "import a received package");

}  // namespace ism::admin
