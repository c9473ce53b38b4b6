// The mail centre's file commands, as the window does them to the package's row in the list it
// lies in:
//   ism-admin mail-archive FILE [--yes]    move a package into the mail archive
//   ism-admin mail-unarchive FILE [--yes]  move a package back from the mail archive
//   ism-admin mail-delete FILE [--yes]     delete a package (every file of a volume set)
#include <QDir>
#include <QFileInfo>

#include "Command.h"
#include "cmd_data_env.h"
#include "cmd_exchange_site.h"
#include "exchange/MailCentre.h"

namespace ism::admin {
namespace {

// Turns a file path and a command name into an action on one mail list row. The folder the file
// lies in decides the list, the command name is checked against that list, and the row found there
// goes to mail_delete or mail_move. The three small commands at the end differ only in the name
// they hand to MailFile, which opens the session and calls this function.
int mail_file_command(Context& ctx, DataSession& s, const QString& file, const char* command) {
  Globals& g = s.g;
  const QFileInfo fi(file);
  if (!fi.isFile())
    return fail(QStringLiteral("File ") + file + QStringLiteral(" Does Not Exist..."));
  // Canonical paths resolve links and "..", so two spellings of one folder compare equal. A
  // configured folder that does not exist yields an empty path, which cannot match the folder of
  // an existing file.
  const QString dir = QDir(fi.absolutePath()).canonicalPath();
  const auto same = [&](const QString& d) { return QDir(d).canonicalPath() == dir; };
  // Archive stays the choice only if the last test below passes: the file's folder must sit
  // directly inside the archive folder, so ARCHIVES/2020/a.x is accepted and ARCHIVES/a.x is not.
  MailList list = MailList::Archive;
  if (same(g.dir_mail_in))
    list = MailList::Incoming;
  else if (same(g.dir_export))
    list = MailList::Sent;
  else if (QDir(QFileInfo(dir).path()).canonicalPath() != QDir(g.dir_mail_archives).canonicalPath())
    return fail(QStringLiteral("%1: %2 lies in none of the mail centre's lists")
                    .arg(QLatin1String(command), file));
  const QString verb = QLatin1String(command);
  // mail_move is given the list but not the command name, so these two checks are what stop a
  // command from being run on a package in the wrong place. Deleting is allowed in all three
  // lists.
  if (verb == QLatin1String("mail-archive") && list == MailList::Archive)
    return fail(QStringLiteral("mail-archive: %1 is in the archive already").arg(file));
  if (verb == QLatin1String("mail-unarchive") && list != MailList::Archive)
    return fail(QStringLiteral("mail-unarchive: %1 is not in the archive").arg(file));
  MailRow row;
  bool found = false;
  // The name must match exactly, including case.
  for (const MailRow& r : mail_rows(dir, list))
    if (r.file == fi.fileName()) {
      row = r;
      found = true;
    }
  if (!found) return fail(QStringLiteral("%1: %2 has no package description").arg(verb, file));
  // Whatever is not "mail-delete" ends up as a move.
  const ExchangeResult r = verb == QLatin1String("mail-delete")
                               ? mail_delete(g, ctx.prompter, s.clock, row)
                               : mail_move(g, ctx.prompter, s.clock, row, list);
  if (!r.ok) return fail(r.message.isEmpty() ? verb + QStringLiteral(": nothing done") : r.message);
  if (!r.path.isEmpty()) print_line(QDir::toNativeSeparators(r.path));
  return 0;
}

struct MailFile : Command {
  explicit MailFile(const char* verb) : verb(verb) {}
  // Only the pointer is kept, so the text must outlive the command; the string literals passed
  // below do.
  const char* verb;
  QString file;
  bool yes = false;
  void setup(CLI::App& cmd) override {
    add_option(cmd, "FILE", file, "the package")->required();
    cmd.add_flag("--yes", yes, "answer the question Yes");
  }
  int run(Context& ctx) override {
    answer_questions(ctx, yes);
    auto s = open_data_session(ctx);
    if (!s) return 1;
    return mail_file_command(ctx, *s, file, verb);
  }
};

// The name given here is the one mail_file_command compares, while the one in ISM_ADMIN_COMMAND is
// registered separately, so keep the two equal.
struct MailArchive final : MailFile {
  MailArchive() : MailFile("mail-archive") {}
};
struct MailUnarchive final : MailFile {
  MailUnarchive() : MailFile("mail-unarchive") {}
};
struct MailDelete final : MailFile {
  MailDelete() : MailFile("mail-delete") {}
};

}  // namespace

ISM_ADMIN_COMMAND(MailArchive, "mail-archive", "move a package into the mail archive");
ISM_ADMIN_COMMAND(MailUnarchive, "mail-unarchive", "move a package back from the mail archive");
ISM_ADMIN_COMMAND(MailDelete, "mail-delete", "delete a package (every file of a volume set)");

}  // namespace ism::admin
