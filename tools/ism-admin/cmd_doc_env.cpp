/*
 * Turns the vessel, year and keys typed for a document command into the values the document code
 * takes. doc_year puts branch and year into the session's globals, has NEW_YEAR check them and
 * then prepares the year's document file; a step that fails prints its reason and ends in nullopt.
 */
#include "cmd_doc_env.h"

#include <QRegularExpression>

#include "data/Years.h"
#include "documents/OperativeSide.h"
#include "documents/OperativeStore.h"
#include "documents/OperativeVessels.h"

namespace ism::admin {

void answer_no_unless_yes(Context& ctx) {
  if (ctx.prompter.mode() != ConsolePrompter::Mode::Yes)
    ctx.prompter.set_mode(ConsolePrompter::Mode::No);
}

std::optional<DocYear> doc_year(DataSession& s, const QString& vessel, const QString& year) {
  DocYear out;
  out.year = year.trimmed();
  static const QRegularExpression four_digits(QStringLiteral("^[0-9]{4}$"));
  if (!four_digits.match(out.year).hasMatch()) {
    fail(QStringLiteral("%1 is not a year (YYYY)").arg(year));
    return std::nullopt;
  }
  if (s.g.is_ship) {
    out.vessel = s.g.SPR_city.trimmed();
    out.branch = QString::fromLatin1(kShipBranch);
  } else {
    out.vessel = vessel.trimmed();
    out.branch = vessel_branch(*s.env, out.vessel);
    if (out.branch.isEmpty()) {
      // The lookup field stores names as the reference holds them: upper case.
      out.vessel = out.vessel.toUpper();
      out.branch = vessel_branch(*s.env, out.vessel);
    }
    if (out.branch.isEmpty()) {
      fail(QStringLiteral("no vessel or department named %1").arg(vessel));
      return std::nullopt;
    }
  }
  // Both stay set after the return, so the last call decides them: doc-move resolves its target
  // first and its source second, which leaves the source current for the move.
  s.g.cur_year = out.branch;
  s.g.cur_year_fixt = out.year;
  if (!NEW_YEAR(*s.env, false, QStringLiteral("cur_year_fixt"), u'\\' + out.branch)) {
    fail(QStringLiteral("the year %1 of %2 is not available; nothing has changed")
             .arg(out.year, out.vessel));
    return std::nullopt;
  }
  // A year used for the first time starts with its folders, as the documents window gives it.
  if (!prepare_operative_file(*s.env, out.branch, out.year, out.vessel, s.g.is_ship)) {
    fail(QStringLiteral("the documents of %1 for %2 cannot be used").arg(out.vessel, out.year));
    return std::nullopt;
  }
  return out;
}

QString key_of(const QString& text) {
  QString k = text.trimmed();
  // "12" becomes "12_" and "12_" stays; empty text stays empty, which is what the commands pass on
  // when --folder is not given.
  if (!k.isEmpty() && !k.endsWith(u'_')) k += u'_';
  return k;
}

QStringList key_list(const QString& text) {
  QStringList out;
  // A run of commas and blanks counts as one separator: "3, 4_" gives "3_" and "4_". Order and
  // repeated keys are kept.
  for (const QString& part :
       text.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts))
    out << key_of(part);
  return out;
}

int status_of(const CommandResult& r) { return r.done() ? 0 : 1; }

}  // namespace ism::admin
