/*
 * Turns a directory of packages into rows for the mail window and carries out the user's actions
 * on a row. mail_rows reads each package's description and trailer; the move, delete, copy and
 * location functions then work from the row's path and let volume_set_files name the files that
 * belong together. No list is kept here, so after an action the caller has to read the directory
 * again to see the change. Actions on a package that has vanished end as cancelled, without a
 * question or message.
 */
#include "exchange/MailCentre.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "exchange/Package.h"
#include "exchange/PackageNames.h"

namespace ism {

QString mail_list_caption(MailList list) {
  switch (list) {
    case MailList::Incoming:
      return QStringLiteral("Входящие");
    case MailList::Sent:
      return QStringLiteral("Отправленные");
    case MailList::Archive:
      return QStringLiteral("Архив Почты СУБ");
  }
  return {};
}

QString mail_journal_title(MailList list) {
  switch (list) {
    case MailList::Incoming:
      return QStringLiteral("[ Журнал Входящих Сообщений ]");
    case MailList::Sent:
      return QStringLiteral("[ Журнал Отправленных Сообщений ]");
    case MailList::Archive:
      return QStringLiteral("[ Журнал Архива Почты СУБ ]");
  }
  return {};
}

QString mail_date_heading(MailList list) {
  switch (list) {
    case MailList::Incoming:
      return QStringLiteral("ПОЛУЧЕНО");
    case MailList::Sent:
      return QStringLiteral("ОТПРАВЛЕНО");
    case MailList::Archive:
      return QStringLiteral("ПОЛУЧ /ОТПР");
  }
  return {};
}

// The year matters only for the archive, which keeps one subdirectory per year; the other lists
// ignore it.
QString mail_list_dir(const Globals& g, MailList list, int archive_year) {
  switch (list) {
    case MailList::Incoming:
      return g.dir_mail_in;
    case MailList::Sent:
      return g.dir_export;
    case MailList::Archive:
      return QDir(g.dir_mail_archives).filePath(QString::number(archive_year));
  }
  return {};
}

std::vector<MailRow> mail_rows(const QString& dir, MailList list, const QString& filter) {
  std::vector<MailRow> rows;
  const QString wanted = filter.trimmed().toUpper();
  for (const QFileInfo& fi : QDir(dir).entryInfoList(QDir::Files)) {
    if (!fi.fileName().endsWith(QLatin1String(".ism"), Qt::CaseInsensitive)) continue;
    // A file whose description cannot be read gets no row at all. The state "damaged" is only for
    // packages whose description is readable but whose sizes disagree.
    const auto info = read_package_description(fi.filePath());
    if (!info) continue;
    const PackageDescription& d = info->description;
    const QByteArray& raw = info->description_bytes;
    MailRow r;
    r.file = fi.fileName();
    r.path = fi.filePath();
    r.date = d.date_time;
    r.created = QDateTime::fromString(d.date_time, QStringLiteral("dd.MM.yyyy hh:mm"));
    // The sender's side is cut from the raw description bytes at a fixed place, offset 20 and six
    // bytes long, and its padding blanks are dropped before the comparison.
    const QString side = QString::fromLatin1(raw.mid(20, 6)).remove(u' ');
    r.from =
        side == kSideOffice ? QStringLiteral("Head Office ") + d.vessel : side + u' ' + d.vessel;
    r.to = d.addressee;
    // Archived names begin with the letter mail_move put there, and that letter tells received
    // from sent. The other lists need no prefix.
    const QString prefix = list != MailList::Archive        ? QString()
                           : fi.fileName().startsWith(u'I') ? QStringLiteral("<IN> ")
                                                            : QStringLiteral("<OUT> ");
    // For outgoing mail only the first seven characters of the content are used. If they hold 12
    // padded with blanks, an archived incoming package shows " <IN> 12 докум.".
    if (d.kind == PackageKind::OutgoingMail)
      r.content = u' ' + prefix + d.content.left(7).trimmed() + QStringLiteral(" докум.");
    else
      r.content = prefix + d.content.trimmed();
    if (d.registers) r.content += QStringLiteral("+Несоотв.");
    r.comment = d.comment;
    r.size = info->trailer.archive_size;
    r.imported = info->imported;
    // The archive, the description and the trailer must fill the file exactly. With an archive of
    // 1000 bytes and a description of 200, the file must be 1200 plus kTrailerSize; a truncated
    // file fails this.
    const bool sizes_agree =
        info->trailer.archive_size > 0 &&
        info->trailer.archive_size + info->trailer.description_size + kTrailerSize ==
            info->file_size;
    // Damage takes precedence: a package already marked as imported still shows "damaged" when its
    // sizes disagree.
    r.state = !sizes_agree ? QStringLiteral("damaged")
              : r.imported ? QStringLiteral("imported")
                           : QStringLiteral("new");
    // The filter looks at the finished sender text, so "head" also finds the rows that begin with
    // "Head Office".
    if (!wanted.isEmpty() && !r.from.toUpper().contains(wanted)) continue;
    rows.push_back(std::move(r));
  }
  // Times are exact only to the minute. The stable sort keeps packages of the same minute in
  // directory order.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const MailRow& a, const MailRow& b) { return a.created > b.created; });
  return rows;
}

namespace {

// Copies in chunks, showing progress; the target appears under its name only when whole.
bool copy_file(const QString& from, const QString& to, Prompter* prompter) {
  QFile in(from);
  const QString temp = to + QStringLiteral(".part-copy");
  QFile out(temp);
  if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return false;
  // At least 1, so the percentage never divides by zero.
  const qint64 total = std::max<qint64>(1, in.size());
  qint64 done = 0;
  int shown = -1;
  while (!in.atEnd()) {
    const QByteArray chunk = in.read(4 << 20);
    // An empty read before the end of the file is a read error, and a short write usually means a
    // full disk. Either way the partial file is removed.
    if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
      out.remove();
      return false;
    }
    done += chunk.size();
    const int percent = int(done * 100 / total);
    // Progress is reported at most once per five points. With 200 MiB each 4 MiB chunk adds 2
    // percent, so the reports come at 4, 10 and 16. A false answer from the prompter cancels the
    // copy.
    if (prompter && percent >= shown + 5) {
      shown = percent;
      if (!prompter->progress(double(done) / double(total), QFileInfo(from).fileName())) {
        out.remove();
        return false;
      }
    }
  }
  // Flushing first brings late write errors to light; the sizes are then compared before the copy
  // may take its final name.
  if (!out.flush() || out.size() != in.size()) {
    out.remove();
    return false;
  }
  out.close();
  // Whether rename replaces an existing file depends on the platform, so the old target is removed
  // first.
  if (QFile::exists(to)) QFile::remove(to);
  if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(to).constData()) != 0) {
    QFile::remove(temp);
    return false;
  }
  return true;
}

}  // namespace

bool move_file(const QString& from, const QString& to) {
  // A package of the same name in the target stays: nothing is overwritten by a move.
  if (QFileInfo::exists(to)) return false;
  if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
    return true;
  // errno must be read directly after the failed rename, before another call can change it. Errors
  // other than a crossing of file systems are final and no copy is tried.
  if (errno != EXDEV) return false;
  // Another file system: copy under a temporary name, put it in place, then drop the source.
  if (!copy_file(from, to, nullptr)) return false;
  // If the source cannot be removed, the new copy is withdrawn, so the package does not end up in
  // both places.
  if (!QFile::remove(from)) {
    QFile::remove(to);
    return false;
  }
  return true;
}

ExchangeResult mail_move(const Globals& g, Prompter& prompter, const MailRow& row, MailList list) {
  if (!QFileInfo::exists(row.path)) return ExchangeResult::cancelled();
  // One function serves both directions: the incoming and sent lists move into the archive, the
  // archive list moves back out.
  const bool into = list != MailList::Archive;
  const QString ask =
      (into ? QStringLiteral("Переместить в архив ") : QStringLiteral("Восстановить из архива ")) +
      row.date + u'?';
  if (prompter.question(ask, Buttons::YesNo, Button::Yes) != Button::Yes)
    return ExchangeResult::cancelled();
  QString target;
  if (into) {
    // When the date could not be parsed, the year is cut from its text: "05.03.2024 10:15" gives
    // 2024.
    const QString year =
        row.created.isValid() ? QString::number(row.created.date().year()) : row.date.mid(6, 4);
    target = QDir(g.dir_mail_archives).filePath(year);
  } else {
    // The letter added on archiving leads the package back to the list it came from.
    target = row.file.startsWith(u'I') ? g.dir_mail_in : g.dir_export;
  }
  if (!QDir().mkpath(target))
    return ExchangeResult::refused(QStringLiteral("%1 cannot be made.").arg(target));
  QString moved;
  for (const QString& f : volume_set_files(row.path)) {
    const QString name = QFileInfo(f).fileName();
    // A received a.ism is archived as Ia.ism and a sent one as Oa.ism; restoring drops that first
    // letter.
    const QString new_name =
        into ? (list == MailList::Incoming ? QStringLiteral("I") : QStringLiteral("O")) + name
             : name.mid(1);
    const QString to = QDir(target).filePath(new_name);
    if (!move_file(f, to))
      return ExchangeResult::refused(
          QStringLiteral("%1 cannot be moved to %2.").arg(QDir::toNativeSeparators(f), target));
    // In a volume set the result is the new path of the file the row stands for, not of the last
    // one moved.
    if (f == row.path) moved = to;
  }
  ExchangeResult r;
  r.ok = true;
  r.path = moved;
  return r;
}

ExchangeResult mail_delete(Prompter& prompter, const MailRow& row) {
  if (!QFileInfo::exists(row.path)) return ExchangeResult::cancelled();
  if (prompter.question(QStringLiteral("Удалить ") + row.date + u'?', Buttons::YesNo,
                        Button::Yes) != Button::Yes)
    return ExchangeResult::cancelled();
  for (const QString& f : volume_set_files(row.path))
    if (!QFile::remove(f))
      return ExchangeResult::refused(QStringLiteral("%1 cannot be deleted.").arg(f));
  ExchangeResult r;
  r.ok = true;
  return r;
}

ExchangeResult mail_copy(Prompter& prompter, const MailRow& row, const QString& dir) {
  if (!QFileInfo::exists(row.path) || dir.isEmpty()) return ExchangeResult::cancelled();
  for (const QString& f : volume_set_files(row.path)) {
    const QString to = QDir(dir).filePath(QFileInfo(f).fileName());
    // Unlike a move, a copy replaces a file of the same name in the target directory. Progress
    // starts afresh for each file of the set.
    if (!copy_file(f, to, &prompter))
      return ExchangeResult::refused(QStringLiteral("%1 cannot be copied to %2.").arg(f, dir));
  }
  prompter.message(QStringLiteral("Архив ") + row.date + QStringLiteral(" Скопирован в ") + dir,
                   Icon::Information);
  ExchangeResult r;
  r.ok = true;
  return r;
}

PrintBuffer mail_journal(const std::vector<MailRow>& rows) {
  PrintBuffer buffer;
  for (const MailRow& r : rows) {
    buffer.new_pnam(QStringLiteral("LEVEL1"));
    // new_pnam adds the journal line, and nm gives the number by which the replacements below
    // address it.
    const int nm = buffer.nm();
    buffer.replace(nm, QStringLiteral("text1"), r.date);
    buffer.replace(nm, QStringLiteral("text2"), r.from);
    buffer.replace(nm, QStringLiteral("text3"), r.to);
    // Trimmed because mail_rows starts the content of outgoing mail with a blank.
    buffer.replace(nm, QStringLiteral("text4"), r.content.trimmed());
    buffer.replace(nm, QStringLiteral("text"), r.comment);
  }
  return buffer;
}

ReportProperties mail_journal_properties(const Globals& g, MailList list, const QDateTime& now) {
  ReportProperties p;
  p.company = g.SPR_comp.trimmed();
  p.printed_at = now;
  p.extra.insert(QStringLiteral("print_txt"), mail_journal_title(list));
  return p;
}

QString mail_locations(const Globals& g, const MailRow& row) {
  const QStringList files = volume_set_files(row.path);
  QString text = (files.size() > 1 ? QStringLiteral("Файлы") : QStringLiteral("Файл")) +
                 QStringLiteral(" Сообщения ") + row.date + u':' + g.strend;
  // A single file is shown by the row's own path, so the text is complete even if the set comes
  // back empty.
  if (files.size() > 1) {
    for (const QString& f : files) text += QDir::toNativeSeparators(f) + g.strend;
  } else {
    text += QDir::toNativeSeparators(row.path);
  }
  return text;
}

}  // namespace ism
