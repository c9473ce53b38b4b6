// ism-admin: headless commands for administrators and scripts. Each command lives in its own
// file and registers itself with ISM_ADMIN_COMMAND; main() parses the global options
// (--installation DIR, --yes, --no) and dispatches.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>

#include "platform/ConsolePrompter.h"

namespace ism::admin {

struct Context {
  QString installation;  // --installation DIR (empty: the configured one)
  ConsolePrompter prompter;
  QStringList args;  // the command's own arguments, after its name
};

using CommandFn = std::function<int(Context&)>;

struct CommandInfo {
  QString usage;
  CommandFn run;
};

std::map<QString, CommandInfo>& commands();

struct Registrar {
  Registrar(const char* name, const char* usage, CommandFn fn) {
    commands()[QString::fromUtf8(name)] = {QString::fromUtf8(usage), std::move(fn)};
  }
};

// Prints "ism-admin: <text>" to stderr and returns exit status 1.
int fail(const QString& text);

}  // namespace ism::admin

#define ISM_ADMIN_CAT2(a, b) a##b
#define ISM_ADMIN_CAT(a, b) ISM_ADMIN_CAT2(a, b)
#define ISM_ADMIN_COMMAND(name, usage, fn) \
  static const ::ism::admin::Registrar ISM_ADMIN_CAT(ism_admin_reg_, __LINE__) { name, usage, fn }
