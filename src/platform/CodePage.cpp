#include "platform/CodePage.h"

#include <array>

#include "xbase/CodePage.h"

namespace ism {

namespace {

// The table engine owns the code-page tables; this is their QString face for text files.
const xbase::CodePage& page(CodePage cp) {
  return xbase::CodePage::get(cp == CodePage::Cp866 ? 866 : 1251);
}

// Character -> byte of the upper half of a page; 0 where the page has no byte for it.
using Reverse = std::array<unsigned char, 0x10000>;

Reverse make_reverse(const xbase::CodePage& p) {
  Reverse r{};
  for (int b = 0x80; b < 0x100; ++b) {
    const char32_t u = p.decode(static_cast<uint8_t>(b));
    if (u < r.size()) r[u] = static_cast<unsigned char>(b);
  }
  return r;
}

const Reverse& reverse(CodePage cp) {
  static const Reverse k866 = make_reverse(page(CodePage::Cp866));
  static const Reverse k1251 = make_reverse(page(CodePage::Cp1251));
  return cp == CodePage::Cp866 ? k866 : k1251;
}

}  // namespace

QString decode(const QByteArray& bytes, CodePage cp) {
  const xbase::CodePage& p = page(cp);
  QString out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const char32_t u = p.decode(static_cast<uint8_t>(c));
    if (u < 0x10000)
      out.append(QChar(static_cast<char16_t>(u)));
    else
      out.append(QString::fromUcs4(&u, 1));  // a private code point of an undefined byte
  }
  return out;
}

QByteArray encode(const QString& text, CodePage cp, char replacement) {
  const auto& r = reverse(cp);
  QByteArray out;
  out.reserve(text.size());
  for (QChar ch : text) {
    const char16_t c = ch.unicode();
    if (c < 0x80)
      out.append(static_cast<char>(c));
    else
      out.append(r[c] != 0 ? static_cast<char>(r[c]) : replacement);
  }
  return out;
}

}  // namespace ism
