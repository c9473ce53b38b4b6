// Compiling expressions: the recursive-descent parser that turns the text into a node array,
// with types and widths settled and every error reported; the evaluator is ExprEval.cpp.
#include "xbase/Expr.h"

#include <algorithm>
#include <cstring>

#include "xbase/ExprParts.h"

namespace xbase {

using expr::Op;
using expr::parse_ascii_number;

// The names are plain lower-case words ready to be put into a message. The switch has no default,
// so a compiler can warn when an ExprType is added without a name here.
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
  // Reached only if the value is none of the enumerators.
  return "?";
}

namespace {

// Types whose value lives in ExprValue::num. Since dates are held there as Julian day numbers,
// these three can be compared with one another, so a Date against a Numeric is accepted while a
// Date against a Character is not.
bool is_numberish(ExprType t) {
  return t == ExprType::Numeric || t == ExprType::Date || t == ExprType::DateTime;
}

// One row of the function table. The argument limits are inclusive, and call() checks them before
// typed_call() runs, so typed_call() can read the required arguments without testing for them.
// max_args must not exceed 3, the size of the argument array in call().
struct FunctionInfo {
  const char* name;
  Op op;
  int min_args;
  int max_args;
};

// Names are in upper case because find_function() compares them with a name already folded.
// Several names may share an Op, as TRIM and RTRIM do. Row order matters for abbreviations: a new
// name that shares its first four letters with an earlier row loses that abbreviation to it.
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
  // Full names are tried over the whole table first, so an exact name can't be taken by an earlier
  // row of which it is only a prefix.
  for (const FunctionInfo& f : kFunctions) {
    std::string_view full = f.name;
    if (upper_name == full) return &f;
  }
  if (upper_name.size() >= 4) {
    for (const FunctionInfo& f : kFunctions) {
      std::string_view full = f.name;
      // "SUBS" finds SUBSTR and "REPLIC" finds REPLICATE, but "SUB" is too short to get here and
      // "SUBSTRING" is longer than the full name, so both stay unknown.
      if (full.size() > upper_name.size() && full.substr(0, upper_name.size()) == upper_name) {
        return &f;
      }
    }
  }
  return nullptr;
}

// Folds a to z only and leaves other bytes alone, so the result depends on neither the locale nor
// the table's code page. Function names and both sides of a field name comparison go through it.
std::string to_upper_ascii(std::string_view s) {
  std::string r(s);
  for (char& c : r) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return r;
}

}  // namespace

// Recursive-descent parser with one method per precedence level, loosest first: .OR., .AND.,
// .NOT., comparison, + and -, then * / %, sign, and primary. Each level returns the index of the
// node it built in the Expr, or an error that is passed straight up. Operands are added before the
// operator that uses them, so a child's index is always lower than its parent's. Types and widths
// are settled as nodes are made, so no second pass is needed.
class ExprParser {
 public:
  // Neither the text nor the field layouts are copied; both must outlive the parser.
  ExprParser(Expr& e, std::string_view text, std::span<const FieldLayout> fields)
      : e_(e), s_(text), fields_(fields) {}

  // To be called once per parser. root_ is set only when the whole text has been used.
  Status parse() {
    Result<int> root = parse_or();
    if (!root.ok()) return root.error();
    skip_space();
    // parse_or() stops at the first thing it can't continue with and does not call that an error.
    // Without this test "A = 1 B" would compile as "A = 1" and drop the rest.
    if (pos_ < s_.size()) return fail("unexpected text");
    e_.root_ = *root;
    return {};
  }

 private:
  using Node = Expr::Node;

  // Error at the current reading position, counted from 1: in "A B" the stray B is reported at
  // position 3. Callers leave pos_ where the trouble is, so an unterminated string is reported at
  // its opening quote.
  Error fail(const std::string& what) const {
    return make_error(ErrorKind::Invalid, what + " at position " + std::to_string(pos_ + 1) +
                                              " in expression \"" + std::string(s_) + "\"");
  }
  // Gives no position, because the operands have already been read and pos_ lies behind them.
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
    // This bound keeps s_[pos_ + i] inside the text. On a mismatch pos_ stays put apart from the
    // skipped blanks, so the caller can try another word.
    if (pos_ + word.size() > s_.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
      char c = s_[pos_ + i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      if (c != word[i]) return false;
    }
    pos_ += word.size();
    return true;
  }

  // Matches exact characters and consumes them only on success. It takes a prefix, so "=" also
  // matches the start of "=="; callers must try longer tokens first.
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
    // add() only raises a flag, so that callers need no error path. parse_primary(), which every
    // operand passes through, turns it into an error. The limit therefore stops growth but isn't
    // exact: operator nodes may still be added before the next operand is read.
    if (e_.nodes_.size() > 4096) too_big_ = true;
    return static_cast<int>(e_.nodes_.size() - 1);
  }
  // The reference is valid only until the next add(), which may move the array. Copy the type or
  // width out before making a node.
  Node& at(int i) { return e_.nodes_[static_cast<size_t>(i)]; }

  // Adds an operator node over nodes that already exist. The order of args is the order of the
  // operands, which matters for operators such as Sub and ConcatTrim. Width is 0 for results that
  // aren't text.
  int make(Op op, ExprType type, uint16_t width, std::initializer_list<int> args) {
    Node n;
    n.op = op;
    n.type = type;
    n.width = width;
    for (int a : args) n.args[n.nargs++] = a;
    return add(std::move(n));
  }

  Result<int> parse_or() {
    // Bounds the recursion so that hostile or broken text can't exhaust the stack. The outermost
    // call counts as one level, a parenthesis adds one, and a function argument adds two, as
    // call() counts as well. Error returns skip the decrement, which is harmless since the first
    // error ends the parse.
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
      // The result becomes the new left operand, so A .OR. B .OR. C groups as (A .OR. B) .OR. C.
      // The other binary loops group to the left in the same way.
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
    // A '!' followed by '=' is left alone, as it belongs to the comparison "!=".
    bool bang =
        pos_ < s_.size() && s_[pos_] == '!' && (pos_ + 1 >= s_.size() || s_[pos_ + 1] != '=');
    if (bang || accept_dotted(".NOT.")) {
      // accept_dotted() has already moved past ".NOT.", but the test for '!' moved nothing.
      if (bang) ++pos_;
      if (++depth_ > 200) return fail("expression nested too deeply");
      // Calling itself allows repeated negation, and falling through to parse_compare() makes the
      // negation cover a whole comparison: .NOT. A = B means .NOT. (A = B).
      Result<int> inner = parse_not();
      --depth_;
      if (!inner.ok()) return inner;
      if (at(*inner).type != ExprType::Logical) return type_error(".NOT. needs a logical operand");
      return make(Op::Not, ExprType::Logical, 0, {*inner});
    }
    return parse_compare();
  }

  // Takes one comparison at most. In "A = B = C" the second "=" is left over and parse() rejects
  // it; parentheses can still group a comparison as an operand.
  Result<int> parse_compare() {
    Result<int> left = parse_additive();
    if (!left.ok()) return left;
    skip_space();
    // Two-character tokens must come before their one-character prefixes. With "<" ahead of "<=",
    // the text "A <= 5" would leave "= 5" to be read as an operand and fail.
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
        // The types already agree here, so testing the left operand covers both.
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
        // Added as int so that the limit can be tested before narrowing. 40000 + 30000 gives 70000
        // and is refused; in 16 bits it would wrap to 4464. ConcatTrim gets the same full sum,
        // since the width must not depend on a record's contents.
        int w = at(l).width + at(r).width;
        if (w > 65535) return fail("text too long");
        l = make(c == '+' ? Op::Concat : Op::ConcatTrim, ExprType::Character,
                 static_cast<uint16_t>(w), {l, r});
      } else if (a == ExprType::Numeric && b == ExprType::Numeric) {
        l = make(c == '+' ? Op::Add : Op::Sub, ExprType::Numeric, 0, {l, r});
      } else if ((a == ExprType::Date || a == ExprType::DateTime) && b == ExprType::Numeric) {
        // Keeps the type of the left operand: a Date stays a Date and a DateTime stays a DateTime.
        l = make(c == '+' ? Op::DateAdd : Op::DateSub, a, 0, {l, r});
      } else if (c == '+' && a == ExprType::Numeric &&
                 (b == ExprType::Date || b == ExprType::DateTime)) {
        // The operands are swapped so that DateAdd has its date first whichever way the sum was
        // written.
        l = make(Op::DateAdd, b, 0, {r, l});
      } else if (c == '-' && a == b && (a == ExprType::Date || a == ExprType::DateTime)) {
        // Both sides must be of the same type; a Date minus a DateTime ends in the type error
        // below.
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
      // Signs recurse without passing through parse_or(), so a long run of them needs its own
      // depth count.
      if (++depth_ > 200) return fail("expression nested too deeply");
      Result<int> inner = parse_unary();
      --depth_;
      if (!inner.ok()) return inner;
      if (at(*inner).type != ExprType::Numeric) return type_error("sign needs a number");
      // A plus sign makes no node and returns the operand itself, so +FIELD is still a bare field
      // to key_kind(). A minus sign always makes a Neg node, even over a literal, so
      // constant_int() does not see -5 as a constant.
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
    // The range is tested before the cast because converting a double that doesn't fit in an int
    // is undefined. Written with a negation, the test also turns away NaN.
    if (!(v >= -65536 && v <= 65536)) return false;
    out = static_cast<int>(v);
    return true;
  }

  // Chooses by the first character, so the order of the cases matters: a '.' with a digit behind
  // it is a number, any other '.' must begin a logical literal.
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
      // Parentheses leave no node behind, so "(NAME)" compiles to the same node as "NAME" and
      // keeps its shortcuts in key_kind() and bare_text_field().
      return inner;
    }
    if (c == '"' || c == '\'' || c == '[') {
      char close = c == '[' ? ']' : c;
      // There is no escape character: the string ends at the first closing mark. Text containing
      // one kind of quote has to be written with another kind.
      size_t end = s_.find(close, pos_ + 1);
      if (end == std::string_view::npos) return fail("unterminated string");
      Node n;
      n.op = Op::Const;
      n.type = ExprType::Character;
      n.v.type = ExprType::Character;
      n.v.str.assign(s_.substr(pos_ + 1, end - pos_ - 1));
      // Must come before the cast below, which would silently cut a longer length to 16 bits.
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
      // accept() skips blanks, so "{ }" works too. The value stays at its default of 0, the Julian
      // day that stands for an empty date.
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
    // The name before the arrow is dropped without being checked.
    if (accept("->")) {  // alias->field: the alias is always this table
      skip_space();
      start = pos_;
      while (pos_ < s_.size() && is_ident(s_[pos_])) ++pos_;
      if (start == pos_) return fail("field name expected after ->");
      name = to_upper_ascii(s_.substr(start, pos_ - start));
      return field_ref(name);
    }
    // Only the parenthesis tells a function from a field, so a field named like a function can be
    // used, and blanks before the parenthesis are allowed.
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
    // A match on the full name wins over a shortened one. CUSTOMER_NUMBER, if no field has that
    // name, is then looked up as CUSTOMER_N. A name of ten characters or fewer is never cut, so it
    // must match exactly.
    for (const FieldLayout& f : fields_) found = found || to_upper_ascii(f.name) == name;
    std::string wanted = found || name.size() <= 10 ? name : name.substr(0, 10);
    for (const FieldLayout& f : fields_) {
      if (to_upper_ascii(f.name) != wanted) continue;
      Node n;
      n.op = Op::Field;
      // The node takes its own copy of what it needs from the layout, so the compiled expression
      // doesn't refer to the caller's field list afterwards.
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
          // Types not listed above have no ExprType to map to, so using such a field fails at
          // compile time and not during evaluation.
          return make_error(ErrorKind::Invalid, "field " + name + " of type " +
                                                    std::string(1, f.type) +
                                                    " cannot be used in an expression");
      }
      // The value carries the node's type from the start; every place that builds a node by hand
      // has to set both.
      n.v.type = n.type;
      return add(std::move(n));
    }
    return make_error(ErrorKind::Invalid,
                      "unknown field " + name + " in expression \"" + std::string(s_) + "\"");
  }

  // pos_ stands just behind the opening parenthesis on entry, and behind the closing one once the
  // arguments are read.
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
        // Guards args[], which has three places, before another argument is read. The function's
        // own limits are checked after the list is complete.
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

  // Checks argument types and settles the result type and, for text, the width. Widths are upper
  // bounds worked out without a record, because an index key needs one fixed size; where an
  // argument isn't constant the widest possible result is taken.
  Result<int> typed_call(const FunctionInfo& f, const int* args, int nargs) {
    auto type_of = [&](int i) { return at(args[i]).type; };
    // A missing optional argument passes, so one test serves every argument count. A DateTime is
    // accepted where a Date is asked for, but not the other way round.
    auto need = [&](int i, ExprType t) -> bool {
      return i >= nargs || type_of(i) == t ||
             (t == ExprType::Date && type_of(i) == ExprType::DateTime);
    };
    std::string bad = std::string("wrong argument type to ") + f.name + "()";
    Node n;
    n.op = f.op;
    n.nargs = nargs;
    for (int i = 0; i < nargs; ++i) n.args[i] = args[i];
    // Copied by value, as add() at the end may move the nodes.
    uint16_t w0 = nargs > 0 ? at(args[0]).width : 0;
    int k = 0;
    switch (f.op) {
      case Op::Str: {
        if (!need(0, ExprType::Numeric) || !need(1, ExprType::Numeric) ||
            !need(2, ExprType::Numeric)) {
          return type_error(bad.c_str());
        }
        int width = 10;
        // The width must be a literal because it becomes the width of the result. Without a second
        // argument it stays 10.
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
        // Trimming may shorten the value but not the width: ALLTRIM of a 20-byte field still has
        // width 20.
        n.width = w0;
        break;
      case Op::Left:
      case Op::Right:
        if (!need(0, ExprType::Character) || !need(1, ExprType::Numeric))
          return type_error(bad.c_str());
        n.type = ExprType::Character;
        // For a field of width 20, LEFT(NAME, 5) has width 5 and LEFT(NAME, 50) has width 20. If
        // the count comes from a field, the width stays 20.
        n.width = constant_int(args[1], k) ? static_cast<uint16_t>(std::clamp(k, 0, int{w0})) : w0;
        break;
      case Op::Substr: {
        if (!need(0, ExprType::Character) || !need(1, ExprType::Numeric) ||
            !need(2, ExprType::Numeric)) {
          return type_error(bad.c_str());
        }
        int start = 1;
        int width = w0;
        // With a source width of 10 and start 3, 10 - 3 + 1 = 8 bytes remain; a third argument of
        // 3 then narrows that to 3. A start below 1 counts as 1, and a start of 11 or more gives
        // width 0.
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
        // SPACE has its length as the first argument, the other three as the second.
        int count_arg = f.op == Op::Space ? 0 : 1;
        // PADR and PADL take numbers and dates as well as text as their first argument; only a
        // logical value is refused.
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
        // The wider branch sets the width, so either result fits whichever way the condition goes.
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
        // Both bounds are checked against the tested value, by the same rule as in
        // parse_compare().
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
        // Guards against a table row whose Op has no case here.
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

// Defined here, where Node is a complete type. The header only declares Node, and a vector of it
// can't be destroyed or moved there.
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
  // The parser gets a view of e.text_ and not of the caller's text, so text_ must be filled first.
  // It isn't used after e is returned.
  ExprParser parser(e, e.text_, fields);
  Status st = parser.parse();
  if (!st.ok()) return st.error();
  // Reserves room for each node's widest text now, so that evaluation seldom has to grow a buffer.
  // Nodes that aren't text have width 0 and reserve nothing.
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
      // Only the field by itself keeps the integer key. FIELD + 0 has an Add node at its root and
      // so makes an ordinary numeric key, with a different size.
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
    // Repeats are found by offset, so a field used twice is listed once. Nodes stand in the order
    // they were parsed, which gives the order of first use.
    if (n.op == Op::Field && std::find(out.begin(), out.end(), n.offset) == out.end())
      out.push_back(n.offset);
  }
  return out;
}

std::optional<Expr::FieldSlice> Expr::bare_text_field() const {
  const Node& r = nodes_[static_cast<size_t>(root_)];
  // Looks at the root only: UPPER(NAME) or NAME + CODE has an operator there and yields nothing.
  // The caller then has to build the key through key().
  if (r.op != Op::Field || r.type != ExprType::Character || r.width != r.field_width)
    return std::nullopt;
  return FieldSlice{r.offset, r.field_width};
}

uint16_t Expr::key_size() const {
  KeyKind k = key_kind();
  // Only text keys depend on the expression's width, which may be 0, as for an empty literal. The
  // other kinds have a size set by the kind alone.
  return k == KeyKind::Character ? width() : static_cast<uint16_t>(fixed_key_size(k));
}

}  // namespace xbase
