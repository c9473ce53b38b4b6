// Command registry of ismdb. Each command lives in its own file: a Command that declares its
// arguments on its CLI11 sub-command and runs with them, registered with
//   ISMDB_COMMAND(Info, "info", "FILE", "");
// The usage ("FILE") and note are what `ismdb` alone lists, and what a usage error repeats.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace xbase {
class Table;
}

namespace ismdb {

class Command {
 public:
  virtual ~Command() = default;
  // Declares the arguments and options on `cmd`, bound to members of this object.
  virtual void setup(CLI::App& cmd) = 0;
  // Runs with the parsed arguments; returns the exit status.
  virtual int run() = 0;
};

struct CommandInfo {
  std::string usage;  // the arguments, "FILE TAG KEY [--exact]"
  std::string note;   // what the listing adds in parentheses, or empty
  std::function<std::unique_ptr<Command>()> make;
};
std::map<std::string, CommandInfo>& commands();

// Extra checks of `ismdb check` (the index half registers its tag verification).
using CheckFn = std::function<void(xbase::Table&, std::vector<std::string>& problems)>;
std::vector<CheckFn>& checks();

// Prints "ismdb: message" on stderr and returns the failure status 1.
int fail(const std::string& message);

struct Registrar {
  Registrar(const char* name, const char* usage, const char* note,
            std::function<std::unique_ptr<Command>()> make) {
    if (!commands().emplace(name, CommandInfo{usage, note, std::move(make)}).second)
      throw std::logic_error(std::string("ismdb: two commands are named ") + name);
  }
  explicit Registrar(CheckFn fn) { checks().push_back(std::move(fn)); }
};

}  // namespace ismdb

#define ISMDB_CONCAT2(a, b) a##b
#define ISMDB_CONCAT(a, b) ISMDB_CONCAT2(a, b)
#define ISMDB_COMMAND(Type, name, usage, note)                                             \
  static ::ismdb::Registrar ISMDB_CONCAT(ismdb_command_, __LINE__)(name, usage, note, [] { \
    return std::unique_ptr<::ismdb::Command>(std::make_unique<Type>());                    \
  })
#define ISMDB_CHECK(fn) static ::ismdb::Registrar ISMDB_CONCAT(ismdb_check_, __LINE__)(fn)
