// The logic of the mail centre `mail`: the incoming, sent and archive lists read from the
// packages' descriptions, the filter, moving packages into the mail archive and back (with the
// "I"/"O" prefix), deleting, copying to a directory and the file locations. Moves work across
// file systems (a mail directory on another disk or share): a rename that cannot cross is done
// as a copy into the target, then the source is removed. Lists are ordered by the parsed
// creation date and time, newest first.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

#include "exchange/ExchangeSite.h"
#include "reports/PrintBuffer.h"
#include "reports/ReportProperties.h"

namespace ism {

enum class MailList { Incoming, Sent, Archive };

// "Входящие", "Отправленные", "Архив Почты СУБ".
QString mail_list_caption(MailList list);
// "[ Журнал Входящих Сообщений ]", ...
QString mail_journal_title(MailList list);
// "ПОЛУЧЕНО", "ОТПРАВЛЕНО", "ПОЛУЧ /ОТПР".
QString mail_date_heading(MailList list);
// dir_mail_in, dir_export, dir_mail_archives + "\" + year.
QString mail_list_dir(const Globals& g, MailList list, int archive_year);

struct MailRow {
  QString file;  // column 1: the file name
  QString path;
  QDateTime created;
  QString date;           // column 2
  QString from;           // column 3
  QString to;             // column 4
  QString content;        // column 5
  QString comment;        // column 6
  qint64 size = 0;        // column 7: the archive size S
  bool imported = false;  // column 8 "OK"
  // "imported", "new", or "damaged" when the trailer's sizes do not add up to the file.
  QString state;
};

// The rows of a list directory with a valid description, newest first; filter: only rows
// whose column 3 in capitals contains the trimmed filter in capitals.
std::vector<MailRow> mail_rows(const QString& dir, MailList list, const QString& filter = {});

// "Переместить в архив " + date + "?" or "Восстановить из архива " + date + "?", then the move.
// ok with path = the file's new path.
ExchangeResult mail_move(const Globals& g, Prompter& prompter, const MailRow& row, MailList list);
// "Удалить " + date + "?", then every file of the package (a volume set together).
ExchangeResult mail_delete(Prompter& prompter, const MailRow& row);
// Copies every file of the package into dir and shows "Архив " + date + " Скопирован в " + dir.
ExchangeResult mail_copy(Prompter& prompter, const MailRow& row, const QString& dir);
// "Файл Сообщения date:" + line break + the path(s).
QString mail_locations(const Globals& g, const MailRow& row);

// The journal "JOURNAL" of the rows in list order: text1 date, text2 sender, text3 addressee,
// text4 content, text comment; the properties carry the title as "print_txt".
PrintBuffer mail_journal(const std::vector<MailRow>& rows);
ReportProperties mail_journal_properties(const Globals& g, MailList list, const QDateTime& now);

// Moves a file, across file systems too; false when it could not or when the target exists
// already (the source then stays).
bool move_file(const QString& from, const QString& to);

}  // namespace ism
