#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>

#include "Command.h"

namespace ism::admin {

std::map<QString, CommandInfo>& commands() {
  static std::map<QString, CommandInfo> table;
  return table;
}

int fail(const QString& text) {
  std::fprintf(stderr, "ism-admin: %s\n", qUtf8Printable(text));
  return 1;
}

}  // namespace ism::admin

namespace {

void usage() {
  std::fprintf(stderr, "usage: ism-admin [--installation DIR] [--yes|--no] COMMAND ARGS...\n");
  for (const auto& [name, info] : ism::admin::commands())
    std::fprintf(stderr, "  %s\n", qUtf8Printable(info.usage));
}

}  // namespace

int main(int argc, char** argv) {
  // Reports render through QtGui; the offscreen platform needs no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);

  ism::admin::Context ctx;
  while (!args.isEmpty() && args.front().startsWith(QLatin1String("--"))) {
    const QString opt = args.takeFirst();
    if (opt == QLatin1String("--installation") && !args.isEmpty()) {
      ctx.installation = args.takeFirst();
    } else if (opt == QLatin1String("--yes")) {
      ctx.prompter.set_mode(ism::ConsolePrompter::Mode::Yes);
    } else if (opt == QLatin1String("--no")) {
      ctx.prompter.set_mode(ism::ConsolePrompter::Mode::No);
    } else if (opt == QLatin1String("--help")) {
      usage();
      return 0;
    } else {
      return ism::admin::fail(QStringLiteral("unknown option %1").arg(opt));
    }
  }
  if (args.isEmpty()) {
    usage();
    return 2;
  }
  const QString name = args.takeFirst();
  auto it = ism::admin::commands().find(name);
  if (it == ism::admin::commands().end()) {
    usage();
    return ism::admin::fail(QStringLiteral("unknown command %1").arg(name));
  }
  ctx.args = args;
  return it->second.run(ctx);
}
