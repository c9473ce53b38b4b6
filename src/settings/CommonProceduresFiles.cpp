// The file and directory procedures of CommonProcedures.h.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "settings/CommonProcedures.h"

namespace ism {

namespace {

constexpr qint64 kNoteBytes = 4000;

// Table file header: byte 0 the version, byte 29 the code-page mark, bytes 30..31 reserved.
constexpr int kHeaderVersion = 0;
constexpr int kHeaderCodePage = 29;
constexpr int kHeaderReserved1 = 30;
constexpr int kHeaderReserved2 = 31;
constexpr int kHeaderMinSize = 32;
// dBASE IV and dBASE IV SQL tables with memo: their byte 29 is not a code-page mark.
constexpr unsigned char kDbase4Memo = 139;
constexpr unsigned char kDbase4SqlMemo = 203;

QStringList wrap_lines(const QString& text, int width) {
  QString normal = text;
  // The pair must be replaced before the single carriage return, or each "\r\n" would become two
  // line ends.
  normal.replace(QLatin1String("\r\n"), QLatin1String("\n"))
      .replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList out;
  for (const QString& line : normal.split(QLatin1Char('\n'))) {
    // A width of 0 or less turns wrapping off. Empty lines must also take this branch, because the
    // loop below would add nothing for them.
    if (width <= 0 || line.size() <= width) {
      out.push_back(line);
      continue;
    }
    // With width 4, "abcdefghij" becomes "abcd", "efgh" and "ij".
    for (qsizetype i = 0; i < line.size(); i += width) out.push_back(line.mid(i, width));
  }
  return out;
}

}  // namespace

QString memoread(const QString& path) {
  QFile f(resolve_path(path));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return decode(f.readAll(), CodePage::Cp866);
}

qint64 memowrit(const QString& path, const QByteArray& bytes) {
  QFile f(resolve_path(path));
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
  const qint64 n = f.write(bytes);
  // Closing flushes buffered data, so a failure such as a full disk may show only now; the error
  // is therefore tested after the close.
  f.close();
  return n < 0 || f.error() != QFileDevice::NoError ? 0 : n;
}

qint64 memowrit(const QString& path, const QString& text) {
  // The count returned is that of the encoded bytes, not of the characters in text.
  return memowrit(path, encode(text, CodePage::Cp1251));
}

bool DIRMAKE(const QString& path) {
  const QString trimmed = trim_right(path);
  if (trimmed.isEmpty()) return false;
  const QString dir = resolve_path(trimmed);
  QDir().mkpath(dir);  // an existing directory is not an error
  const QString test = join_path(dir, QStringLiteral("test.txt"));
  // remove_dirmake_leftover recognises the file by exactly this text and its length of 19, so the
  // two must change together.
  memowrit(test, QByteArrayLiteral("MAKE DIRECTORY TEST"));
  if (!QFileInfo(test).isFile()) return false;
  QFile::remove(test);
  return true;
}

void remove_dirmake_leftover(const QString& dir) {
  const QString trimmed = trim_right(dir);
  if (trimmed.isEmpty()) return;
  const QString test = join_path(resolve_path(trimmed), QStringLiteral("test.txt"));
  QFile f(test);
  // The size is compared first, so a user's own test.txt of another length is not even opened, and
  // one of equal length is kept unless its content matches.
  if (f.size() == 19 && f.open(QIODevice::ReadOnly) && f.readAll() == "MAKE DIRECTORY TEST") {
    f.close();
    QFile::remove(test);
  }
}

bool dirremove(const QString& path) {
  const auto dir = find_path(trim_right(path));
  // rmdir refuses a directory that still has entries, so contents are not lost here.
  return dir && QFileInfo(*dir).isDir() && QDir().rmdir(*dir);
}

bool filedelete(const QString& mask, Prompter& prompter, bool ask) {
  const QFileInfo info(mask);
  const auto dir = find_path(info.path());
  // No directory, like no matching file below, means there is nothing to delete and counts as
  // success without a question.
  if (!dir) return true;
  const QRegularExpression pattern(
      QRegularExpression::wildcardToRegularExpression(
          info.fileName(), QRegularExpression::UnanchoredWildcardConversion),
      QRegularExpression::CaseInsensitiveOption);
  // The whole name must match: unanchored, "a*.tmp" would also hit "data.tmpx". The case option is
  // given again because pattern() returns only the expression's text.
  const QRegularExpression anchored(QRegularExpression::anchoredPattern(pattern.pattern()),
                                    QRegularExpression::CaseInsensitiveOption);
  QStringList matches;
  const QDir d(*dir);
  // The names are gathered before the question, so the files deleted are the ones that were
  // counted. Hidden and system files are included.
  for (const QString& name : d.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
    if (anchored.match(name).hasMatch()) matches.push_back(d.filePath(name));
  if (matches.isEmpty()) return true;
  if (ask) {
    const QString text = QStringLiteral("%1").arg(matches.size(), 4) +
                         QStringLiteral(" Files Will Be Deleted ... Are You Sure?");
    if (prompter.question(text, Buttons::YesNo, Button::No, Icon::Exclamation) != Button::Yes)
      return false;
  }
  for (const QString& file : matches) QFile::remove(file);
  return true;
}

bool CPZERO(const QString& path, int mark, Prompter& prompter) {
  QFile f(resolve_path(path));
  if (!f.open(QIODevice::ReadWrite)) return false;
  const QByteArray head = f.read(kHeaderMinSize);
  // The cast matters where char is signed: byte 139 would read as -117 and miss the constants
  // below.
  const auto byte = [&](int i) { return static_cast<unsigned char>(head[i]); };
  // The length test must stay first, as it keeps the later ones from reading past a short header.
  if (head.size() < kHeaderMinSize || byte(kHeaderVersion) == kDbase4Memo ||
      byte(kHeaderVersion) == kDbase4SqlMemo || byte(kHeaderReserved1) != 0 ||
      byte(kHeaderReserved2) != 0) {
    prompter.status(path + QStringLiteral(": NON DBF <<CPZERO>>"));
    return false;
  }
  // Only the low byte is kept, so 457 would be stored as 201.
  const char value = static_cast<char>(mark & 0xFF);
  // Reading the header left the position at 32, hence the seek back. The flush lets a failed write
  // reach the result.
  return f.seek(kHeaderCodePage) && f.write(&value, 1) == 1 && f.flush();
}

QStringList get_not(const QString& path, int lines, int width, bool from_start) {
  QFile f(resolve_path(path));
  if (lines <= 0 || !f.open(QIODevice::ReadOnly)) return {};
  const qint64 size = f.size();
  // A file of 10000 bytes is read from 6000 on, so the first line obtained may be the tail of a
  // longer one.
  if (!from_start && size > kNoteBytes) f.seek(size - kNoteBytes);
  const QStringList all = wrap_lines(decode(f.read(kNoteBytes), CodePage::Cp866), width);
  // Wrapped pieces count as lines, and so does the empty one after a final line end. With 10
  // pieces and lines = 3 the tail starts at index 7; the max keeps the start at 0 when there are
  // fewer.
  return from_start ? all.mid(0, lines) : all.mid(std::max<qsizetype>(0, all.size() - lines));
}

QStringList get_notfirst(const QString& path, int lines, int width) {
  return get_not(path, lines, width, true);
}

}  // namespace ism
