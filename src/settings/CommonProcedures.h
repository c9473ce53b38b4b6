// The small procedures every window may call: text tokens, padding, file and directory
// helpers, temporary names, the code-page mark of a table file, and the encoding of user
// passwords. Plain functions without state; positions and rows count from 1 as the program's
// callers expect, 0 meaning "none".
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/Clock.h"
#include "platform/Prompter.h"

namespace ism {

// Default token separators: blank, point, comma, semicolon.
inline const QString kTokenSeparators = QStringLiteral(" .,;");

// Tokens are runs of characters that are not separators.
// token: the n-th token (from 1); n = 0 the last; empty when there are fewer than n.
QString token(const QString& text, const QString& separators = kTokenSeparators, int n = 0);
// attoken: the position (from 1) of the n-th token's first character; n = 0 the last; 0 absent.
int attoken(const QString& text, const QString& separators = kTokenSeparators, int n = 0);
int numtoken(const QString& text, const QString& separators = kTokenSeparators);

// 0 when equal; for different lengths the shorter length + 1; else the first differing position.
int posdiff(const QString& a, const QString& b);

// text centred in width: left padding half the free space rounded down, right padding only
// when pad_right; a longer text is cut to width.
QString CENTER(const QString& text, int width, bool pad_right = false);

// text without the characters that are not in allowed.
QString charonly(const QString& allowed, const QString& text);

// The first row (from 1) whose cell in column (from 1) begins with value; 0 when none.
int ASCANCOL(const QList<QStringList>& rows, const QString& value, int column);
// The same over rows of any type, the cell given by a projection (row -> QString).
template <class Row, class Cell>
int ASCANCOL(const QList<Row>& rows, const QString& value, Cell cell) {
  for (qsizetype i = 0; i < rows.size(); ++i)
    if (QString(cell(rows[i])).startsWith(value)) return static_cast<int>(i + 1);
  return 0;
}

QString ltoc(bool value);  // "T" or "F"

// (to - from) in days rounded to decimals; 0 when either is not a valid date-time.
double MINUS_D(const QDateTime& from, const QDateTime& to, int decimals = 3);
// to - from; 0 when either is empty (a null date, or the number 0).
qint64 MINUS_DD(const QDate& from, const QDate& to);
double MINUS_DD(double from, double to);

// Seven digits: hundredths of a second since midnight, zero-padded. Callers prefix a letter
// that tells the use of the temporary file.
QString NAME_TMP(const Clock& clock);

// The whole file converted from code page 866; empty when it is missing or unreadable.
QString memoread(const QString& path);
// Creates or overwrites path with bytes; the number of bytes written, 0 on failure.
qint64 memowrit(const QString& path, const QByteArray& bytes);
// The same for a text, written in the program's code page 1251 (as the other side reads it).
qint64 memowrit(const QString& path, const QString& text);

// Makes the directory (with missing parents; an existing one is fine), proves it writable by
// writing and erasing "test.txt", and returns whether that worked.
bool DIRMAKE(const QString& path);
// Removes the "test.txt" that a DIRMAKE killed between writing and erasing it left in `dir`
// (only when it holds exactly what DIRMAKE writes).
void remove_dirmake_leftover(const QString& dir);
// Removes an empty directory; false when that fails.
bool dirremove(const QString& path);

// Deletes the files (never directories) matching mask, a directory followed by a file-name
// pattern with * and ? matched without regard to case. When ask and something matches, asks
// the count (4 wide) + " Files Will Be Deleted ... Are You Sure?" first; false on No.
bool filedelete(const QString& mask, Prompter& prompter, bool ask = true);

// Writes mark into byte 29 of the table file's header. A header that is not a plain table's
// (first byte 139 or 203, or byte 30 or 31 not zero, or too short) is left alone and
// path + ": NON DBF <<CPZERO>>" is shown as a status; false then, and when the file cannot be
// written.
bool CPZERO(const QString& path, int mark, Prompter& prompter);

// The first (get_notfirst) or, unless from_start, last (get_not) lines of a text file in code
// page 866: at most 4000 bytes are read, lines longer than width are wrapped.
QStringList get_not(const QString& path, int lines, int width, bool from_start = false);
QStringList get_notfirst(const QString& path, int lines, int width);

// The stored form of a user's password: the text padded (or cut) to 10 characters goes through
// Argon2id under a fixed salt derived from key (the installation's SPR_uskey; empty = its
// default value), and the digest becomes two numbers, each printed right-aligned in 14
// characters. The first number always has 14 digits (10^13 <= n < 10^14), so that subtracting
// the rights level times a multiplier up to 10^12 keeps it positive. The same text and key
// always give the same result; the text cannot be recovered from it. Empty on failure.
QString uspass(const QString& password, const QByteArray& key = {});

}  // namespace ism
