/*
 * Finds a free file name for a temporary table by counting up from a number taken from the clock,
 * and hands back the first table that could be created.
 */
#include "reports/PrintBufferFile.h"

#include "platform/Paths.h"
#include "settings/CommonProcedures.h"

namespace ism {

namespace {
constexpr int kNameAttempts = 100;
}

xbase::Result<PrintBuffer> print_bas(const Globals& g, const Clock& clock) {
  const QString dir = resolve_path(g.dir_tmp);
  const qint64 first = NAME_TMP(clock).toLongLong();
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    // The modulo keeps the name at seven digits: 9999999 + 1 wraps to 0000000.
    const QString name =
        QStringLiteral("%1").arg((first + attempt) % 10000000, 7, 10, QLatin1Char('0'));
    auto buffer = PrintBuffer::create_table(
        join_path(dir, QStringLiteral("P") + name + QStringLiteral(".dbf")));
    // Another name helps only against a clash; other errors end the search at once.
    if (buffer || buffer.error().kind != xbase::ErrorKind::Exists) return buffer;
  }
  return xbase::make_error(xbase::ErrorKind::Exists,
                           "no free print buffer name in " + dir.toStdString());
}

}  // namespace ism
