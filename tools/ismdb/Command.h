// Command registry of ismdb. Each command lives in its own file and registers itself:
//   ISMDB_COMMAND(info, "info FILE", run_info);
// A command gets its arguments after the command name and returns the exit status.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace xbase {
class Table;
}

namespace ismdb {

using CommandFn = std::function<int(const std::vector<std::string>&)>;
struct Command {
  std::string usage;
  CommandFn run;
};
std::map<std::string, Command>& commands();

// Extra checks of `ismdb check` (the index half registers its tag verification).
using CheckFn = std::function<void(xbase::Table&, std::vector<std::string>& problems)>;
std::vector<CheckFn>& checks();

// Prints "ismdb: message" on stderr and returns the failure status 1.
int fail(const std::string& message);

struct Registrar {
  Registrar(const char* name, const char* usage, CommandFn fn) {
    commands()[name] = Command{usage, std::move(fn)};
  }
  explicit Registrar(CheckFn fn) { checks().push_back(std::move(fn)); }
};

}  // namespace ismdb

#define ISMDB_CONCAT2(a, b) a##b
#define ISMDB_CONCAT(a, b) ISMDB_CONCAT2(a, b)
#define ISMDB_COMMAND(name, usage, fn) \
  static ::ismdb::Registrar ISMDB_CONCAT(ismdb_command_, name)(#name, usage, fn)
#define ISMDB_CHECK(fn) static ::ismdb::Registrar ISMDB_CONCAT(ismdb_check_, __LINE__)(fn)
