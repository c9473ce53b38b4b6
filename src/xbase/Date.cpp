/*
 * Converts dates between Julian Day Numbers, calendar fields and the two text forms, compact and
 * ISO. The parsers check the text and the calendar before from_ymd() computes a day number, since
 * that arithmetic does no checking of its own. Date::from_iso() strips the dashes and hands over
 * to from_dtos(), and the DateTime functions build on the Date ones, adding the time of day in
 * milliseconds.
 */
#include "xbase/Date.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace xbase {
namespace {

bool all_digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

int to_int(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

int days_in_month(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
  return kDays[m - 1];
}

bool valid_ymd(int y, int m, int d) {
  // The month is tested before days_in_month() runs, which indexes its table by m - 1.
  return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= days_in_month(y, m);
}

}  // namespace

// Gregorian calendar <-> Julian Day Number (Fliegel & Van Flandern).
Date Date::from_ymd(int y, int m, int d) {
  // Counts years from March, so the leap day falls at the end: January and February become months
  // 10 and 11 of the year before. 2000-01-01 has a = 1, yy = 6799, mm = 10 and gives 2451545.
  const int a = (14 - m) / 12;
  const int yy = y + 4800 - a;
  const int mm = m + 12 * a - 3;
  return Date{d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045};
}

void Date::to_ymd(int& y, int& m, int& d) const {
  const int a = jdn + 32044;
  // Peels off centuries (b), then years (dd), then March-based months (mm). For 2451545, b = 67,
  // dd = 99, e = 306 and mm = 10, which gives back 2000-01-01.
  const int b = (4 * a + 3) / 146097;
  const int c = a - 146097 * b / 4;
  const int dd = (4 * c + 3) / 1461;
  const int e = c - 1461 * dd / 4;
  const int mm = (5 * e + 2) / 153;
  d = e - (153 * mm + 2) / 5 + 1;
  m = mm + 3 - 12 * (mm / 10);
  y = 100 * b + dd - 4800 + mm / 10;
}

std::string Date::dtos() const {
  if (empty()) return std::string(8, ' ');
  int y, m, d;
  to_ymd(y, m, d);
  if (y >= 0 && m >= 1 && m <= 12 && d >= 1 && d <= 31) {
    std::string s(8, '0');
    int v = y % 10000;
    for (int i = 3; i >= 0; --i, v /= 10) s[i] = static_cast<char>('0' + v % 10);
    s[4] = static_cast<char>('0' + m / 10);
    s[5] = static_cast<char>('0' + m % 10);
    s[6] = static_cast<char>('0' + d / 10);
    s[7] = static_cast<char>('0' + d % 10);
    return s;
  }
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", y % 10000, m, d);
  return buf;
}

std::optional<Date> Date::from_dtos(std::string_view t) {
  if (t.size() != 8) return std::nullopt;
  // The eight bytes as one word, the first in the low byte.
  uint64_t w;
  std::memcpy(&w, t.data(), 8);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  // The byte 0x3A passes the first test but becomes 0x40 in the second. With the high nibbles
  // known to be 3 by then, no sum carries into the next byte.
  constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ULL, kZeros = 0x3030303030303030ULL;
  // Every byte 0x30..0x39: high nibble 3, and still 3 after adding 6.
  if ((w & kHigh) != kZeros || ((w + 0x0606060606060606ULL) & kHigh) != kZeros) {
    if (t.find_first_not_of(' ') == std::string_view::npos) return Date{};
    return std::nullopt;
  }
  // Digit values, then each even byte becomes its two-digit number (at most 99: no carries).
  uint64_t v = w - kZeros;
  v = v * 10 + (v >> 8);
  // For "20240315" bytes 0, 2, 4 and 6 now hold 20, 24, 3 and 15; the odd bytes are leftovers.
  const int y = static_cast<int>(v & 0xFF) * 100 + static_cast<int>((v >> 16) & 0xFF);
  const int m = static_cast<int>((v >> 32) & 0xFF), d = static_cast<int>((v >> 48) & 0xFF);
  if (!valid_ymd(y, m, d)) return std::nullopt;
  return from_ymd(y, m, d);
}

std::string Date::iso() const {
  if (empty()) return {};
  int y, m, d;
  to_ymd(y, m, d);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y % 10000, m, d);
  return buf;
}

std::optional<Date> Date::from_iso(std::string_view t) {
  if (t.empty()) return Date{};
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
  std::string s;
  s.append(t.substr(0, 4)).append(t.substr(5, 2)).append(t.substr(8, 2));
  // Needed because from_dtos() takes eight blanks as the empty date, which blanks between dashes
  // would otherwise become.
  if (!all_digits(s)) return std::nullopt;
  return from_dtos(s);
}

std::string DateTime::iso() const {
  if (empty()) return {};
  int32_t day = jdn;
  int64_t secs = (static_cast<int64_t>(ms) + 500) / 1000;
  // Rounding can reach midnight: 86399600 ms becomes 86400 s, shown as 00:00:00 of the next day.
  if (secs >= 86400) {
    secs -= 86400;
    ++day;
  }
  const std::string date = Date{day}.iso();
  char buf[48];
  std::snprintf(buf, sizeof buf, "T%02d:%02d:%02d", static_cast<int>(secs / 3600),
                static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60));
  return date + buf;
}

std::optional<DateTime> DateTime::from_iso(std::string_view t) {
  if (t.empty()) return DateTime{};
  if (t.size() < 10) return std::nullopt;
  auto date = Date::from_iso(t.substr(0, 10));
  if (!date || date->empty()) return std::nullopt;
  int h = 0, mi = 0, s = 0;
  // A date alone means midnight; a time must be exactly HH:MM:SS, so fractions and zone suffixes
  // are refused.
  if (t.size() > 10) {
    if (t.size() != 19 || (t[10] != 'T' && t[10] != ' ') || t[13] != ':' || t[16] != ':')
      return std::nullopt;
    const auto hh = t.substr(11, 2), mm = t.substr(14, 2), ss = t.substr(17, 2);
    if (!all_digits(hh) || !all_digits(mm) || !all_digits(ss)) return std::nullopt;
    h = to_int(hh);
    mi = to_int(mm);
    s = to_int(ss);
    if (h > 23 || mi > 59 || s > 59) return std::nullopt;
  }
  return DateTime{date->jdn, ((h * 60 + mi) * 60 + s) * 1000};
}

}  // namespace xbase
