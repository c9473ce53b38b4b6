// ism-admin create-installation DIR [--ship NAME] [--demo] [--force] [--admin NAME]
//
// Creates a new installation in DIR: the directory layout, every table of the catalogue with
// its tags, the year template, the pictures and the settings file. --ship NAME makes an
// installation on board of that vessel; --demo adds the demo data set (its users and their
// passwords are listed in the README); without --demo the administrator (ADMIN unless --admin
// names another) gets the password from the environment variable ISM_ADMIN_PASSWORD or, when
// that is not set, from the console. A directory that already holds files is refused unless
// --force is given.
#include <QDir>
#include <cstdio>

#include "Command.h"
#include "installation/Installation.h"
#include "platform/Clock.h"
#include "search/DemoLibrary.h"

namespace ism::admin {
namespace {

struct CreateInstallation final : Command {
  InstallationOptions options;
  void setup(CLI::App& cmd) override {
    add_option(cmd, "DIR", options.root, "the new installation (default: --installation)");
    add_option(cmd, "--ship", options.ship, "an installation on board of this vessel")
        ->type_name("NAME");
    cmd.add_flag("--demo", options.demo, "add the demo data set");
    cmd.add_flag("--force", options.force, "allow a directory that already holds files");
    add_option(cmd, "--admin", options.admin_name, "the administrator (default ADMIN)")
        ->type_name("NAME");
  }
  int run(Context& ctx) override;
};

int CreateInstallation::run(Context& ctx) {
  if (options.root.isEmpty()) options.root = ctx.installation;
  if (options.root.isEmpty()) return fail(QStringLiteral("create-installation: DIR is missing"));
  if (!options.ship.isEmpty() && options.ship.trimmed().isEmpty())
    return fail(QStringLiteral("create-installation: the ship's name is empty"));

  if (!options.demo) {
    options.admin_password = qEnvironmentVariable("ISM_ADMIN_PASSWORD");
    if (options.admin_password.isEmpty()) {
      const auto typed = ctx.prompter.input(
          QStringLiteral("ISM"), QStringLiteral("Password of %1").arg(options.admin_name.toUpper()),
          QString(), true);
      if (typed) options.admin_password = *typed;
    }
  }

  SystemClock clock;
  options.demo_extras = fill_demo_library;
  Installation installation(ctx.prompter, clock);
  const auto st = installation.create(options);
  if (!st.ok()) return fail(QString::fromStdString(st.error().message));
  std::printf("ism-admin: %s installation in %s (settings %s)\n", options.demo ? "demo" : "new",
              qUtf8Printable(QDir::cleanPath(options.root)),
              qUtf8Printable(installation.settings_path()));
  return 0;
}

}  // namespace

ISM_ADMIN_COMMAND(CreateInstallation, "create-installation",
                  "create a new installation (the demo data set with --demo)");

}  // namespace ism::admin
