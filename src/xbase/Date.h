// Calendar dates and date-times as the table files store them: a Julian Day Number and, for
// date-times, milliseconds since midnight. Zero is the empty value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace xbase {

struct Date {
  int32_t jdn = 0;  // Julian Day Number; 0 = empty date

  bool empty() const { return jdn == 0; }
  static Date from_ymd(int year, int month, int day);
  void to_ymd(int& year, int& month, int& day) const;  // REQUIRES: !empty()
  // "YYYYMMDD" as D fields and DTOS() store it; eight blanks when empty.
  std::string dtos() const;
  // Parses "YYYYMMDD" (blank = empty). nullopt for anything else.
  static std::optional<Date> from_dtos(std::string_view text);
  // "YYYY-MM-DD", or "" when empty; parse accepts the same.
  std::string iso() const;
  static std::optional<Date> from_iso(std::string_view text);
  friend bool operator==(Date, Date) = default;
};

struct DateTime {
  int32_t jdn = 0;  // 0 = empty
  int32_t ms = 0;   // milliseconds since midnight

  bool empty() const { return jdn == 0 && ms == 0; }
  // "YYYY-MM-DDTHH:MM:SS" (rounded to the nearest second), "" when empty.
  std::string iso() const;
  static std::optional<DateTime> from_iso(std::string_view text);
  friend bool operator==(DateTime, DateTime) = default;
};

}  // namespace xbase
