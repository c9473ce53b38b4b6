// Evaluating compiled expressions against a record: values, filter tests and index keys. The
// parser that builds the node array is Expr.cpp.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "xbase/Expr.h"
#include "xbase/ExprParts.h"

namespace xbase {

using expr::Op;
using expr::parse_ascii_number;

namespace {

// Put together byte by byte, so the result does not depend on the host's byte order and `p` needs
// no alignment. The caller must have checked that four bytes are there.
uint32_t le32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// Formats `v` as STR(v, width, decimals) does: rounded half away from zero, right-aligned;
// decimals are given up before the number is replaced by asterisks.
void format_str(double v, int width, int decimals, std::string& out) {
  out.clear();
  if (width <= 0) return;
  if (!std::isfinite(v)) {
    out.assign(static_cast<size_t>(width), '*');
    return;
  }
  // Powers of ten up to 10^18 are exact doubles, as std::pow gives them.
  static constexpr double kPow10[19] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                        1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
  // Each pass tries one decimal less. STR(123.456, 5, 2) first makes 123.46, six characters and
  // too long; with d = 1, r becomes 1235 and "123.5" fits.
  for (int d = std::clamp(decimals, 0, 18); d >= 0; --d) {
    double scaled = std::fabs(v) * kPow10[d];
    if (scaled >= 9.2e18) break;
    // The tiny extra term lifts products that land just under a half. 1.005 * 100 is
    // 100.49999999999999 as a double and would round to 100; with the term the floor gives 101, so
    // the text is 1.01.
    auto r = static_cast<uint64_t>(std::floor(scaled + 0.5 + scaled * 4e-16));
    char digits[32];
    int n = 0;
    // Digits come out lowest first. The loop goes on until there are more than d of them, so a
    // small value still gets a digit before the point: 0.05 with d = 2 yields 5, 0, 0 and prints
    // as 0.05.
    do {
      digits[n++] = static_cast<char>('0' + r % 10);
      r /= 10;
    } while (r != 0 || n <= d);
    bool negative = v < 0;
    // A negative value that rounds to nothing drops its sign: -0.001 with two decimals is "0.00",
    // not "-0.00". This has to be known before the length is computed, as the sign takes a column.
    bool all_zero = true;
    for (int i = 0; i < n; ++i) all_zero = all_zero && digits[i] == '0';
    if (all_zero) negative = false;
    int len = n + (d > 0 ? 1 : 0) + (negative ? 1 : 0);
    if (len > width) continue;
    out.assign(static_cast<size_t>(width), ' ');
    char* p = out.data() + (width - len);
    if (negative) *p++ = '-';
    // digits[d] is the ones digit, so the point follows it.
    for (int i = n - 1; i >= 0; --i) {
      *p++ = digits[i];
      if (i == d && d > 0) *p++ = '.';
    }
    return;
  }
  out.assign(static_cast<size_t>(width), '*');
}

// A count taken from a number (lengths, positions): NaN and negatives are 0, and anything
// beyond the longest text we make is cut, so no conversion can overflow.
size_t to_count(double v) {
  // Written as a negated test because every comparison with NaN is false; `v <= 0` would let NaN
  // through to the cast.
  if (!(v > 0)) return 0;
  return v >= 65536.0 ? size_t{65536} : static_cast<size_t>(v);
}

// A Julian day from a number; outside any calendar date (or NaN) it is 0, the empty date.
int64_t to_day(double v) {
  // The negated range test also catches NaN. For a date with a time, the floor below drops the
  // part of the day.
  if (!(v >= 1 && v < 1e8)) return 0;
  return static_cast<int64_t>(std::floor(v));
}

// The empty string counts as blank too.
bool all_blank(const std::string& s) {
  for (char c : s) {
    if (c != ' ') return false;
  }
  return true;
}

// xBase comparison of texts: the shorter one counts as padded with blanks.
int compare_padded(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  // memcmp compares bytes as unsigned, so characters above 127 sort after ASCII ones.
  int c = std::memcmp(a.data(), b.data(), n);
  if (c != 0) return c < 0 ? -1 : 1;
  const std::string& longer = a.size() > b.size() ? a : b;
  for (size_t i = n; i < longer.size(); ++i) {
    auto ch = static_cast<unsigned char>(longer[i]);
    if (ch != ' ') {
      bool longer_is_a = &longer == &a;
      // The first non-blank byte in the tail decides. A byte above the blank makes the longer text
      // the greater one; a control byte makes it the smaller, so "A" plus a tab sorts before "A".
      return (ch > ' ') == longer_is_a ? 1 : -1;
    }
  }
  return 0;
}

}  // namespace

namespace {

// Evaluation is a recursive walk over the node array; every node writes into its own value.
struct Evaluator {
  // The nodes are reached through const references, yet their `v` is mutable: evaluation writes
  // its results there. One expression therefore must not be evaluated by two threads at once.
  const std::vector<Expr::Node>& nodes;
  const RecordView& rec;
  const CaseMap& cm;

  // Every call walks the operand's subtree again, so code that needs a value twice keeps the
  // reference. The index must be filled in; unused entries of `args` are -1.
  const ExprValue& arg(const Expr::Node& n, int i) const { return eval(n.args[i]); }

  // Returns a reference to the node's own value, which stays in place while sibling nodes are
  // evaluated. A case writes the members its result needs; the others may still hold leftovers
  // from an earlier record, so a reader must pick the member by type.
  const ExprValue& eval(int index) const {
    const Expr::Node& n = nodes[static_cast<size_t>(index)];
    ExprValue& v = n.v;
    switch (n.op) {
      // The value already sits in the node, so there is nothing to compute.
      case Op::Const:
        break;
      case Op::Field:
        field(n, v);
        break;
      case Op::Concat: {
        const ExprValue& a = arg(n, 0);
        // Assigning into the node's string, here and in the other text cases, lets its buffer be
        // reused from one record to the next.
        v.str.assign(a.str);
        v.str.append(arg(n, 1).str);
        break;
      }
      case Op::ConcatTrim: {  // a - b: a's trailing blanks move to the end
        const ExprValue& a = arg(n, 0);
        // "AB  " - "CD": kept is 2, so the result is "ABCD" plus the two blanks taken off. The
        // length is that of both operands together, as with Concat. An all-blank `a` keeps nothing
        // and moves all its blanks.
        size_t end = a.str.find_last_not_of(' ');
        size_t kept = end == std::string::npos ? 0 : end + 1;
        v.str.assign(a.str, 0, kept);
        v.str.append(arg(n, 1).str);
        v.str.append(a.str.size() - kept, ' ');
        break;
      }
      case Op::Add:
        v.num = arg(n, 0).num + arg(n, 1).num;
        break;
      case Op::Sub:
        v.num = arg(n, 0).num - arg(n, 1).num;
        break;
      case Op::Mul:
        v.num = arg(n, 0).num * arg(n, 1).num;
        break;
      case Op::Div: {
        double d = arg(n, 1).num;
        // Division by zero yields 0 rather than infinity, and the dividend is then not evaluated.
        v.num = d == 0 ? 0 : arg(n, 0).num / d;
        break;
      }
      case Op::Mod: {
        double a = arg(n, 0).num;
        double d = arg(n, 1).num;
        // The floor gives the result the sign of the divisor: -7 mod 3 is -7 - 3 * (-3) = 2, and 7
        // mod -3 is -2. std::fmod would follow the dividend instead.
        v.num = d == 0 ? 0 : a - d * std::floor(a / d);
        break;
      }
      case Op::Neg:
        v.num = -arg(n, 0).num;
        break;
      case Op::DateAdd: {
        double a = arg(n, 0).num;
        // 0 is the empty date and stays empty whatever is added. Dates count in days; a date with
        // a time takes its operand in seconds, so adding 43200 moves it by 0.5.
        v.num = a == 0
                    ? 0
                    : a + (n.type == ExprType::DateTime ? arg(n, 1).num / 86400.0 : arg(n, 1).num);
        break;
      }
      case Op::DateSub: {
        double a = arg(n, 0).num;
        v.num = a == 0
                    ? 0
                    : a - (n.type == ExprType::DateTime ? arg(n, 1).num / 86400.0 : arg(n, 1).num);
        break;
      }
      case Op::DateDiff: {
        bool dt = nodes[static_cast<size_t>(n.args[0])].type == ExprType::DateTime;
        double diff = arg(n, 0).num - arg(n, 1).num;
        // Differences of times are given in seconds. The rounding removes the error of holding a
        // time as a fraction of a large day number. The left operand's type decides the unit.
        v.num = dt ? std::round(diff * 86400.0) : diff;
        break;
      }
      case Op::Eq:
      case Op::ExactEq:
      case Op::Ne:
      case Op::Lt:
      case Op::Le:
      case Op::Gt:
      case Op::Ge:
        v.log = compare(n);
        break;
      case Op::Contains: {
        const std::string& needle = arg(n, 0).str;
        // The left operand is looked for in the right one. An empty needle is found in any text.
        v.log = arg(n, 1).str.find(needle) != std::string::npos;
        break;
      }
      case Op::And:
        // The right operand is not evaluated when the left one settles the result; the same goes
        // for Or.
        v.log = arg(n, 0).log && arg(n, 1).log;
        break;
      case Op::Or:
        v.log = arg(n, 0).log || arg(n, 1).log;
        break;
      case Op::Not:
        v.log = !arg(n, 0).log;
        break;
      case Op::Str: {
        double x = arg(n, 0).num;
        int d = 0;
        // Without a third argument there are no decimals. The width comes from the node, so the
        // second argument is not evaluated here.
        if (n.nargs > 2) d = static_cast<int>(std::min<size_t>(to_count(arg(n, 2).num), 18));
        format_str(x, n.width, d, v.str);
        break;
      }
      case Op::Val: {
        const std::string& s = arg(n, 0).str;
        // Reading stops at the first character that does not belong to a number: "12AB" gives 12,
        // and text without digits gives 0.
        v.num = parse_ascii_number(reinterpret_cast<const uint8_t*>(s.data()), s.size());
        break;
      }
      case Op::Dtos: {
        char buf[8];
        dtos_from_julian(to_day(arg(n, 0).num), buf);
        // The buffer has no terminating zero, hence the explicit length.
        v.str.assign(buf, 8);
        break;
      }
      case Op::Upper:
      case Op::Lower: {
        const std::string& s = arg(n, 0).str;
        // Case is mapped byte for byte, so the length does not change.
        v.str.resize(s.size());
        bool up = n.op == Op::Upper;
        for (size_t i = 0; i < s.size(); ++i) {
          auto c = static_cast<uint8_t>(s[i]);
          v.str[i] = static_cast<char>(up ? cm.upper(c) : cm.lower(c));
        }
        break;
      }
      case Op::Alltrim:
      case Op::Rtrim:
      case Op::Ltrim: {
        const std::string& s = arg(n, 0).str;
        size_t b = 0;
        size_t e = s.size();
        if (n.op != Op::Rtrim) {
          while (b < e && s[b] == ' ') ++b;
        }
        if (n.op != Op::Ltrim) {
          while (e > b && s[e - 1] == ' ') --e;
        }
        v.str.assign(s, b, e - b);
        break;
      }
      case Op::Left:
      case Op::Right: {
        const std::string& s = arg(n, 0).str;
        double k = arg(n, 1).num;
        // A negative or NaN count becomes 0, and one beyond the text takes all of it.
        size_t len = std::min(s.size(), to_count(k));
        if (n.op == Op::Left) {
          v.str.assign(s, 0, len);
        } else {
          v.str.assign(s, s.size() - len, len);
        }
        break;
      }
      case Op::Substr: {
        const std::string& s = arg(n, 0).str;
        double start = arg(n, 1).num;
        // Positions count from 1. SUBSTR("ABCDE", 2, 3) gives b = 1 and len = min(4, 3), so "BCD".
        // A start below 1 reads from the first character; one past the end gives b = size and an
        // empty text.
        size_t b = start < 1 ? 0 : std::min(s.size(), to_count(start) - 1);
        size_t len = s.size() - b;
        if (n.nargs == 3) {
          double k = arg(n, 2).num;
          len = std::min(len, to_count(k));
        }
        v.str.assign(s, b, len);
        break;
      }
      case Op::Padr:
      case Op::Padl: {
        const ExprValue& a = arg(n, 0);
        text_of(a, v);  // v.str gets a's text
        size_t w = n.width;
        // Both kinds cut a text that is too long at its right end; they differ only in where
        // blanks are added.
        if (v.str.size() > w) {
          v.str.resize(w);
        } else if (n.op == Op::Padr) {
          v.str.append(w - v.str.size(), ' ');
        } else {
          v.str.insert(0, w - v.str.size(), ' ');
        }
        break;
      }
      case Op::Space:
        v.str.assign(n.width, ' ');
        break;
      case Op::Replicate: {
        const std::string& s = arg(n, 0).str;
        double k = arg(n, 1).num;
        v.str.clear();
        // Adds whole copies only and stops before the text would pass 65535 bytes. An empty `s`
        // never reaches that limit, but to_count bounds the number of passes.
        for (size_t i = 0; i < to_count(k) && v.str.size() + s.size() <= 65535; ++i)
          v.str.append(s);
        break;
      }
      case Op::Empty:
        v.log = is_empty(arg(n, 0), nodes[static_cast<size_t>(n.args[0])].type);
        break;
      case Op::Deleted:
        v.log = rec.deleted();
        break;
      case Op::Recno:
        v.num = rec.recno;
        break;
      case Op::Iif: {
        // Only the chosen branch is evaluated. All three value members are copied, so the type
        // need not be looked at.
        const ExprValue& r = arg(n, arg(n, 0).log ? 1 : 2);
        v.num = r.num;
        v.log = r.log;
        v.str.assign(r.str);
        break;
      }
      case Op::Len:
        v.num = static_cast<double>(arg(n, 0).str.size());
        break;
      case Op::Int:
        v.num = std::trunc(arg(n, 0).num);
        break;
      case Op::Abs:
        v.num = std::fabs(arg(n, 0).num);
        break;
      case Op::Round: {
        // Negative places round left of the point: ROUND(1234, -2) has p = 0.01, and 12.34 rounds
        // to 12, which gives 1200. The clamp keeps p finite and above zero.
        double p = std::pow(10.0, std::clamp(arg(n, 1).num, -18.0, 18.0));
        v.num = std::round(arg(n, 0).num * p) / p;
        break;
      }
      case Op::Year:
      case Op::Month:
      case Op::Day: {
        int64_t jd = to_day(arg(n, 0).num);
        // The empty date has year, month and day 0.
        if (jd <= 0) {
          v.num = 0;
          break;
        }
        int y, m, d;
        civil_from_julian(jd, y, m, d);
        v.num = n.op == Op::Year ? y : n.op == Op::Month ? m : d;
        break;
      }
      case Op::Chr: {
        double c = arg(n, 0).num;
        // The range is tested before the cast, since converting a double that does not fit the
        // type is undefined. Codes outside 0 to 255 give the zero byte.
        v.str.assign(1, static_cast<char>(static_cast<uint8_t>(c >= 0 && c <= 255 ? c : 0)));
        break;
      }
      case Op::Asc: {
        const std::string& s = arg(n, 0).str;
        // Through uint8_t, so codes above 127 do not come out negative.
        v.num = s.empty() ? 0 : static_cast<uint8_t>(s[0]);
        break;
      }
      case Op::Between: {
        ExprType t = nodes[static_cast<size_t>(n.args[0])].type;
        const ExprValue& x = arg(n, 0);
        if (t == ExprType::Character) {
          // Bounds use padded order, not the begins-with rule of Eq: "ABC" lies above an upper
          // bound of "AB", although "ABC" = "AB" holds.
          v.log = compare_padded(x.str, arg(n, 1).str) >= 0 &&
                  compare_padded(x.str, arg(n, 2).str) <= 0;
        } else if (t == ExprType::Logical) {
          v.log = x.log == arg(n, 1).log || x.log == arg(n, 2).log;
        } else {
          double a = x.num;
          v.log = a >= arg(n, 1).num && a <= arg(n, 2).num;
        }
        break;
      }
      case Op::Ttod:
        // The time is the fraction of the day, so the floor leaves the date.
        v.num = std::floor(arg(n, 0).num);
        break;
    }
    return v;
  }

  // Numbers are rounded to whole ones and lose their leading blanks: 42.7 becomes "43". One that
  // needs more than ten columns becomes ten asterisks. The choice rests on `a.type`, which
  // evaluation does not set, so it must be in place beforehand.
  static void text_of(const ExprValue& a, ExprValue& v) {
    if (a.type == ExprType::Character) {
      v.str.assign(a.str);
    } else if (a.type == ExprType::Numeric) {
      format_str(a.num, 10, 0, v.str);
      size_t b = v.str.find_first_not_of(' ');
      v.str.erase(0, b == std::string::npos ? v.str.size() : b);
    } else {
      char buf[8];
      dtos_from_julian(to_day(a.num), buf);
      v.str.assign(buf, 8);
    }
  }

  static bool is_empty(const ExprValue& a, ExprType t) {
    switch (t) {
      case ExprType::Character:
        return all_blank(a.str);
      case ExprType::Logical:
        return !a.log;
      default:
        return a.num == 0;
    }
  }

  // The left operand's type decides how both sides are read.
  bool compare(const Expr::Node& n) const {
    ExprType t = nodes[static_cast<size_t>(n.args[0])].type;
    const ExprValue& a = arg(n, 0);
    const ExprValue& b = arg(n, 1);
    int c;
    if (t == ExprType::Character) {
      if (n.op == Op::ExactEq) {
        // Here length counts as well: "A" and "A " differ.
        return a.str == b.str;
      }
      // The rule is one-sided: "ABC" = "AB" holds, "AB" = "ABC" does not. Any text equals an empty
      // right operand. A shorter left side is padded, so "AB" = "AB " holds.
      if (n.op == Op::Eq || n.op == Op::Ne) {
        // Without SET EXACT, a = b holds when a begins with b.
        bool eq = a.str.size() >= b.str.size()
                      ? std::memcmp(a.str.data(), b.str.data(), b.str.size()) == 0
                      : compare_padded(a.str, b.str) == 0;
        return n.op == Op::Eq ? eq : !eq;
      }
      c = compare_padded(a.str, b.str);
    } else if (t == ExprType::Logical) {
      c = int{a.log} - int{b.log};
    } else {
      c = a.num < b.num ? -1 : a.num > b.num ? 1 : 0;
    }
    switch (n.op) {
      case Op::Eq:
      case Op::ExactEq:
        return c == 0;
      case Op::Ne:
        return c != 0;
      case Op::Lt:
        return c < 0;
      case Op::Le:
        return c <= 0;
      case Op::Gt:
        return c > 0;
      default:
        return c >= 0;
    }
  }

  void field(const Expr::Node& n, ExprValue& v) const {
    // A record shorter than the layout (a damaged table) reads as blanks.
    if (size_t{n.offset} + n.field_width > rec.size) {
      v.str.assign(n.field_width, ' ');
      v.num = 0;
      v.log = false;
      if (n.type != ExprType::Character) v.str.clear();
      return;
    }
    const uint8_t* p = rec.data + n.offset;
    switch (n.field_type) {
      case 'C':
      case 'V':
      case 'Q':
        v.str.assign(reinterpret_cast<const char*>(p), n.field_width);
        break;
      case 'N':
      case 'F':
        v.num = parse_ascii_number(p, n.field_width);
        break;
      case 'I':
        // The cast to int32_t restores the sign: four 0xFF bytes are -1.
        v.num = n.field_width >= 4 ? static_cast<int32_t>(le32(p)) : 0;
        break;
      case 'B': {
        double d = 0;
        // memcpy because the field may start at any address. Infinities and NaN become 0 below,
        // which keeps them out of comparisons and keys.
        if (n.field_width >= 8) std::memcpy(&d, p, 8);
        v.num = std::isfinite(d) ? d : 0;
        break;
      }
      case 'Y': {
        int64_t y = 0;
        if (n.field_width >= 8) {
          uint64_t u = le32(p) | (uint64_t{le32(p + 4)} << 32);
          y = static_cast<int64_t>(u);
        }
        // Stored as a whole number of ten-thousandths: 125000 is 12.5.
        v.num = static_cast<double>(y) / 10000.0;
        break;
      }
      case 'D':
        v.num = static_cast<double>(
            julian_from_dtos(std::string_view(reinterpret_cast<const char*>(p), n.field_width)));
        break;
      case 'T': {
        if (n.field_width < 8) {
          v.num = 0;
          break;
        }
        auto jd = static_cast<int32_t>(le32(p));
        auto ms = static_cast<int32_t>(le32(p + 4));
        // Day number plus the fraction of the day: 43200000 ms adds 0.5. Without a positive day
        // the value is the empty date, whatever the time says.
        v.num = jd <= 0 ? 0 : jd + ms / 86400000.0;
        break;
      }
      case 'L':
        // Any other byte, a blank included, is false.
        v.log = *p == 'T' || *p == 't' || *p == 'Y' || *p == 'y';
        break;
      default:
        break;
    }
  }
};

}  // namespace

// The reference points into the root node, so the next eval, test or key on this expression
// overwrites it. Copy the value to keep it longer.
const ExprValue& Expr::eval(const RecordView& rec) const {
  Evaluator ev{nodes_, rec, *case_map_};
  return ev.eval(root_);
}

// An expression of any type can serve as a filter: text passes when it is not blank, numbers and
// dates when they are not 0.
bool Expr::test(const RecordView& rec) const {
  const ExprValue& v = eval(rec);
  switch (type()) {
    case ExprType::Logical:
      return v.log;
    case ExprType::Character:
      return !all_blank(v.str);
    default:
      return v.num != 0;
  }
}

void Expr::key_of_number(KeyKind kind, double value, std::string& out) {
  uint8_t buf[8];
  if (kind == KeyKind::Integer) {
    // Only NaN differs from itself; it becomes 0. The clamp comes before the cast, which would be
    // undefined outside 32 bits: 5e9 becomes 2147483647. The cast drops a fraction, so 3.9 gives
    // key 3.
    double c = value == value ? std::clamp(value, -2147483648.0, 2147483647.0) : 0.0;
    encode_int_key(static_cast<int32_t>(c), buf);
    out.assign(reinterpret_cast<const char*>(buf), 4);
  } else {
    encode_double_key(value, buf);
    out.assign(reinterpret_cast<const char*>(buf), 8);
  }
}

// Keys of one expression have a fixed length: the expression's width for text, 1 byte for logical,
// 4 for integer and 8 for the other kinds.
void Expr::key(const RecordView& rec, std::string& out) const {
  const ExprValue& v = eval(rec);
  KeyKind kind = key_kind();
  switch (kind) {
    case KeyKind::Character: {
      size_t w = width();
      // Cut first, then padded, so `w - out.size()` cannot go below zero. "AB" with width 4
      // becomes "AB" and two blanks.
      out.assign(v.str, 0, std::min(w, v.str.size()));
      out.append(w - out.size(), ' ');
      break;
    }
    case KeyKind::Logical:
      out.assign(1, v.log ? 'T' : 'F');
      break;
    default: {
      uint8_t buf[8];
      // Must encode just as key_of_number does. If the two drift apart, a key made from a plain
      // number no longer matches the one made from a record.
      if (kind == KeyKind::Integer) {
        double c = v.num == v.num ? std::clamp(v.num, -2147483648.0, 2147483647.0) : 0.0;
        encode_int_key(static_cast<int32_t>(c), buf);
        out.assign(reinterpret_cast<const char*>(buf), 4);
      } else {
        encode_double_key(v.num, buf);
        out.assign(reinterpret_cast<const char*>(buf), 8);
      }
      break;
    }
  }
}

}  // namespace xbase
