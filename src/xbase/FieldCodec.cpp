/*
 * Converts between the bytes of a field in a record and typed values. decode_field and
 * encode_field are the general pair and switch on the field type; decode_number and number_fast
 * are narrower ways in for callers that want only a double. Numeric text first takes a quick exact
 * route and falls back to a tolerant parser when that declines. Failures come back as errors
 * naming the field. Memo fields hold just a block number, which has its own pair of functions.
 */
#include "xbase/FieldCodec.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "xbase/DbfHeader.h"

namespace xbase {
namespace {

// Zero bytes are stripped along with blanks, as unused fields may be filled with either.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\0')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

// Control characters are shown as question marks so the message stays printable; bytes above 127
// pass unchanged.
Error bad_data(const FieldDescriptor& f, std::string_view stored) {
  std::string shown;
  for (char c : stored) shown += (static_cast<unsigned char>(c) >= 32 && c != 127) ? c : '?';
  return make_error(ErrorKind::Corrupt, "field " + f.name + " holds bad data \"" + shown + "\"");
}

Error wrong_type(const FieldDescriptor& f) {
  return make_error(ErrorKind::Invalid, "wrong kind of value for field " + f.name + " (" +
                                            std::string(1, static_cast<char>(f.type)) + ")");
}

// Integers beyond 2^53 may lose their last digits in the conversion. A null counts as 0.
Result<double> as_number(const FieldDescriptor& f, const Value& v) {
  if (auto* d = std::get_if<double>(&v)) return *d;
  if (auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
  if (std::holds_alternative<Null>(v)) return 0.0;
  return wrong_type(f);
}

// Goes from the highest byte down, so the result is the same on any host.
int64_t get_le64(const char* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(p[i]);
  return static_cast<int64_t>(v);
}
void put_le64(char* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<char>(v >> (8 * i));
}

// Numeric text in the form writers use, "   -123.45": blanks, a sign, at most 19 digits with
// at most one point. When the digits make an integer m of at most 2^53 with k of them after
// the point, m and 10^k are exact doubles and m / 10^k is the correctly rounded value of the
// text: the same double from_chars gives. Anything else (more digits, exponents, commas,
// stray bytes) returns false for the general path.
bool numeric_text_fast(std::string_view s, double& out) {
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                      1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                      1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
  const char* p = s.data();
  const char* e = p + s.size();
  while (p < e && (*p == ' ' || *p == '\0')) ++p;
  while (e > p && (e[-1] == ' ' || e[-1] == '\0')) --e;
  // A blank field is the number 0, not an error.
  if (p == e) {
    out = 0.0;
    return true;
  }
  if (*p == '+') ++p;
  const bool negative = p < e && *p == '-';
  if (negative) ++p;
  // More than 19 digits may wrap m; they go to the general path, so that value is not used.
  uint64_t m = 0;
  const char* const first = p;
  // The subtraction is unsigned: characters below '0' wrap to huge values, so the one test against
  // 10 rejects both sides of the digit range.
  for (unsigned d; p < e && (d = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10; ++p)
    m = m * 10 + d;
  int digits = static_cast<int>(p - first), decimals = 0;
  if (p < e && *p == '.') {
    const char* const point = ++p;
    for (unsigned d; p < e && (d = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10; ++p)
      m = m * 10 + d;
    decimals = static_cast<int>(p - point);
    digits += decimals;
  }
  // "12." and ".5" pass, but a lone "." has no digits and goes to the general path. `out` is left
  // alone when the result is false.
  if (p != e || digits == 0 || digits > 19 || m > (uint64_t{1} << 53)) return false;
  // "-123.45" gives m = 12345 and decimals = 2; 12345 / 100 is 123.45, and the sign comes last.
  double v = static_cast<double>(m);
  if (decimals > 0) v /= kPow10[decimals];
  out = negative ? -v : v;
  return true;
}

}  // namespace

// Gives nothing when the value is not finite or its text is wider than the field; digits are never
// cut off to make it fit.
std::optional<std::string> format_numeric(double v, int width, int decimals) {
  if (!std::isfinite(v)) return std::nullopt;
  if (width > 0 && width < 64 && decimals >= 0) {
    // to_chars writes what printf's %.*f writes, without printf's cost; right-aligned below.
    char digits[64];
    const auto [end, ec] =
        std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return std::nullopt;
    const auto n = static_cast<size_t>(end - digits);
    const auto w = static_cast<size_t>(width);
    // The text is complete here, so its true length can be compared. -2.5 with width 8 and 2
    // decimals is "-2.50", five characters, and gets three blanks in front.
    if (n > w) return std::nullopt;
    std::string s(w, ' ');
    std::memcpy(s.data() + (w - n), digits, n);
    return s;
  }
  char buf[64];
  const int n = std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, v);
  if (n < 0 || n > width) return std::nullopt;
  std::string s(buf, static_cast<size_t>(n));
  if (s == std::string(width - 1, ' ') + "-0") s = std::string(width - 1, ' ') + "0";
  return s;
}

// The filling follows the storage: binary kinds get zero bytes, text kinds get blanks.
// encode_field uses it for null values.
std::string blank_field(const FieldDescriptor& f) {
  switch (f.type) {
    case FieldType::DateTime:
    case FieldType::Integer:
    case FieldType::Double:
    case FieldType::Currency:
    case FieldType::Varbinary:
      return std::string(f.width, '\0');
    case FieldType::Varchar:
      return f.binary() ? std::string(f.width, '\0') : std::string(f.width, ' ');
    case FieldType::Memo:
    case FieldType::General:
    case FieldType::Picture:
    case FieldType::Blob:
      // The width tells the two pointer forms apart: zero bytes for the binary one, blanks for the
      // text one. Both decode to block 0.
      return f.width == 4 ? std::string(4, '\0') : std::string(f.width, ' ');
    default:
      // '0' has no enumerator in FieldType, so it is compared as a letter.
      if (static_cast<char>(f.type) == '0') return std::string(f.width, '\0');
      return std::string(f.width, ' ');
  }
}

// The length of the slice picks the form: four bytes are binary, anything else is decimal text.
// Blank text means block 0.
Result<uint32_t> decode_memo_pointer(const FieldDescriptor& f, std::string_view s) {
  if (s.size() == 4) return get_le32(s.data());
  const auto t = trim(s);
  if (t.empty()) return 0u;
  uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return bad_data(f, s);
    v = v * 10 + static_cast<uint64_t>(c - '0');
    // Checked after each digit, so `v` cannot wrap however long the text is. "4294967296" is
    // refused at its last digit.
    if (v > 0xFFFFFFFFULL) return bad_data(f, s);
  }
  return static_cast<uint32_t>(v);
}

std::string encode_memo_pointer(const FieldDescriptor& f, uint32_t block) {
  if (f.width == 4) {
    std::string out(4, '\0');
    put_le32(out.data(), block);
    return out;
  }
  // Block 0 is written as blanks, which decode_memo_pointer reads back as 0.
  if (block == 0) return std::string(f.width, ' ');
  char buf[32];
  std::snprintf(buf, sizeof buf, "%*u", f.width, block);
  return buf;
}

Result<double> decode_numeric_text(const FieldDescriptor& f, std::string_view s) {
  // False only means that the quick route declined; the steps below decide whether the text is a
  // number.
  if (double v; numeric_text_fast(s, v)) return v;
  auto t = trim(s);
  if (t.empty()) return 0.0;
  // from_chars takes a minus sign but no plus.
  if (t.front() == '+') t.remove_prefix(1);
  double v = 0;
  // Declared outside the block because `t` goes on viewing this string after the block ends.
  std::string comma;
  // A comma is read as a decimal point: "12,5" is 12.5. With "1,234.5" two points result, parsing
  // stops at the second and the text is refused.
  if (t.find(',') != std::string_view::npos) {
    comma = std::string(t);
    for (char& c : comma)
      if (c == ',') c = '.';
    t = comma;
  }
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole text must be used up, so digits followed by stray characters are an error and not a
  // shortened number.
  if (ec != std::errc() || ptr != t.data() + t.size()) {
    const std::string_view text = t;
    // A lone "." or "-" is how some writers leave a number empty.
    if (text == "." || text == "-") return 0.0;
    return bad_data(f, s);
  }
  return v;
}

Result<Date> decode_date(const FieldDescriptor& f, std::string_view s) {
  if (auto d = Date::from_dtos(s)) return *d;
  if (s == "00000000") return Date{};  // from_dtos refuses it (year 0)
  return bad_data(f, s);
}

// An empty optional says that the field's type has no numeric reading, which differs from a Result
// holding an error for damaged bytes.
std::optional<Result<double>> decode_number(const FieldDescriptor& f, std::string_view s) {
  switch (f.type) {
    case FieldType::Numeric:
    case FieldType::Float:
      return decode_numeric_text(f, s);
    case FieldType::Integer:
      if (s.size() != 4) return Result<double>(bad_data(f, s));
      // Via int32_t first; widening the unsigned value directly would turn -1 into 4294967295.
      return static_cast<double>(static_cast<int32_t>(get_le32(s.data())));
    case FieldType::Double: {
      if (s.size() != 8) return Result<double>(bad_data(f, s));
      const auto bits = static_cast<uint64_t>(get_le64(s.data()));
      double v;
      std::memcpy(&v, &bits, sizeof v);
      return v;
    }
    case FieldType::Currency:
      if (s.size() != 8) return Result<double>(bad_data(f, s));
      return static_cast<double>(get_le64(s.data())) / 10000.0;
    default:
      return std::nullopt;
  }
}

// False does not mean bad data: it is also returned for text that decode_number accepts, such as
// "12,5", and for Double and Currency. `out` is then unchanged.
bool number_fast(const FieldDescriptor& f, std::string_view s, double& out) {
  switch (f.type) {
    case FieldType::Numeric:
    case FieldType::Float:
      return numeric_text_fast(s, out);
    case FieldType::Integer:
      if (s.size() != 4) return false;
      out = static_cast<double>(static_cast<int32_t>(get_le32(s.data())));
      return true;
    default:
      return false;
  }
}

Result<Value> decode_field(const FieldDescriptor& f, std::string_view s, const CodePage& cp,
                           bool varlen) {
  switch (f.type) {
    case FieldType::Character:
      if (f.binary()) return Value{Bytes{std::string(s)}};
      return Value{cp.to_utf8(s)};
    case FieldType::Varchar:
    case FieldType::Varbinary: {
      std::string_view data = s;
      if (varlen && !s.empty()) {
        // The last byte holds the length when `varlen` is set: A, B, 0, 0, 2 reads as "AB". The
        // min keeps a damaged length from reaching into the length byte itself.
        const size_t n = static_cast<uint8_t>(s.back());
        data = s.substr(0, std::min(n, s.size() - 1));
      }
      if (f.type == FieldType::Varbinary || f.binary()) return Value{Bytes{std::string(data)}};
      return Value{cp.to_utf8(data)};
    }
    case FieldType::Numeric:
    case FieldType::Float: {
      auto v = decode_numeric_text(f, s);
      if (!v) return v.error();
      return Value{*v};
    }
    case FieldType::Date: {
      auto d = decode_date(f, s);
      if (!d) return d.error();
      return Value{*d};
    }
    case FieldType::DateTime: {
      if (s.size() != 8) return bad_data(f, s);
      // Eight zero bytes or blanks are an empty value and must be caught before the numbers are
      // read: blanks would form a huge time and be refused.
      if (trim(s).empty()) return Value{DateTime{}};
      const auto jdn = static_cast<int32_t>(get_le32(s.data()));
      const auto ms = static_cast<int32_t>(get_le32(s.data() + 4));
      if (jdn < 0 || ms < 0 || ms > 86400000) return bad_data(f, s);
      return Value{DateTime{jdn, ms}};
    }
    case FieldType::Logical: {
      // An empty slice reads as a blank, hence as false.
      const char c = s.empty() ? ' ' : s[0];
      return Value{c == 'T' || c == 't' || c == 'Y' || c == 'y'};
    }
    case FieldType::Integer:
      if (s.size() != 4) return bad_data(f, s);
      // Integers stay int64_t here, while decode_number gives a double for the same bytes.
      return Value{static_cast<int64_t>(static_cast<int32_t>(get_le32(s.data())))};
    case FieldType::Double: {
      if (s.size() != 8) return bad_data(f, s);
      const auto bits = static_cast<uint64_t>(get_le64(s.data()));
      double v;
      std::memcpy(&v, &bits, sizeof v);
      return Value{v};
    }
    case FieldType::Currency:
      if (s.size() != 8) return bad_data(f, s);
      return Value{static_cast<double>(get_le64(s.data())) / 10000.0};
    default:
      // Memo kinds end up here and return their raw pointer bytes, not the text they refer to.
      return Value{Bytes{std::string(s)}};
  }
}

Result<std::string> encode_field(const FieldDescriptor& f, const Value& v, const CodePage& cp,
                                 bool& varlen) {
  // Cleared first, so each early return leaves it defined. Only a short Varchar or Varbinary sets
  // it.
  varlen = false;
  const auto width = static_cast<size_t>(f.width);
  // The blank stands in for the value; that the field is null is not recorded here.
  if (std::holds_alternative<Null>(v)) return blank_field(f);
  switch (f.type) {
    case FieldType::Character: {
      std::string bytes;
      if (auto* t = std::get_if<std::string>(&v)) {
        if (f.binary()) {
          bytes = *t;
        } else {
          auto enc = cp.from_utf8(*t);
          if (!enc)
            return make_error(ErrorKind::Invalid, "field " + f.name + ": " + enc.error().message);
          bytes = std::move(*enc);
        }
      } else if (auto* b = std::get_if<Bytes>(&v)) {
        bytes = b->data;
      } else {
        return wrong_type(f);
      }
      // Like the xBase languages, a text longer than the field is cut to its width.
      bytes.resize(width, ' ');
      return bytes;
    }
    case FieldType::Varchar:
    case FieldType::Varbinary: {
      std::string bytes;
      if (auto* t = std::get_if<std::string>(&v)) {
        if (f.type == FieldType::Varbinary || f.binary()) {
          bytes = *t;
        } else {
          auto enc = cp.from_utf8(*t);
          if (!enc)
            return make_error(ErrorKind::Invalid, "field " + f.name + ": " + enc.error().message);
          bytes = std::move(*enc);
        }
      } else if (auto* b = std::get_if<Bytes>(&v)) {
        bytes = b->data;
      } else {
        return wrong_type(f);
      }
      // A value that fills the field has no room for a length byte and leaves `varlen` false. This
      // also catches width 0, so back() below is not called on an empty string.
      if (bytes.size() >= width) {
        bytes.resize(width);
        return bytes;
      }
      // With width 5, "AB" is stored as A, B, 0, 0, 2. The caller must keep the flag with the
      // record, since decode_field needs it to know that the last byte is a length.
      varlen = true;
      const auto n = static_cast<char>(bytes.size());
      bytes.resize(width, '\0');
      bytes.back() = n;
      return bytes;
    }
    case FieldType::Numeric:
    case FieldType::Float: {
      auto n = as_number(f, v);
      if (!n) return n.error();
      // Unlike text, a number that is too wide is refused, since cutting it would change its
      // value.
      auto text = format_numeric(*n, f.width, f.decimals);
      if (!text)
        return make_error(ErrorKind::Invalid, "value does not fit field " + f.name + " (N " +
                                                  std::to_string(f.width) + "." +
                                                  std::to_string(f.decimals) + ")");
      return *text;
    }
    case FieldType::Date: {
      if (auto* d = std::get_if<Date>(&v)) return d->dtos();
      // The time of day is dropped.
      if (auto* dt = std::get_if<DateTime>(&v)) return Date{dt->jdn}.dtos();
      return wrong_type(f);
    }
    case FieldType::DateTime: {
      DateTime dt;
      if (auto* p = std::get_if<DateTime>(&v))
        dt = *p;
      else if (auto* d = std::get_if<Date>(&v))
        dt = DateTime{d->jdn, 0};
      else
        return wrong_type(f);
      std::string out(8, '\0');
      put_le32(out.data(), static_cast<uint32_t>(dt.jdn));
      put_le32(out.data() + 4, static_cast<uint32_t>(dt.ms));
      return out;
    }
    case FieldType::Logical: {
      auto* b = std::get_if<bool>(&v);
      if (!b) return wrong_type(f);
      return std::string(1, *b ? 'T' : 'F');
    }
    case FieldType::Integer: {
      auto n = as_number(f, v);
      if (!n) return n.error();
      // Fractions are refused rather than rounded. NaN fails the first test, as it differs from
      // itself, and infinities fail the range tests, so the cast below is defined.
      if (*n != std::floor(*n) || *n < std::numeric_limits<int32_t>::min() ||
          *n > std::numeric_limits<int32_t>::max())
        return make_error(ErrorKind::Invalid, "value does not fit integer field " + f.name);
      std::string out(4, '\0');
      put_le32(out.data(), static_cast<uint32_t>(static_cast<int32_t>(*n)));
      return out;
    }
    case FieldType::Double: {
      auto n = as_number(f, v);
      if (!n) return n.error();
      uint64_t bits;
      std::memcpy(&bits, &*n, sizeof bits);
      std::string out(8, '\0');
      put_le64(out.data(), bits);
      return out;
    }
    case FieldType::Currency: {
      auto n = as_number(f, v);
      if (!n) return n.error();
      // Rounded to whole ten-thousandths: 1.23456 becomes 12346. A plain cast would cut instead,
      // and could lose a unit when the product falls just short.
      const double scaled = std::round(*n * 10000.0);
      // The limit lies a little below the largest int64_t, so the cast that follows cannot
      // overflow.
      if (!std::isfinite(scaled) || std::fabs(scaled) > 9.2e18)
        return make_error(ErrorKind::Invalid, "value does not fit currency field " + f.name);
      std::string out(8, '\0');
      put_le64(out.data(), static_cast<uint64_t>(static_cast<int64_t>(scaled)));
      return out;
    }
    default:
      // The remaining kinds take raw bytes only, cut to the width or filled up with zero bytes.
      if (auto* b = std::get_if<Bytes>(&v)) {
        std::string out = b->data;
        out.resize(width, '\0');
        return out;
      }
      return wrong_type(f);
  }
}

}  // namespace xbase
