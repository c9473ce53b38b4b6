/*
 * Builds the command line from the table of registered commands, parses it and runs the one
 * command chosen. Each command declares its options in setup(), which binds them to its own
 * fields; parsing fills those fields and run() reads them. The two add_option() overloads convert
 * arguments to QString, and fail() gives the commands a common form of error line and status 1.
 */
#include <QApplication>
#include <cstdio>
#include <iostream>
#include <vector>

#include "Command.h"

namespace ism::admin {

// The table is a local static, so it is constructed on first use. Commands can therefore register
// during static initialisation, whose order between source files is not fixed.
std::map<std::string, CommandInfo>& commands() {
  static std::map<std::string, CommandInfo> table;
  return table;
}

// The callback keeps a reference to the value, which must stay alive and in place until parsing is
// over.
CLI::Option* add_option(CLI::App& cmd, const std::string& name, QString& value,
                        const std::string& help) {
  return cmd.add_option_function<std::string>(
      name, [&value](const std::string& s) { value = QString::fromLocal8Bit(s); }, help);
}

// The value is assigned only when the option appears, so an absent option stays nullopt.
CLI::Option* add_option(CLI::App& cmd, const std::string& name, std::optional<QString>& value,
                        const std::string& help) {
  return cmd.add_option_function<std::string>(
      name, [&value](const std::string& s) { value = QString::fromLocal8Bit(s); }, help);
}

// Line breaks become spaces, so each error takes one line on stderr. Returning 1 lets callers
// write "return fail(...)".
int fail(const QString& text) {
  QString line = text;
  line.replace(u'\n', u' ').replace(u'\r', u' ');
  std::fprintf(stderr, "ism-admin: %s\n", qUtf8Printable(line));
  return 1;
}

}  // namespace ism::admin

int main(int argc, char** argv) {
  // Reports render through QtGui, their charts through Qt Charts (graphics widgets, hence a
  // QApplication); the offscreen platform needs no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt(argc, argv);  // takes its own options (-platform ...) out of argv

  using namespace ism::admin;
  Context ctx;
  CLI::App app{"Headless administration of an installation.", "ism-admin"};
  app.require_subcommand(1);
  add_option(app, "--installation", ctx.installation,
             "the installation (default: the configured one)")
      ->type_name("DIR");
  add_option(app, "--user", ctx.user,
             "the user the journal names for what the command does (default: the "
             "installation's administrator)")
      ->type_name("NAME");
  bool yes = false, no = false;
  app.add_flag("--yes", yes, "answer every question Yes");
  app.add_flag("--no", no, "answer every question No");

  struct Entry {
    CLI::App* sub;
    std::unique_ptr<Command> command;
  };
  // Holding commands by pointer keeps their addresses stable when the vector grows; the options
  // already point into their fields.
  std::vector<Entry> entries;
  for (const auto& [name, info] : commands()) {
    CLI::App* sub = app.add_subcommand(name, info.help);
    auto command = info.make();
    command->setup(*sub);
    entries.push_back({sub, std::move(command)});
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {  // --help
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // No command recognised, or arguments left over at the top level: the error belongs to the
    // program, not to a command. A bare "ism-admin" gets the help and status 2.
    if (app.get_subcommands().empty() || !app.remaining(false).empty()) {
      const std::vector<std::string> rest = app.remaining();
      if (rest.empty() && dynamic_cast<const CLI::RequiredError*>(&e)) {
        std::cerr << app.help();
        return 2;
      }
      if (!rest.empty() && !rest.front().starts_with('-'))
        return fail(QStringLiteral("unknown command %1 (ism-admin --help lists them)")
                        .arg(QString::fromLocal8Bit(rest.front())));
      return fail(QString::fromLocal8Bit(e.what()));
    }
    // The error is the command's: its arguments or options.
    const std::string name = app.get_subcommands().front()->get_name();
    return fail(QStringLiteral("%1: %2 (see ism-admin %1 --help)")
                    .arg(QString::fromStdString(name), QString::fromLocal8Bit(e.what())));
  }
  if (yes && no) return fail(QStringLiteral("--yes and --no exclude each other"));
  // Without either flag the prompter keeps its default mode.
  if (yes) ctx.prompter.set_mode(ism::ConsolePrompter::Mode::Yes);
  if (no) ctx.prompter.set_mode(ism::ConsolePrompter::Mode::No);
  for (Entry& e : entries)
    if (e.sub->parsed()) return e.command->run(ctx);
  return 2;  // not reached: CLI11 requires one command
}
