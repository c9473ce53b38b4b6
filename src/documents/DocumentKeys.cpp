/*
 * Converts between the stored text forms of keys, section codes and table names and their numeric
 * values. Padding matters throughout, because keys and codes are fixed-width text and sort as
 * such.
 */
#include "documents/DocumentKeys.h"

namespace ism {

// Reads an optional sign and then digits up to the first other character: "17_" gives 17, "-3_"
// gives -3 and "_" gives 0.
qint64 key_value(QStringView key) {
  const QStringView t = key.trimmed();
  qint64 value = 0;
  qsizetype i = 0;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) ++i;
  const bool negative = i > 0 && t[0] == u'-';
  for (; i < t.size() && t[i].isDigit(); ++i) {
    // Keys are at most ten characters; a longer run of digits cannot be a key of ours, and
    // saturating keeps the arithmetic defined.
    if (value > (qint64(1) << 55)) break;
    value = value * 10 + t[i].digitValue();
  }
  return negative ? -value : value;
}

// A negative largest value starts the numbering at "1_", the same key that 0 gives.
QString key_after(qint64 largest) { return QString::number(largest < 0 ? 1 : largest + 1) + u'_'; }

// The last argument also truncates, so a longer key is cut to ten characters.
QString pad_key(QStringView key) {
  return key.trimmed().toString().leftJustified(kKeyWidth, u' ', true);
}

QString section_code(int section) {
  return QString::number(section).rightJustified(kSectionCodeWidth, u' ', true);
}

int section_number(QStringView code) {
  bool ok = false;
  const int n = code.trimmed().toInt(&ok);
  return ok ? n : 0;
}

QString full_key(QStringView code, QStringView key) {
  return code.toString().rightJustified(kSectionCodeWidth, u' ', true) + pad_key(key);
}

QString page_table(int section) {
  return section <= 1 ? QStringLiteral("DOCUM")
                      : QStringLiteral("DOCUM") + QString::number(section);
}

QString template_table(int section) { return template_table_of(page_table(section)); }

QString template_table_of(const QString& page) {
  QString t = page.trimmed().toUpper();
  t.replace(QStringLiteral("DOCUM"), QStringLiteral("TEMPLAT"));
  return t;
}

// A blank sorts before a digit, so "9_" padded to nine blanks and 9 comes before "10_" with eight
// blanks and 10.
QString parent_order_key(QStringView parent_key) {
  return QString::number(key_value(parent_key)).rightJustified(kKeyWidth, u' ');
}

}  // namespace ism
