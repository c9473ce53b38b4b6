/*
 * Walks the arguments once from left to right and fills an ApplicationOptions. A missing value or
 * a surplus bare word stops the walk: error is set and the options read so far are returned with
 * it.
 */
#include "app/ApplicationOptions.h"

#include <QFileInfo>

namespace ism {

bool is_ship_program(const QString& program_path) {
  // baseName ends at the first dot, so RUD_IZED.EXE gives RUD_IZED and matches.
  return QFileInfo(program_path)
             .baseName()
             .compare(QLatin1String("rud_ized"), Qt::CaseInsensitive) == 0;
}

QString non_interactive_password() { return qEnvironmentVariable("ISM_PASSWORD"); }

ApplicationOptions parse_application_options(const QStringList& args, const QString& program_path) {
  ApplicationOptions o;
  o.is_ship = is_ship_program(program_path);
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    const bool has_value = i + 1 < args.size();
    // Each call moves i on to the value, so it may run once per option and only when has_value
    // holds.
    const auto value = [&]() -> QString { return args[++i]; };
    if (a == QLatin1String("--ship")) {
      o.is_ship = true;
    } else if (a == QLatin1String("--yes")) {
      o.yes = true;
    } else if (a == QLatin1String("--installation") || a == QLatin1String("--user") ||
               a == QLatin1String("--screenshot") || a == QLatin1String("--open")) {
      if (!has_value) {
        o.error = QStringLiteral("%1 needs a value").arg(a);
        return o;
      }
      const QString v = value();
      if (a == QLatin1String("--installation")) {
        o.installation = v;
      } else if (a == QLatin1String("--user")) {
        o.user_argument = v;
        o.user_given = true;
      } else if (a == QLatin1String("--screenshot")) {
        o.screenshot = v;
      } else {
        // Splits at the first colon only: a:b:c gives name a and argument b:c.
        const qsizetype colon = v.indexOf(QLatin1Char(':'));
        o.open.append(colon < 0 ? OpenRequest{v, {}}
                                : OpenRequest{v.left(colon), v.mid(colon + 1)});
      }
    } else if (a.startsWith(QLatin1String("--")) && a.size() > 2) {
      const QString key = a.mid(2);
      // A following word that begins with two dashes is the next option, so --base --yes stores
      // base with no value and still sets yes.
      if (has_value && !args[i + 1].startsWith(QLatin1String("--")))
        o.extra.insert(key, value());
      else
        o.extra.insert(key, QString());
    } else if (!o.user_given) {
      o.user_argument = a;
      o.user_given = true;
    } else {
      o.error = QStringLiteral("unexpected argument %1").arg(a);
      return o;
    }
  }
  return o;
}

}  // namespace ism
