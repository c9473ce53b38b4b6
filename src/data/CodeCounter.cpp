/*
 * Steps a code up by one like an odometer, working from its last byte towards its first.
 */
#include "data/CodeCounter.h"

namespace ism {
namespace {

bool skipped(unsigned char ch) { return ch == ' ' || ch == '"' || ch == '\''; }

}  // namespace

std::optional<QByteArray> next_code(const QByteArray& current) {
  QByteArray code = current;
  if (code.trimmed().isEmpty()) code = QByteArray(kCodeLength, char(kCodeFirstDigit));
  code = code.leftJustified(kCodeLength, ' ', true);
  for (int i = kCodeLength - 1; i >= 0; --i) {
    unsigned char ch = static_cast<unsigned char>(code[i]);
    if (ch < kCodeLastDigit) {
      do {
        ++ch;
      } while (skipped(ch));
      code[i] = static_cast<char>(ch);
      return code;
    }
    // A byte at 255 wraps to 15 and carries left: 15,15,15,255 becomes 15,15,16,15.
    code[i] = static_cast<char>(kCodeFirstDigit);
  }
  return std::nullopt;
}

}  // namespace ism
