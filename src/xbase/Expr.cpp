#include "xbase/Expr.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace xbase {

const char* to_string(ExprType type) {
  switch (type) {
    case ExprType::Character:
      return "character";
    case ExprType::Numeric:
      return "numeric";
    case ExprType::Date:
      return "date";
    case ExprType::DateTime:
      return "datetime";
    case ExprType::Logical:
      return "logical";
  }
  return "?";
}

namespace {

enum class Op : uint8_t {
  Field,
  Const,
  Concat,
  ConcatTrim,
  Add,
  Sub,
  Mul,
  Div,
  Mod,
  Neg,
  DateAdd,
  DateSub,
  DateDiff,
  Eq,
  ExactEq,
  Ne,
  Lt,
  Le,
  Gt,
  Ge,
  Contains,
  And,
  Or,
  Not,
  Str,
  Val,
  Dtos,
  Upper,
  Lower,
  Left,
  Right,
  Substr,
  Alltrim,
  Rtrim,
  Ltrim,
  Empty,
  Deleted,
  Recno,
  Iif,
  Len,
  Int,
  Abs,
  Round,
  Padr,
  Padl,
  Space,
  Replicate,
  Year,
  Month,
  Day,
  Chr,
  Asc,
  Between,
  Ttod,
};

bool is_numberish(ExprType t) {
  return t == ExprType::Numeric || t == ExprType::Date || t == ExprType::DateTime;
}

double parse_ascii_number(const uint8_t* p, size_t n) {
  size_t i = 0;
  while (i < n && p[i] == ' ') ++i;
  bool neg = false;
  if (i < n && (p[i] == '-' || p[i] == '+')) {
    neg = p[i] == '-';
    ++i;
  }
  uint64_t mant = 0;
  int digits = 0;
  int frac = 0;
  bool seen_point = false;
  for (; i < n; ++i) {
    uint8_t c = p[i];
    if (c >= '0' && c <= '9') {
      if (digits < 18) {
        mant = mant * 10 + (c - '0');
        ++digits;
        if (seen_point) ++frac;
      } else if (!seen_point) {
        --frac;  // more integer digits than we keep: scale up at the end
      }
    } else if (c == '.' && !seen_point) {
      seen_point = true;
    } else {
      break;
    }
  }
  double v = static_cast<double>(mant);
  if (frac > 0) {
    v /= std::pow(10.0, frac);
  } else if (frac < 0) {
    v *= std::pow(10.0, -frac);
  }
  return neg ? -v : v;
}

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
  for (int d = std::clamp(decimals, 0, 18); d >= 0; --d) {
    double scaled = std::fabs(v) * std::pow(10.0, d);
    if (scaled >= 9.2e18) break;
    auto r = static_cast<uint64_t>(std::floor(scaled + 0.5 + scaled * 4e-16));
    char digits[32];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + r % 10);
      r /= 10;
    } while (r != 0 || n <= d);
    bool negative = v < 0;
    bool all_zero = true;
    for (int i = 0; i < n; ++i) all_zero = all_zero && digits[i] == '0';
    if (all_zero) negative = false;
    int len = n + (d > 0 ? 1 : 0) + (negative ? 1 : 0);
    if (len > width) continue;
    out.assign(static_cast<size_t>(width - len), ' ');
    if (negative) out.push_back('-');
    for (int i = n - 1; i >= 0; --i) {
      out.push_back(digits[i]);
      if (i == d && d > 0) out.push_back('.');
    }
    return;
  }
  out.assign(static_cast<size_t>(width), '*');
}

// A count taken from a number (lengths, positions): NaN and negatives are 0, and anything
// beyond the longest text we make is cut, so no conversion can overflow.
size_t to_count(double v) {
  if (!(v > 0)) return 0;
  return v >= 65536.0 ? size_t{65536} : static_cast<size_t>(v);
}

// A Julian day from a number; outside any calendar date (or NaN) it is 0, the empty date.
int64_t to_day(double v) {
  if (!(v >= 1 && v < 1e8)) return 0;
  return static_cast<int64_t>(std::floor(v));
}

bool all_blank(const std::string& s) {
  for (char c : s) {
    if (c != ' ') return false;
  }
  return true;
}

// xBase comparison of texts: the shorter one counts as padded with blanks.
int compare_padded(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  int c = std::memcmp(a.data(), b.data(), n);
  if (c != 0) return c < 0 ? -1 : 1;
  const std::string& longer = a.size() > b.size() ? a : b;
  for (size_t i = n; i < longer.size(); ++i) {
    auto ch = static_cast<unsigned char>(longer[i]);
    if (ch != ' ') {
      bool longer_is_a = &longer == &a;
      return (ch > ' ') == longer_is_a ? 1 : -1;
    }
  }
  return 0;
}

}  // namespace

struct Expr::Node {
  Op op = Op::Const;
  ExprType type = ExprType::Logical;
  uint16_t width = 0;  // character results
  int args[3] = {-1, -1, -1};
  int nargs = 0;
  // Field references
  char field_type = 0;
  uint32_t offset = 0;
  uint16_t field_width = 0;
  mutable ExprValue v;
};

namespace {

struct FunctionInfo {
  const char* name;
  Op op;
  int min_args;
  int max_args;
};

constexpr FunctionInfo kFunctions[] = {
    {"STR", Op::Str, 1, 3},     {"VAL", Op::Val, 1, 1},         {"DTOS", Op::Dtos, 1, 1},
    {"UPPER", Op::Upper, 1, 1}, {"LOWER", Op::Lower, 1, 1},     {"LEFT", Op::Left, 2, 2},
    {"RIGHT", Op::Right, 2, 2}, {"SUBSTR", Op::Substr, 2, 3},   {"ALLTRIM", Op::Alltrim, 1, 1},
    {"TRIM", Op::Rtrim, 1, 1},  {"RTRIM", Op::Rtrim, 1, 1},     {"LTRIM", Op::Ltrim, 1, 1},
    {"EMPTY", Op::Empty, 1, 1}, {"DELETED", Op::Deleted, 0, 0}, {"RECNO", Op::Recno, 0, 0},
    {"IIF", Op::Iif, 3, 3},     {"LEN", Op::Len, 1, 1},         {"INT", Op::Int, 1, 1},
    {"ABS", Op::Abs, 1, 1},     {"ROUND", Op::Round, 2, 2},     {"PADR", Op::Padr, 2, 2},
    {"PADL", Op::Padl, 2, 2},   {"SPACE", Op::Space, 1, 1},     {"REPLICATE", Op::Replicate, 2, 2},
    {"YEAR", Op::Year, 1, 1},   {"MONTH", Op::Month, 1, 1},     {"DAY", Op::Day, 1, 1},
    {"CHR", Op::Chr, 1, 1},     {"ASC", Op::Asc, 1, 1},         {"BETWEEN", Op::Between, 3, 3},
    {"TTOD", Op::Ttod, 1, 1},
};

// Full name or an abbreviation of at least four letters.
const FunctionInfo* find_function(const std::string& upper_name) {
  for (const FunctionInfo& f : kFunctions) {
    std::string_view full = f.name;
    if (upper_name == full) return &f;
  }
  if (upper_name.size() >= 4) {
    for (const FunctionInfo& f : kFunctions) {
      std::string_view full = f.name;
      if (full.size() > upper_name.size() && full.substr(0, upper_name.size()) == upper_name) {
        return &f;
      }
    }
  }
  return nullptr;
}

std::string to_upper_ascii(std::string_view s) {
  std::string r(s);
  for (char& c : r) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return r;
}

}  // namespace

class ExprParser {
 public:
  ExprParser(Expr& e, std::string_view text, std::span<const FieldLayout> fields)
      : e_(e), s_(text), fields_(fields) {}

  Status parse() {
    Result<int> root = parse_or();
    if (!root.ok()) return root.error();
    skip_space();
    if (pos_ < s_.size()) return fail("unexpected text");
    e_.root_ = *root;
    return {};
  }

 private:
  using Node = Expr::Node;

  Error fail(const std::string& what) const {
    return make_error(ErrorKind::Invalid, what + " at position " + std::to_string(pos_ + 1) +
                                              " in expression \"" + std::string(s_) + "\"");
  }
  Error type_error(const char* what) const {
    return make_error(ErrorKind::Invalid, std::string("type mismatch: ") + what +
                                              " in expression \"" + std::string(s_) + "\"");
  }

  void skip_space() {
    while (pos_ < s_.size() &&
           (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n')) {
      ++pos_;
    }
  }

  // Matches a dotted operator such as ".AND." (case-insensitive).
  bool accept_dotted(std::string_view word) {
    skip_space();
    if (pos_ + word.size() > s_.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
      char c = s_[pos_ + i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      if (c != word[i]) return false;
    }
    pos_ += word.size();
    return true;
  }

  bool accept(std::string_view tok) {
    skip_space();
    if (s_.substr(pos_, tok.size()) == tok) {
      pos_ += tok.size();
      return true;
    }
    return false;
  }

  int add(Node n) {
    e_.nodes_.push_back(std::move(n));
    if (e_.nodes_.size() > 4096) too_big_ = true;
    return static_cast<int>(e_.nodes_.size() - 1);
  }
  Node& at(int i) { return e_.nodes_[static_cast<size_t>(i)]; }

  int make(Op op, ExprType type, uint16_t width, std::initializer_list<int> args) {
    Node n;
    n.op = op;
    n.type = type;
    n.width = width;
    for (int a : args) n.args[n.nargs++] = a;
    return add(std::move(n));
  }

  Result<int> parse_or() {
    if (++depth_ > 200) return fail("expression nested too deeply");
    Result<int> left = parse_and();
    if (!left.ok()) return left;
    int l = *left;
    while (accept_dotted(".OR.")) {
      Result<int> right = parse_and();
      if (!right.ok()) return right;
      if (at(l).type != ExprType::Logical || at(*right).type != ExprType::Logical) {
        return type_error(".OR. needs logical operands");
      }
      l = make(Op::Or, ExprType::Logical, 0, {l, *right});
    }
    --depth_;
    return l;
  }

  Result<int> parse_and() {
    Result<int> left = parse_not();
    if (!left.ok()) return left;
    int l = *left;
    while (accept_dotted(".AND.")) {
      Result<int> right = parse_not();
      if (!right.ok()) return right;
      if (at(l).type != ExprType::Logical || at(*right).type != ExprType::Logical) {
        return type_error(".AND. needs logical operands");
      }
      l = make(Op::And, ExprType::Logical, 0, {l, *right});
    }
    return l;
  }

  Result<int> parse_not() {
    skip_space();
    bool bang =
        pos_ < s_.size() && s_[pos_] == '!' && (pos_ + 1 >= s_.size() || s_[pos_ + 1] != '=');
    if (bang || accept_dotted(".NOT.")) {
      if (bang) ++pos_;
      if (++depth_ > 200) return fail("expression nested too deeply");
      Result<int> inner = parse_not();
      --depth_;
      if (!inner.ok()) return inner;
      if (at(*inner).type != ExprType::Logical) return type_error(".NOT. needs a logical operand");
      return make(Op::Not, ExprType::Logical, 0, {*inner});
    }
    return parse_compare();
  }

  Result<int> parse_compare() {
    Result<int> left = parse_additive();
    if (!left.ok()) return left;
    skip_space();
    static constexpr std::pair<std::string_view, Op> kOps[] = {
        {"==", Op::ExactEq}, {"<>", Op::Ne}, {"!=", Op::Ne}, {"<=", Op::Le}, {">=", Op::Ge},
        {"=", Op::Eq},       {"#", Op::Ne},  {"<", Op::Lt},  {">", Op::Gt},  {"$", Op::Contains}};
    for (const auto& [tok, op] : kOps) {
      if (accept(tok)) {
        Result<int> right = parse_additive();
        if (!right.ok()) return right;
        ExprType a = at(*left).type;
        ExprType b = at(*right).type;
        bool same = a == b || (is_numberish(a) && is_numberish(b));
        if (!same) return type_error("operands of a comparison differ in type");
        if (op == Op::Contains && a != ExprType::Character) {
          return type_error("$ needs character operands");
        }
        return make(op, ExprType::Logical, 0, {*left, *right});
      }
    }
    return left;
  }

  Result<int> parse_additive() {
    Result<int> left = parse_multiplicative();
    if (!left.ok()) return left;
    int l = *left;
    for (;;) {
      skip_space();
      if (pos_ >= s_.size()) break;
      char c = s_[pos_];
      if (c != '+' && c != '-') break;
      ++pos_;
      Result<int> right = parse_multiplicative();
      if (!right.ok()) return right;
      int r = *right;
      ExprType a = at(l).type;
      ExprType b = at(r).type;
      if (a == ExprType::Character && b == ExprType::Character) {
        int w = at(l).width + at(r).width;
        if (w > 65535) return fail("text too long");
        l = make(c == '+' ? Op::Concat : Op::ConcatTrim, ExprType::Character,
                 static_cast<uint16_t>(w), {l, r});
      } else if (a == ExprType::Numeric && b == ExprType::Numeric) {
        l = make(c == '+' ? Op::Add : Op::Sub, ExprType::Numeric, 0, {l, r});
      } else if ((a == ExprType::Date || a == ExprType::DateTime) && b == ExprType::Numeric) {
        l = make(c == '+' ? Op::DateAdd : Op::DateSub, a, 0, {l, r});
      } else if (c == '+' && a == ExprType::Numeric &&
                 (b == ExprType::Date || b == ExprType::DateTime)) {
        l = make(Op::DateAdd, b, 0, {r, l});
      } else if (c == '-' && a == b && (a == ExprType::Date || a == ExprType::DateTime)) {
        l = make(Op::DateDiff, ExprType::Numeric, 0, {l, r});
      } else {
        return type_error(c == '+' ? "operands of + do not fit" : "operands of - do not fit");
      }
    }
    return l;
  }

  Result<int> parse_multiplicative() {
    Result<int> left = parse_unary();
    if (!left.ok()) return left;
    int l = *left;
    for (;;) {
      skip_space();
      if (pos_ >= s_.size()) break;
      char c = s_[pos_];
      if (c != '*' && c != '/' && c != '%') break;
      ++pos_;
      Result<int> right = parse_unary();
      if (!right.ok()) return right;
      if (at(l).type != ExprType::Numeric || at(*right).type != ExprType::Numeric) {
        return type_error("arithmetic needs numeric operands");
      }
      Op op = c == '*' ? Op::Mul : c == '/' ? Op::Div : Op::Mod;
      l = make(op, ExprType::Numeric, 0, {l, *right});
    }
    return l;
  }

  Result<int> parse_unary() {
    skip_space();
    if (pos_ < s_.size() && (s_[pos_] == '-' || s_[pos_] == '+')) {
      bool neg = s_[pos_] == '-';
      ++pos_;
      if (++depth_ > 200) return fail("expression nested too deeply");
      Result<int> inner = parse_unary();
      --depth_;
      if (!inner.ok()) return inner;
      if (at(*inner).type != ExprType::Numeric) return type_error("sign needs a number");
      return neg ? make(Op::Neg, ExprType::Numeric, 0, {*inner}) : *inner;
    }
    return parse_primary();
  }

  static bool is_ident_start(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  }
  static bool is_ident(char c) { return is_ident_start(c) || (c >= '0' && c <= '9'); }

  // Integer value of a constant argument, if it is one.
  bool constant_int(int node, int& out) {
    const Node& n = at(node);
    if (n.op != Op::Const || n.type != ExprType::Numeric) return false;
    double v = n.v.num;
    if (!(v >= -65536 && v <= 65536)) return false;
    out = static_cast<int>(v);
    return true;
  }

  Result<int> parse_primary() {
    if (too_big_) return fail("expression too long");
    skip_space();
    if (pos_ >= s_.size()) return fail("unexpected end");
    char c = s_[pos_];
    if (c == '(') {
      ++pos_;
      Result<int> inner = parse_or();
      if (!inner.ok()) return inner;
      if (!accept(")")) return fail("missing )");
      return inner;
    }
    if (c == '"' || c == '\'' || c == '[') {
      char close = c == '[' ? ']' : c;
      size_t end = s_.find(close, pos_ + 1);
      if (end == std::string_view::npos) return fail("unterminated string");
      Node n;
      n.op = Op::Const;
      n.type = ExprType::Character;
      n.v.type = ExprType::Character;
      n.v.str.assign(s_.substr(pos_ + 1, end - pos_ - 1));
      if (n.v.str.size() > 65535) return fail("text too long");
      n.width = static_cast<uint16_t>(n.v.str.size());
      pos_ = end + 1;
      return add(std::move(n));
    }
    if ((c >= '0' && c <= '9') ||
        (c == '.' && pos_ + 1 < s_.size() && s_[pos_ + 1] >= '0' && s_[pos_ + 1] <= '9')) {
      size_t start = pos_;
      while (pos_ < s_.size() && ((s_[pos_] >= '0' && s_[pos_] <= '9') || s_[pos_] == '.')) ++pos_;
      Node n;
      n.op = Op::Const;
      n.type = n.v.type = ExprType::Numeric;
      std::string_view digits = s_.substr(start, pos_ - start);
      n.v.num = parse_ascii_number(reinterpret_cast<const uint8_t*>(digits.data()), digits.size());
      return add(std::move(n));
    }
    if (c == '.') {
      for (const char* lit : {".T.", ".F.", ".Y.", ".N."}) {
        if (accept_dotted(lit)) {
          Node n;
          n.op = Op::Const;
          n.type = n.v.type = ExprType::Logical;
          n.v.log = lit[1] == 'T' || lit[1] == 'Y';
          return add(std::move(n));
        }
      }
      return fail("unexpected '.'");
    }
    if (c == '{') {  // {} is the empty date
      if (accept("{") && accept("}")) {
        Node n;
        n.op = Op::Const;
        n.type = n.v.type = ExprType::Date;
        return add(std::move(n));
      }
      return fail("only the empty date {} is supported");
    }
    if (!is_ident_start(c)) return fail("unexpected character");
    size_t start = pos_;
    while (pos_ < s_.size() && is_ident(s_[pos_])) ++pos_;
    std::string name = to_upper_ascii(s_.substr(start, pos_ - start));
    skip_space();
    if (accept("->")) {  // alias->field: the alias is always this table
      skip_space();
      start = pos_;
      while (pos_ < s_.size() && is_ident(s_[pos_])) ++pos_;
      if (start == pos_) return fail("field name expected after ->");
      name = to_upper_ascii(s_.substr(start, pos_ - start));
      return field_ref(name);
    }
    if (pos_ < s_.size() && s_[pos_] == '(') {
      ++pos_;
      return call(name);
    }
    return field_ref(name);
  }

  Result<int> field_ref(const std::string& name) {
    // Tables of a database container keep long field names in the container; the table itself
    // holds the first ten characters, which is what such a name is matched against.
    bool found = false;
    for (const FieldLayout& f : fields_) found = found || to_upper_ascii(f.name) == name;
    std::string wanted = found || name.size() <= 10 ? name : name.substr(0, 10);
    for (const FieldLayout& f : fields_) {
      if (to_upper_ascii(f.name) != wanted) continue;
      Node n;
      n.op = Op::Field;
      n.field_type = f.type;
      n.offset = f.offset;
      n.field_width = f.width;
      switch (f.type) {
        case 'C':
        case 'V':
        case 'Q':
          n.type = ExprType::Character;
          n.width = f.width;
          break;
        case 'N':
        case 'F':
        case 'I':
        case 'B':
        case 'Y':
          n.type = ExprType::Numeric;
          break;
        case 'D':
          n.type = ExprType::Date;
          break;
        case 'T':
          n.type = ExprType::DateTime;
          break;
        case 'L':
          n.type = ExprType::Logical;
          break;
        default:
          return make_error(ErrorKind::Invalid, "field " + name + " of type " +
                                                    std::string(1, f.type) +
                                                    " cannot be used in an expression");
      }
      n.v.type = n.type;
      return add(std::move(n));
    }
    return make_error(ErrorKind::Invalid,
                      "unknown field " + name + " in expression \"" + std::string(s_) + "\"");
  }

  Result<int> call(const std::string& name) {
    const FunctionInfo* f = find_function(name);
    if (f == nullptr) {
      return make_error(ErrorKind::Invalid, "unknown function " + name + "() in expression \"" +
                                                std::string(s_) + "\"");
    }
    int args[3] = {-1, -1, -1};
    int nargs = 0;
    skip_space();
    if (!accept(")")) {
      for (;;) {
        if (nargs == 3) return fail("too many arguments to " + std::string(f->name) + "()");
        if (++depth_ > 200) return fail("expression nested too deeply");
        Result<int> a = parse_or();
        --depth_;
        if (!a.ok()) return a;
        args[nargs++] = *a;
        if (accept(")")) break;
        if (!accept(",")) return fail("expected , or )");
      }
    }
    if (nargs < f->min_args || nargs > f->max_args) {
      return make_error(ErrorKind::Invalid, "wrong number of arguments to " + std::string(f->name) +
                                                "() in expression \"" + std::string(s_) + "\"");
    }
    return typed_call(*f, args, nargs);
  }

  Result<int> typed_call(const FunctionInfo& f, const int* args, int nargs) {
    auto type_of = [&](int i) { return at(args[i]).type; };
    auto need = [&](int i, ExprType t) -> bool {
      return i >= nargs || type_of(i) == t ||
             (t == ExprType::Date && type_of(i) == ExprType::DateTime);
    };
    std::string bad = std::string("wrong argument type to ") + f.name + "()";
    Node n;
    n.op = f.op;
    n.nargs = nargs;
    for (int i = 0; i < nargs; ++i) n.args[i] = args[i];
    uint16_t w0 = nargs > 0 ? at(args[0]).width : 0;
    int k = 0;
    switch (f.op) {
      case Op::Str: {
        if (!need(0, ExprType::Numeric) || !need(1, ExprType::Numeric) ||
            !need(2, ExprType::Numeric)) {
          return type_error(bad.c_str());
        }
        int width = 10;
        if (nargs > 1 && !constant_int(args[1], width)) return fail("STR() width must be a number");
        if (width < 0 || width > 255) return fail("STR() width out of range");
        n.type = ExprType::Character;
        n.width = static_cast<uint16_t>(width);
        break;
      }
      case Op::Val:
        if (!need(0, ExprType::Character)) return type_error(bad.c_str());
        n.type = ExprType::Numeric;
        break;
      case Op::Dtos:
        if (!need(0, ExprType::Date)) return type_error(bad.c_str());
        n.type = ExprType::Character;
        n.width = 8;
        break;
      case Op::Upper:
      case Op::Lower:
      case Op::Alltrim:
      case Op::Rtrim:
      case Op::Ltrim:
        if (!need(0, ExprType::Character)) return type_error(bad.c_str());
        n.type = ExprType::Character;
        n.width = w0;
        break;
      case Op::Left:
      case Op::Right:
        if (!need(0, ExprType::Character) || !need(1, ExprType::Numeric))
          return type_error(bad.c_str());
        n.type = ExprType::Character;
        n.width = constant_int(args[1], k) ? static_cast<uint16_t>(std::clamp(k, 0, int{w0})) : w0;
        break;
      case Op::Substr: {
        if (!need(0, ExprType::Character) || !need(1, ExprType::Numeric) ||
            !need(2, ExprType::Numeric)) {
          return type_error(bad.c_str());
        }
        int start = 1;
        int width = w0;
        if (constant_int(args[1], start)) width = std::max(0, int{w0} - std::max(start, 1) + 1);
        if (nargs == 3 && constant_int(args[2], k)) width = std::clamp(k, 0, width);
        n.type = ExprType::Character;
        n.width = static_cast<uint16_t>(width);
        break;
      }
      case Op::Padr:
      case Op::Padl:
      case Op::Space:
      case Op::Replicate: {
        int count_arg = f.op == Op::Space ? 0 : 1;
        if (f.op != Op::Space && f.op != Op::Replicate && type_of(0) == ExprType::Logical) {
          return type_error(bad.c_str());
        }
        if (f.op == Op::Replicate && !need(0, ExprType::Character)) return type_error(bad.c_str());
        if (!need(count_arg, ExprType::Numeric)) return type_error(bad.c_str());
        if (!constant_int(args[count_arg], k) || k < 0 || k > 65535) {
          return fail(std::string(f.name) + "() length must be a number");
        }
        int width = f.op == Op::Replicate ? int{w0} * k : k;
        if (width > 65535) return fail("text too long");
        n.type = ExprType::Character;
        n.width = static_cast<uint16_t>(width);
        break;
      }
      case Op::Empty:
        n.type = ExprType::Logical;
        break;
      case Op::Deleted:
        n.type = ExprType::Logical;
        break;
      case Op::Recno:
        n.type = ExprType::Numeric;
        break;
      case Op::Iif: {
        if (type_of(0) != ExprType::Logical) return type_error(bad.c_str());
        ExprType a = type_of(1);
        ExprType b = type_of(2);
        if (a != b) return type_error("IIF() branches differ in type");
        n.type = a;
        n.width = std::max(at(args[1]).width, at(args[2]).width);
        break;
      }
      case Op::Len:
        if (!need(0, ExprType::Character)) return type_error(bad.c_str());
        n.type = ExprType::Numeric;
        break;
      case Op::Int:
      case Op::Abs:
        if (!need(0, ExprType::Numeric)) return type_error(bad.c_str());
        n.type = ExprType::Numeric;
        break;
      case Op::Round:
        if (!need(0, ExprType::Numeric) || !need(1, ExprType::Numeric))
          return type_error(bad.c_str());
        n.type = ExprType::Numeric;
        break;
      case Op::Year:
      case Op::Month:
      case Op::Day:
        if (!need(0, ExprType::Date)) return type_error(bad.c_str());
        n.type = ExprType::Numeric;
        break;
      case Op::Chr:
        if (!need(0, ExprType::Numeric)) return type_error(bad.c_str());
        n.type = ExprType::Character;
        n.width = 1;
        break;
      case Op::Asc:
        if (!need(0, ExprType::Character)) return type_error(bad.c_str());
        n.type = ExprType::Numeric;
        break;
      case Op::Between: {
        ExprType a = type_of(0);
        for (int i = 1; i < 3; ++i) {
          ExprType b = type_of(i);
          if (!(a == b || (is_numberish(a) && is_numberish(b)))) return type_error(bad.c_str());
        }
        n.type = ExprType::Logical;
        break;
      }
      case Op::Ttod:
        if (!need(0, ExprType::Date)) return type_error(bad.c_str());
        n.type = ExprType::Date;
        break;
      default:
        return fail("internal: unexpected function");
    }
    n.v.type = n.type;
    return add(std::move(n));
  }

  Expr& e_;
  std::string_view s_;
  std::span<const FieldLayout> fields_;
  size_t pos_ = 0;
  int depth_ = 0;
  bool too_big_ = false;
};

Expr::Expr() = default;
Expr::Expr(Expr&&) noexcept = default;
Expr& Expr::operator=(Expr&&) noexcept = default;
Expr::~Expr() = default;

Result<Expr> Expr::compile(std::string_view text, std::span<const FieldLayout> fields,
                           uint8_t codepage_mark) {
  Expr e;
  e.text_.assign(text);
  e.case_map_ = std::make_unique<CaseMap>(codepage_mark);
  e.nodes_.reserve(16);
  ExprParser parser(e, e.text_, fields);
  Status st = parser.parse();
  if (!st.ok()) return st.error();
  for (Node& n : e.nodes_) n.v.str.reserve(n.width);
  return e;
}

ExprType Expr::type() const { return nodes_[static_cast<size_t>(root_)].type; }
uint16_t Expr::width() const { return nodes_[static_cast<size_t>(root_)].width; }

KeyKind Expr::key_kind() const {
  const Node& r = nodes_[static_cast<size_t>(root_)];
  switch (r.type) {
    case ExprType::Character:
      return KeyKind::Character;
    case ExprType::Numeric:
      return r.op == Op::Field && r.field_type == 'I' ? KeyKind::Integer : KeyKind::Numeric;
    case ExprType::Date:
      return KeyKind::Date;
    case ExprType::DateTime:
      return KeyKind::DateTime;
    case ExprType::Logical:
      return KeyKind::Logical;
  }
  return KeyKind::Character;
}

std::vector<uint32_t> Expr::field_offsets() const {
  std::vector<uint32_t> out;
  for (const Node& n : nodes_) {
    if (n.op == Op::Field && std::find(out.begin(), out.end(), n.offset) == out.end())
      out.push_back(n.offset);
  }
  return out;
}

uint16_t Expr::key_size() const {
  KeyKind k = key_kind();
  return k == KeyKind::Character ? width() : static_cast<uint16_t>(fixed_key_size(k));
}

namespace {

// Evaluation is a recursive walk over the node array; every node writes into its own value.
struct Evaluator {
  const std::vector<Expr::Node>& nodes;
  const RecordView& rec;
  const CaseMap& cm;

  const ExprValue& arg(const Expr::Node& n, int i) const { return eval(n.args[i]); }

  const ExprValue& eval(int index) const {
    const Expr::Node& n = nodes[static_cast<size_t>(index)];
    ExprValue& v = n.v;
    switch (n.op) {
      case Op::Const:
        break;
      case Op::Field:
        field(n, v);
        break;
      case Op::Concat: {
        const ExprValue& a = arg(n, 0);
        v.str.assign(a.str);
        v.str.append(arg(n, 1).str);
        break;
      }
      case Op::ConcatTrim: {  // a - b: a's trailing blanks move to the end
        const ExprValue& a = arg(n, 0);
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
        v.num = d == 0 ? 0 : arg(n, 0).num / d;
        break;
      }
      case Op::Mod: {
        double a = arg(n, 0).num;
        double d = arg(n, 1).num;
        v.num = d == 0 ? 0 : a - d * std::floor(a / d);
        break;
      }
      case Op::Neg:
        v.num = -arg(n, 0).num;
        break;
      case Op::DateAdd: {
        double a = arg(n, 0).num;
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
        v.log = arg(n, 1).str.find(needle) != std::string::npos;
        break;
      }
      case Op::And:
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
        if (n.nargs > 2) d = static_cast<int>(std::min<size_t>(to_count(arg(n, 2).num), 18));
        format_str(x, n.width, d, v.str);
        break;
      }
      case Op::Val: {
        const std::string& s = arg(n, 0).str;
        v.num = parse_ascii_number(reinterpret_cast<const uint8_t*>(s.data()), s.size());
        break;
      }
      case Op::Dtos: {
        char buf[8];
        dtos_from_julian(to_day(arg(n, 0).num), buf);
        v.str.assign(buf, 8);
        break;
      }
      case Op::Upper:
      case Op::Lower: {
        const std::string& s = arg(n, 0).str;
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
        double p = std::pow(10.0, std::clamp(arg(n, 1).num, -18.0, 18.0));
        v.num = std::round(arg(n, 0).num * p) / p;
        break;
      }
      case Op::Year:
      case Op::Month:
      case Op::Day: {
        int64_t jd = to_day(arg(n, 0).num);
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
        v.str.assign(1, static_cast<char>(static_cast<uint8_t>(c >= 0 && c <= 255 ? c : 0)));
        break;
      }
      case Op::Asc: {
        const std::string& s = arg(n, 0).str;
        v.num = s.empty() ? 0 : static_cast<uint8_t>(s[0]);
        break;
      }
      case Op::Between: {
        ExprType t = nodes[static_cast<size_t>(n.args[0])].type;
        const ExprValue& x = arg(n, 0);
        if (t == ExprType::Character) {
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
        v.num = std::floor(arg(n, 0).num);
        break;
    }
    return v;
  }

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

  bool compare(const Expr::Node& n) const {
    ExprType t = nodes[static_cast<size_t>(n.args[0])].type;
    const ExprValue& a = arg(n, 0);
    const ExprValue& b = arg(n, 1);
    int c;
    if (t == ExprType::Character) {
      if (n.op == Op::ExactEq) {
        return a.str == b.str;
      }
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
        v.num = n.field_width >= 4 ? static_cast<int32_t>(le32(p)) : 0;
        break;
      case 'B': {
        double d = 0;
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
        v.num = jd <= 0 ? 0 : jd + ms / 86400000.0;
        break;
      }
      case 'L':
        v.log = *p == 'T' || *p == 't' || *p == 'Y' || *p == 'y';
        break;
      default:
        break;
    }
  }
};

}  // namespace

const ExprValue& Expr::eval(const RecordView& rec) const {
  Evaluator ev{nodes_, rec, *case_map_};
  return ev.eval(root_);
}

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
    double c = value == value ? std::clamp(value, -2147483648.0, 2147483647.0) : 0.0;
    encode_int_key(static_cast<int32_t>(c), buf);
    out.assign(reinterpret_cast<const char*>(buf), 4);
  } else {
    encode_double_key(value, buf);
    out.assign(reinterpret_cast<const char*>(buf), 8);
  }
}

void Expr::key(const RecordView& rec, std::string& out) const {
  const ExprValue& v = eval(rec);
  KeyKind kind = key_kind();
  switch (kind) {
    case KeyKind::Character: {
      size_t w = width();
      out.assign(v.str, 0, std::min(w, v.str.size()));
      out.append(w - out.size(), ' ');
      break;
    }
    case KeyKind::Logical:
      out.assign(1, v.log ? 'T' : 'F');
      break;
    default: {
      uint8_t buf[8];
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
