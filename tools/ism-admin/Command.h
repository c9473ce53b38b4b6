// ism-admin: headless commands for administrators and scripts, one sub-command per file.
//
// Adding a sub-command: create cmd_<name>.cpp in this folder (CMake picks it up) holding a
// Command and its registration; nothing else changes, and `ism-admin --help` lists it.
//
//   namespace ism::admin {
//   namespace {
//   struct Touch final : Command {
//     QString table;
//     bool dry_run = false;
//     void setup(CLI::App& cmd) override {
//       add_option(cmd, "TABLE", table, "the table's logical name")->required();
//       cmd.add_flag("--dry-run", dry_run, "say what would change, change nothing");
//     }
//     int run(Context& ctx) override {
//       if (...) return fail(QStringLiteral("touch: %1 not found").arg(table));
//       return 0;
//     }
//   };
//   }  // namespace
//   ISM_ADMIN_COMMAND(Touch, "touch", "one line for the --help listing");
//   }  // namespace ism::admin
//
// setup() declares the arguments on the command's own CLI11 sub-command, bound to members;
// CLI11 reports usage errors (a missing argument, an unknown option) as one line and status 1
// before run() is called. run() gets the global options (--installation DIR, --yes, --no) in
// the Context and returns the exit status; every error is one line through fail(). The tests
// that run ism-admin (tests/data/AdminCommandLineTest.cpp and beside it) show how to test one.
#pragma once

#include <CLI/CLI.hpp>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/ConsolePrompter.h"

namespace ism::admin {

struct Context {
  QString installation;  // --installation DIR (empty: the configured one)
  QString user;          // --user NAME: whom the journal names (empty: the administrator)
  ConsolePrompter prompter;
};

class Command {
 public:
  virtual ~Command() = default;
  // Declares the arguments and options on `cmd`, bound to members of this object.
  virtual void setup(CLI::App& cmd) { (void)cmd; }
  // Runs with the parsed arguments; returns the exit status.
  virtual int run(Context& ctx) = 0;
};

struct CommandInfo {
  std::string help;  // one line for the --help listing
  std::function<std::unique_ptr<Command>()> make;
};

// Every registered command by name.
std::map<std::string, CommandInfo>& commands();

// A name registered twice stops every run of the tool at start-up.
struct Registrar {
  Registrar(const char* name, const char* help, std::function<std::unique_ptr<Command>()> make) {
    if (!commands().emplace(name, CommandInfo{help, std::move(make)}).second)
      throw std::logic_error(std::string("ism-admin: two commands are named ") + name);
  }
};

// CLI11 options and positionals bound to a QString (decoded as Qt decodes the command line).
CLI::Option* add_option(CLI::App& cmd, const std::string& name, QString& value,
                        const std::string& help);
// The same, left empty when the option is not given.
CLI::Option* add_option(CLI::App& cmd, const std::string& name, std::optional<QString>& value,
                        const std::string& help);

// Prints "ism-admin: <text>" to stderr and returns exit status 1.
int fail(const QString& text);

}  // namespace ism::admin

#define ISM_ADMIN_CAT2(a, b) a##b
#define ISM_ADMIN_CAT(a, b) ISM_ADMIN_CAT2(a, b)
// Registers the Command subclass `Type` as the sub-command `name`.
#define ISM_ADMIN_COMMAND(Type, name, help)                                                     \
  static const ::ism::admin::Registrar ISM_ADMIN_CAT(ism_admin_reg_, __LINE__) {                \
    name, help, [] { return std::unique_ptr<::ism::admin::Command>(std::make_unique<Type>()); } \
  }
