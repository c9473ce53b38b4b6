#include "cmd_mail_file.h"

#include <QDir>
#include <QFileInfo>

#include "cmd_exchange_site.h"
#include "exchange/MailCentre.h"

namespace ism::admin {

int mail_file_command(Context& ctx, const Globals& g, const QString& file, const char* command) {
  const QFileInfo fi(file);
  if (!fi.isFile())
    return fail(QStringLiteral("File ") + file + QStringLiteral(" Does Not Exist..."));
  const QString dir = QDir(fi.absolutePath()).canonicalPath();
  const auto same = [&](const QString& d) { return QDir(d).canonicalPath() == dir; };
  MailList list = MailList::Archive;
  if (same(g.dir_mail_in))
    list = MailList::Incoming;
  else if (same(g.dir_export))
    list = MailList::Sent;
  else if (QDir(QFileInfo(dir).path()).canonicalPath() != QDir(g.dir_mail_archives).canonicalPath())
    return fail(QStringLiteral("%1: %2 lies in none of the mail centre's lists")
                    .arg(QLatin1String(command), file));
  const QString verb = QLatin1String(command);
  if (verb == QLatin1String("mail-archive") && list == MailList::Archive)
    return fail(QStringLiteral("mail-archive: %1 is in the archive already").arg(file));
  if (verb == QLatin1String("mail-unarchive") && list != MailList::Archive)
    return fail(QStringLiteral("mail-unarchive: %1 is not in the archive").arg(file));
  MailRow row;
  bool found = false;
  for (const MailRow& r : mail_rows(dir, list))
    if (r.file == fi.fileName()) {
      row = r;
      found = true;
    }
  if (!found) return fail(QStringLiteral("%1: %2 has no package description").arg(verb, file));
  const ExchangeResult r = verb == QLatin1String("mail-delete")
                               ? mail_delete(ctx.prompter, row)
                               : mail_move(g, ctx.prompter, row, list);
  if (!r.ok) return fail(r.message.isEmpty() ? verb + QStringLiteral(": nothing done") : r.message);
  if (!r.path.isEmpty()) print_line(QDir::toNativeSeparators(r.path));
  return 0;
}

}  // namespace ism::admin
