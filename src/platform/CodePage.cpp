#include "platform/CodePage.h"

#include <array>

#include "xbase/CodePage.h"

namespace ism {

namespace {

// The table engine owns the code-page tables; this is their QString face for text files.
// Every byte of both pages decodes to a character of the Basic Multilingual Plane (undefined
// bytes to U+00xx or a private U+F7xx), so a byte becomes exactly one UTF-16 unit.
struct Tables {
  std::array<char16_t, 256> to_utf16{};
  // Character -> byte; 0 where the page has no byte for it (NUL itself is byte 0 below 0x80).
  std::array<unsigned char, 0x10000> from_utf16{};

  explicit Tables(int number) {
    const xbase::CodePage& p = xbase::CodePage::get(number);
    for (int b = 0; b < 0x100; ++b) {
      const char32_t u = p.decode(static_cast<uint8_t>(b));
      to_utf16[b] = static_cast<char16_t>(u);
      if (b >= 0x80 && u < from_utf16.size()) from_utf16[u] = static_cast<unsigned char>(b);
    }
  }
};

const Tables& tables(CodePage cp) {
  static const Tables k866(866);
  static const Tables k1251(1251);
  return cp == CodePage::Cp866 ? k866 : k1251;
}

}  // namespace

QString decode(const QByteArray& bytes, CodePage cp) {
  const auto& to = tables(cp).to_utf16;
  const qsizetype n = bytes.size();
  QString out(n, Qt::Uninitialized);
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
  auto* o = reinterpret_cast<char16_t*>(out.data());
  for (qsizetype i = 0; i < n; ++i) o[i] = to[in[i]];
  return out;
}

QByteArray encode(const QString& text, CodePage cp, char replacement) {
  const auto& from = tables(cp).from_utf16;
  const qsizetype n = text.size();
  QByteArray out(n, Qt::Uninitialized);
  const auto* in = reinterpret_cast<const char16_t*>(text.constData());
  char* o = out.data();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = in[i];
    const unsigned char b = from[c];
    o[i] = c < 0x80 ? static_cast<char>(c) : (b != 0 ? static_cast<char>(b) : replacement);
  }
  return out;
}

}  // namespace ism
