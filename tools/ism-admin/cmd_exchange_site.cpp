/*
 * Settles which vessel a command works for before anything is exchanged: the data session opens
 * first, its globals and vessel reference give name and branch, and the exchange site is built
 * last from these.
 */
#include "cmd_exchange_site.h"

#include <cstdio>

namespace ism::admin {

std::unique_ptr<ExchangeSession> open_exchange(Context& ctx, const QString& vessel,
                                               const char* command) {
  auto s = std::make_unique<ExchangeSession>();
  s->data = open_data_session(ctx);
  if (!s->data) return nullptr;
  Globals& g = s->data->g;
  QString name, branch;
  if (g.is_ship) {
    name = g.SPR_city.trimmed();
    branch = QString::fromLatin1(kShipBranchDir);
  } else {
    if (vessel.trimmed().isEmpty()) {
      fail(QStringLiteral("%1: name the vessel with --vessel NAME").arg(QLatin1String(command)));
      return nullptr;
    }
    // The name is trimmed and upper-cased before the lookup, so " alfa " is searched for, and
    // reported if not found, as "ALFA".
    name = vessel.trimmed().toUpper();
    branch = office_vessel_branch(*s->data->env, name);
    if (branch.isEmpty()) {
      fail(QStringLiteral("%1: no vessel %2 in the vessel reference")
               .arg(QLatin1String(command), name));
      return nullptr;
    }
  }
  s->site = std::make_unique<ExchangeSite>(g, ctx.prompter, s->data->clock, name, branch);
  return s;
}

QDate iso_date(const QString& text) { return QDate::fromString(text, Qt::ISODate); }

void answer_questions(Context& ctx, bool yes) {
  // Without yes only Ask becomes No, so a Yes already set for the whole tool is kept.
  if (yes)
    ctx.prompter.set_mode(ConsolePrompter::Mode::Yes);
  else if (ctx.prompter.mode() == ConsolePrompter::Mode::Ask)
    ctx.prompter.set_mode(ConsolePrompter::Mode::No);
}

void print_line(const QString& text) {
  std::printf("%s\n", qUtf8Printable(text));
  std::fflush(stdout);
}

}  // namespace ism::admin
