// ismdb: the table shell for administrators and tests. Each command is its own file.
#include <cstdio>
#include <iostream>

#include "Command.h"

namespace ismdb {

std::map<std::string, Command>& commands() {
  static std::map<std::string, Command> all;
  return all;
}

std::vector<CheckFn>& checks() {
  static std::vector<CheckFn> all;
  return all;
}

int fail(const std::string& message) {
  std::string line = message;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  std::fprintf(stderr, "ismdb: %s\n", line.c_str());
  return 1;
}

}  // namespace ismdb

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  auto& all = ismdb::commands();
  if (argc >= 2 && all.find(argv[1]) == all.end()) {
    std::string names;
    for (const auto& [name, c] : all) names += (names.empty() ? "" : ", ") + name;
    return ismdb::fail(std::string("unknown command ") + argv[1] + " (commands: " + names + ")");
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: ismdb COMMAND ...\n");
    for (const auto& [name, c] : all) std::fprintf(stderr, "  ismdb %s\n", c.usage.c_str());
    return 2;
  }
  std::vector<std::string> args(argv + 2, argv + argc);
  return all[argv[1]].run(args);
}
