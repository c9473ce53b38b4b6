/*
 * Computes codes, results and window positions from the arguments alone: no table is read and no
 * state is kept. Texts are trimmed or cut first and then padded to a fixed width, so stored codes
 * of one kind line up when compared as text.
 */
#include "references/ReferenceCodes.h"

#include <algorithm>

namespace ism {

namespace {

// The digits a text begins with after leading blanks, as a number (VAL).
qint64 leading_number(const QString& text) {
  const QString t = text.trimmed();
  qint64 n = 0;
  for (QChar c : t) {
    if (!c.isDigit()) break;
    n = n * 10 + c.digitValue();
    // Leaving the loop once n passes nine digits keeps a long run of digits from overflowing it.
    if (n > 999999999) break;
  }
  return n;
}

QString pad2(const QString& text) { return text.left(2).leftJustified(2, QLatin1Char(' ')); }

}  // namespace

QString area_code(const QString& typed) {
  const QString t = typed.trimmed().left(2);
  const bool number =
      !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
  return number ? t.rightJustified(2, QLatin1Char(' ')) : t.leftJustified(2, QLatin1Char(' '));
}

QString factor_code(const QString& kod_typ, const QString& name_ism) {
  QString code = pad2(kod_typ) + pad2(name_ism);
  // Blanks are replaced wherever they stand, so alignment matters: "1" with "12" gives "1_12", but
  // the stored form " 1" gives "_112".
  code.replace(QLatin1Char(' '), QLatin1Char('_'));
  return code;
}

QString position_level(const QString& text) {
  if (text.trimmed().isEmpty()) return {};
  // Only the last three digits are kept, so "1234" gives "234"; a text without leading digits
  // gives "000".
  return QString::number(leading_number(text) % 1000).rightJustified(3, QLatin1Char('0'));
}

QString next_branch_dir(const QString& last_dir_br) {
  const QString t = last_dir_br.trimmed().toUpper();
  // "br_00041" gives 41 and so "BR_00042"; a name without the prefix counts as 0.
  const qint64 last = t.startsWith(QLatin1String("BR_")) ? leading_number(t.mid(3)) : 0;
  return QStringLiteral("BR_") + QString::number(last + 1).rightJustified(5, QLatin1Char('0'));
}

QVariant reference_result(const QVariant& code, const QString& name) {
  if (code.typeId() == QMetaType::QString) return QVariant(code.toString() + name);
  return code;
}

QVariant empty_reference_result(bool numeric_code) {
  return numeric_code ? QVariant(0.0) : QVariant(QString());
}

QPoint reference_window_place(bool only_show, int top, int left, QSize screen, QSize window) {
  if (only_show)
    return {std::max(0, (screen.width() - window.width()) / 2),
            std::max(0, (screen.height() - window.height()) / 2)};
  // With a screen 1000 high and a window 330 high the limit is 670, so a top of 700 becomes 670.
  // The outer max keeps a window larger than the screen at 0.
  const int y = top < screen.height() - window.height()
                    ? top
                    : std::max(0, screen.height() - window.height());
  const int x = left < screen.width() - window.width()
                    ? left
                    : std::max(0, screen.width() - window.width() - 20);
  return {x, y};
}

QPoint picker_place(bool on_form, QPoint caller_top_left) {
  if (on_form) return caller_top_left + QPoint(50, 30);
  return {50, 30};
}

}  // namespace ism
