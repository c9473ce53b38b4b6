/*
 * Reads the number out of a key and forms the next key from the largest number.
 */
#include "documents/OperativeKeys.h"

namespace ism {

qint64 operative_key_value(QStringView key) {
  qsizetype i = 0;
  while (i < key.size() && key[i] == u' ') ++i;
  bool negative = false;
  if (i < key.size() && (key[i] == u'-' || key[i] == u'+')) negative = key[i++] == u'-';
  qint64 value = 0;
  for (; i < key.size() && key[i] >= u'0' && key[i] <= u'9'; ++i) {
    // Stops before overflow: 2^58 * 10 + 9 still fits into 63 bits.
    if (value > (qint64{1} << 58)) break;  // keys are at most ten characters wide
    value = value * 10 + (key[i].unicode() - u'0');
  }
  return negative ? -value : value;
}

QString operative_key_after(qint64 largest) { return QString::number(largest + 1) + u'_'; }

}  // namespace ism
