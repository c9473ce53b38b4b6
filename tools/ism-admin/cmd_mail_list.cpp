// ism-admin mail-list [--list incoming|sent|archive] [--year YYYY] [--filter TEXT] [--json]:
// the mail centre's list, newest first.
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "cmd_exchange_site.h"
#include "exchange/MailCentre.h"
#include "reports/ReportWriter.h"

namespace ism::admin {
namespace {

// Reads one mail list into rows and hands them to one of three outputs: a PDF journal, a JSON
// array or a text table. The list name and year pick the folder, and the sender filter is applied
// while the rows are read, so it affects all three outputs alike. The PDF is tried first and
// returns at once, so --json has no effect beside --pdf.
struct MailListCmd final : Command {
  QString list = QStringLiteral("incoming"), filter, pdf;
  // Zero means no year was given; run then takes the year from the session's clock.
  int year = 0;
  bool json = false;
  void setup(CLI::App& cmd) override {
    add_option(cmd, "--list", list, "incoming (default), sent or archive");
    cmd.add_option("--year", year, "the archive's year (default this year)");
    add_option(cmd, "--filter", filter, "only senders containing TEXT");
    cmd.add_flag("--json", json, "as JSON");
    add_option(cmd, "--pdf", pdf, "write the journal \"JOURNAL\" of the list as PDF")
        ->type_name("FILE");
  }
  int run(Context& ctx) override {
    auto s = open_data_session(ctx);
    if (!s) return 1;
    // The words are compared exactly, so "Sent" is refused just like an unknown word.
    MailList which = MailList::Incoming;
    if (list == QLatin1String("sent"))
      which = MailList::Sent;
    else if (list == QLatin1String("archive"))
      which = MailList::Archive;
    else if (list != QLatin1String("incoming"))
      return fail(QStringLiteral("mail-list: --list is incoming, sent or archive"));
    // A negative year is treated like a missing one. The year goes to mail_list_dir whichever list
    // is asked for, though the option describes it as the archive's.
    const int y = year > 0 ? year : s->clock.now().date().year();
    const auto rows = mail_rows(mail_list_dir(s->g, which, y), which, filter);
    if (!pdf.isEmpty()) {
      // The title, the rows and the properties are prepared separately; the properties also take
      // the current time from the session's clock.
      const ReportWriter writer;
      const auto st = writer.write_pdf(QStringLiteral("JOURNAL"), mail_journal(rows),
                                       mail_journal_properties(s->g, which, s->clock.now()), pdf);
      if (!st.ok()) return fail(QString::fromStdString(st.error().message));
      return 0;
    }
    if (json) {
      QJsonArray a;
      for (const MailRow& r : rows)
        a.append(QJsonObject{{QStringLiteral("file"), r.file},
                             {QStringLiteral("path"), QDir::toNativeSeparators(r.path)},
                             {QStringLiteral("date"), r.date},
                             {QStringLiteral("from"), r.from},
                             {QStringLiteral("to"), r.to},
                             {QStringLiteral("content"), r.content},
                             {QStringLiteral("comment"), r.comment},
                             {QStringLiteral("archive_size"), r.size},
                             {QStringLiteral("imported"), r.imported},
                             {QStringLiteral("state"), r.state}});
      const QByteArray out = QJsonDocument(a).toJson(QJsonDocument::Indented);
      std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
      return 0;
    }
    // The title is printed even when there are no rows. The widths below are minimums, so a long
    // sender or addressee pushes the later columns right and is not cut. Two spaces stand in for
    // "OK" to keep the file name in its column.
    std::printf("%s\n", qUtf8Printable(mail_journal_title(which)));
    for (const MailRow& r : rows)
      std::printf("%s  %-16s  %-30s  %-20s  %s  %s\n", qUtf8Printable(r.date),
                  qUtf8Printable(r.from), qUtf8Printable(r.to), qUtf8Printable(r.content),
                  r.imported ? "OK" : "  ", qUtf8Printable(r.file));
    return 0;
  }
};

}  // namespace

ISM_ADMIN_COMMAND(MailListCmd, "mail-list", "the mail centre's incoming, sent or archive list");

}  // namespace ism::admin
