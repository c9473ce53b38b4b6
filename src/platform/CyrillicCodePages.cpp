/*
 * Turns bytes of the two pages into UTF-16 and back with small tables and fixed offsets, and
 * guesses the page when the bytes do not name it. Both guessing functions try strict UTF-8 first,
 * then count the high bytes that each page would turn into something other than a Russian letter.
 * The lower count wins; the two functions differ in which page takes a tie.
 */
#include "platform/CyrillicCodePages.h"

#include <QStringDecoder>
#include <array>

namespace ism {
namespace {

// Upper halves (0x80..0xFF) of the two pages, as Unicode code points.
constexpr std::array<char16_t, 64> kCp1251From80 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

constexpr std::array<char16_t, 48> kCp866FromB0 = {
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580};

constexpr std::array<char16_t, 16> kCp866FromF0 = {0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457,
                                                   0x040E, 0x045E, 0x00B0, 0x2219, 0x00B7, 0x221A,
                                                   0x2116, 0x00A4, 0x25A0, 0x00A0};

// From 0xC0 up the page follows Unicode order, so an offset replaces a table: 0xE0 gives 0x0410 +
// 0x20 = 0x0430.
char16_t cp1251_char(unsigned char b) {
  if (b < 0x80) return b;
  if (b < 0xC0) return kCp1251From80[b - 0x80];
  return char16_t(0x0410 + (b - 0xC0));
}

// The letters lie in two runs with the box-drawing characters between them: 0xAF gives 0x043F and
// 0xE0 continues with 0x0440.
char16_t cp866_char(unsigned char b) {
  if (b < 0x80) return b;
  if (b < 0xB0) return char16_t(0x0410 + (b - 0x80));
  if (b < 0xE0) return kCp866FromB0[b - 0xB0];
  if (b < 0xF0) return char16_t(0x0440 + (b - 0xE0));
  return kCp866FromF0[b - 0xF0];
}

// Other Cyrillic letters, such as 0x0404, count as odd in both pages.
bool is_cyrillic_letter(char16_t c) {
  return (c >= 0x0410 && c <= 0x044F) || c == 0x0401 || c == 0x0451;
}

// How many high bytes decode to something other than a Cyrillic letter.
template <typename Decode>
int odd_characters(QByteArrayView bytes, Decode decode) {
  int odd = 0;
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b >= 0x80 && !is_cyrillic_letter(decode(b))) ++odd;
  }
  return odd;
}

}  // namespace

QString from_cp1251(QByteArrayView bytes) {
  QString out(bytes.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < bytes.size(); ++i)
    out[i] = QChar(cp1251_char(static_cast<unsigned char>(bytes[i])));
  return out;
}

QString from_cp866(QByteArrayView bytes) {
  QString out(bytes.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < bytes.size(); ++i)
    out[i] = QChar(cp866_char(static_cast<unsigned char>(bytes[i])));
  return out;
}

QByteArray to_cp1251(const QString& text) {
  QByteArray out;
  out.reserve(text.size());
  for (QChar qc : text) {
    const char16_t c = qc.unicode();
    if (c < 0x80) {
      out.append(char(c));
    } else if (c >= 0x0410 && c <= 0x044F) {
      out.append(char(0xC0 + (c - 0x0410)));
    } else {
      // Stays '?' when the search finds nothing. A character outside the BMP is two QChars here,
      // so it becomes two question marks.
      char byte = '?';
      for (int i = 0; i < 64; ++i) {
        if (kCp1251From80[i] == c) {
          byte = char(0x80 + i);
          break;
        }
      }
      out.append(byte);
    }
  }
  return out;
}

QString decode_archive_name(QByteArrayView bytes) {
  // Stateless makes a sequence cut off at the end an error instead of keeping it for a next call.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  const int odd866 = odd_characters(bytes, cp866_char);
  const int odd1251 = odd_characters(bytes, cp1251_char);
  // Bytes CF F0 E8 give one odd character in CP866 (CF is a box line) and none in Windows-1251, so
  // Windows-1251 is taken. A tie goes to CP866.
  return odd1251 < odd866 ? from_cp1251(bytes) : from_cp866(bytes);
}

QString decode_windows_text(QByteArrayView bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  const int odd866 = odd_characters(bytes, cp866_char);
  const int odd1251 = odd_characters(bytes, cp1251_char);
  // A tie goes to Windows-1251 here: E0 E1 are letters in both pages, and the result is 0x0430
  // 0x0431.
  return odd866 < odd1251 ? from_cp866(bytes) : from_cp1251(bytes);
}

}  // namespace ism
