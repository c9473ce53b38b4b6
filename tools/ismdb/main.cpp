// ismdb: the table shell for administrators and tests. Each command is its own file.
#include <cstdio>
#include <iostream>

#include "Command.h"

namespace ismdb {

// A local static is built on the first call, so the map is ready even when static initializers in
// other files use it before main. Being a map, it also lists the commands sorted by name.
std::map<std::string, CommandInfo>& commands() {
  static std::map<std::string, CommandInfo> all;
  return all;
}

std::vector<CheckFn>& checks() {
  static std::vector<CheckFn> all;
  return all;
}

// Line breaks become blanks so that each error stays on one line of stderr. It returns 1, which
// lets callers write return fail(...).
int fail(const std::string& message) {
  std::string line = message;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  std::fprintf(stderr, "ismdb: %s\n", line.c_str());
  return 1;
}

}  // namespace ismdb

namespace {

std::string usage_line(const std::string& name, const ismdb::CommandInfo& c) {
  std::string line = name + " " + c.usage;
  if (!c.note.empty()) line += "  (" + c.note + ")";
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  auto& all = ismdb::commands();
  if (argc < 2) {
    std::fprintf(stderr, "usage: ismdb COMMAND ...\n");
    for (const auto& [name, c] : all)
      std::fprintf(stderr, "  ismdb %s\n", usage_line(name, c).c_str());
    return 2;
  }
  const std::string first = argv[1];
  // Checked ahead of CLI11 so that the message can list the known commands; the help options are
  // let through to the parser.
  if (first != "--help" && first != "-h" && all.find(first) == all.end()) {
    std::string names;
    for (const auto& [name, c] : all) names += (names.empty() ? "" : ", ") + name;
    return ismdb::fail("unknown command " + first + " (commands: " + names + ")");
  }

  CLI::App app{"The table shell: tables and their index files, JSON in and out.", "ismdb"};
  app.require_subcommand(1);
  struct Entry {
    CLI::App* sub;
    // The parser writes into the command's own members, so the object must stay alive and in place
    // until run(). The pointer keeps its address fixed while the vector grows.
    std::unique_ptr<ismdb::Command> command;
  };
  std::vector<Entry> entries;
  for (const auto& [name, c] : all) {
    CLI::App* sub = app.add_subcommand(name, usage_line(name, c));
    auto command = c.make();
    command->setup(*sub);
    entries.push_back({sub, std::move(command)});
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {  // --help
    // CLI::Success derives from ParseError, so its handler has to stand first, or a help request
    // would be reported as a failure.
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // With no subcommand recognized there is no usage to show, so the bare message is given.
    if (app.get_subcommands().empty()) return ismdb::fail(e.what());
    const std::string name = app.get_subcommands().front()->get_name();
    return ismdb::fail(name + ": " + e.what() + " (usage: ismdb " + name + " " + all[name].usage +
                       ")");
  }
  // Every command was set up, but only the one named on the command line runs, and its result
  // becomes the exit code.
  for (Entry& e : entries)
    if (e.sub->parsed()) return e.command->run();
  return 2;  // not reached: CLI11 requires one command
}
