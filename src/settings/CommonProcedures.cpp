// The text procedures of CommonProcedures.h.
#include "settings/CommonProcedures.h"

#include <cmath>
#include <utility>

namespace ism {

namespace {

// (start, length) of every token, start counted from 0.
QList<std::pair<qsizetype, qsizetype>> tokens_of(const QString& text, const QString& separators) {
  // With the default separators " a, bc." gives {1, 1} and {4, 2}.
  QList<std::pair<qsizetype, qsizetype>> out;
  qsizetype i = 0;
  while (i < text.size()) {
    while (i < text.size() && separators.contains(text[i])) ++i;
    const qsizetype start = i;
    while (i < text.size() && !separators.contains(text[i])) ++i;
    // Trailing separators bring start to the end of the text with length 0; without this test they
    // would add an empty token.
    if (i > start) out.push_back({start, i - start});
  }
  return out;
}

}  // namespace

QString token(const QString& text, const QString& separators, int n) {
  const auto t = tokens_of(text, separators);
  if (t.isEmpty() || n < 0 || n > t.size()) return {};
  // n = 0 has to be singled out before indexing, since n - 1 would be -1.
  const auto& [start, len] = n == 0 ? t.back() : t[n - 1];
  return text.mid(start, len);
}

int attoken(const QString& text, const QString& separators, int n) {
  const auto t = tokens_of(text, separators);
  if (t.isEmpty() || n < 0 || n > t.size()) return 0;
  return static_cast<int>((n == 0 ? t.back() : t[n - 1]).first + 1);
}

int numtoken(const QString& text, const QString& separators) {
  return static_cast<int>(tokens_of(text, separators).size());
}

int posdiff(const QString& a, const QString& b) {
  if (a == b) return 0;
  // Different lengths are decided without comparing characters: "abc" against "xbcd" gives 4,
  // although the first characters already differ.
  if (a.size() != b.size()) return static_cast<int>(std::min(a.size(), b.size()) + 1);
  for (qsizetype i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return static_cast<int>(i + 1);
  return 0;
}

QString CENTER(const QString& text, int width, bool pad_right) {
  if (width <= 0) return {};
  if (text.size() >= width) return text.left(width);
  const qsizetype free = width - text.size();
  // An odd remainder goes to the right: "ab" in width 7 leaves 5 free, 2 on the left and 3 on the
  // right when padded.
  const qsizetype left = free / 2;
  QString out = QString(left, QLatin1Char(' ')) + text;
  if (pad_right) out += QString(free - left, QLatin1Char(' '));
  return out;
}

QString charonly(const QString& allowed, const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text)
    if (allowed.contains(c)) out += c;
  return out;
}

int ASCANCOL(const QList<QStringList>& rows, const QString& value, int column) {
  if (column < 1) return 0;
  // A row too short to have the column counts as an empty cell, so it is passed over for any
  // non-empty value instead of being indexed out of range.
  return ASCANCOL(rows, value, [column](const QStringList& row) {
    return column <= row.size() ? row[column - 1] : QString();
  });
}

QString ltoc(bool value) { return value ? QStringLiteral("T") : QStringLiteral("F"); }

double MINUS_D(const QDateTime& from, const QDateTime& to, int decimals) {
  if (!from.isValid() || !to.isValid()) return 0.0;
  const double days = static_cast<double>(from.msecsTo(to)) / 86'400'000.0;
  // Decimals outside 0 to 12 are clamped. One hour is 0.041666... days; with 3 decimals it is
  // scaled to 41.67, rounded to 42 and returned as 0.042. The result is negative when to is
  // earlier than from.
  const double scale = std::pow(10.0, std::clamp(decimals, 0, 12));
  return std::round(days * scale) / scale;
}

qint64 MINUS_DD(const QDate& from, const QDate& to) {
  if (!from.isValid() || !to.isValid()) return 0;
  return from.daysTo(to);
}

double MINUS_DD(double from, double to) {
  if (from == 0.0 || to == 0.0) return 0.0;
  return to - from;
}

QString NAME_TMP(const Clock& clock) {
  const QTime t = clock.now().time();
  // At 01:00:00.250 this is 3600250 / 10 = 360025, giving "0360025". The day's largest value,
  // 8639999, still fits seven digits, and the name repeats at the same time on another day.
  const qint64 hundredths = t.msecsSinceStartOfDay() / 10;
  return QStringLiteral("%1").arg(hundredths, 7, 10, QLatin1Char('0'));
}

}  // namespace ism
