// Internal parts of Expr shared by its parser (Expr.cpp) and its evaluator (ExprEval.cpp): the
// operations, the node an expression is compiled into, and the number reader both use. Not for
// use outside the expression code.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "xbase/Expr.h"

namespace xbase {

namespace expr {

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

inline double parse_ascii_number(const uint8_t* p, size_t n) {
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

}  // namespace expr

struct Expr::Node {
  expr::Op op = expr::Op::Const;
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

}  // namespace xbase
