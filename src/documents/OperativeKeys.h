// Keys of an operative file: a decimal number followed by "_", "0_" as a parent meaning the top
// level. The numeric value is what the parent order and the next free key go by.
#pragma once

#include <QString>
#include <QStringView>

namespace ism {

// VAL() of a key: the number at its start after leading blanks; 0 when there is none.
qint64 operative_key_value(QStringView key);
// The key after a largest numeric value: 9 gives "10_".
QString operative_key_after(qint64 largest);

}  // namespace ism
