// Key and filter expressions of index tags: the xBase expression language as the catalogue and
// users write it (field names, + and -, STR/VAL/DTOS/UPPER/SUBSTR/..., comparisons, .AND. .OR.
// .NOT. and ! in filters).
//
// An expression is compiled once against a table's field layout; evaluating it against a
// record touches only buffers the compiled expression owns, so the inner loop of a build does
// not allocate once those buffers have grown to their working size. Unknown names and
// functions, wrong argument counts and type mismatches are errors of compile(); evaluation
// itself cannot fail.
//
// The text is taken as stored bytes in the table's code page (as the CDX file keeps it); string
// literals are compared with stored bytes as they are. Function names may be abbreviated to
// four letters, as in xBase (SUBS, ALLT, REPL).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/IndexKey.h"
#include "xbase/IndexTypes.h"
#include "xbase/Result.h"

namespace xbase {

enum class ExprType : uint8_t { Character, Numeric, Date, DateTime, Logical };

const char* to_string(ExprType type);

// The value of an expression or of one of its parts.
struct ExprValue {
  ExprType type = ExprType::Logical;
  double num = 0;  // Numeric; Date: Julian day (0 = empty); DateTime: Julian day + day fraction
  bool log = false;
  std::string str;  // Character
};

class Expr {
 public:
  // Compiles `text` against the fields of a table whose code page mark is `codepage_mark`
  // (UPPER and LOWER use that code page's letters). Errors are ErrorKind::Invalid.
  static Result<Expr> compile(std::string_view text, std::span<const FieldLayout> fields,
                              uint8_t codepage_mark = 0xC9);

  Expr(Expr&&) noexcept;
  Expr& operator=(Expr&&) noexcept;
  ~Expr();

  const std::string& text() const { return text_; }
  ExprType type() const;
  // The fixed width of a character result: keys are padded or cut to it.
  uint16_t width() const;

  // The kind and byte size of the index key this expression makes. A bare Integer field makes a
  // 4-byte integer key; other numeric expressions make 8-byte numeric keys.
  KeyKind key_kind() const;
  uint16_t key_size() const;

  // Record offsets of the fields the expression reads (each once, in order of first use).
  std::vector<uint32_t> field_offsets() const;

  // When the whole expression is one character field (C, V or Q): where the field lies in the
  // record. Its bytes are then the key exactly as key() makes it (a record too short for the
  // field gives blanks).
  struct FieldSlice {
    uint32_t offset = 0;
    uint16_t width = 0;
  };
  std::optional<FieldSlice> bare_text_field() const;

  // REQUIRES: rec holds a whole record of the layout given to compile().
  // The reference stays valid until the next call on this expression.
  const ExprValue& eval(const RecordView& rec) const;

  // The sortable key of `rec` (IndexKey.h), exactly key_size() bytes, into `out`.
  void key(const RecordView& rec, std::string& out) const;

  // For filters: the logical value; a non-logical expression is true when not empty.
  bool test(const RecordView& rec) const;

  // The sortable key of a number (Numeric, Date as Julian day, DateTime, Integer kinds).
  static void key_of_number(KeyKind kind, double value, std::string& out);

  struct Node;

 private:
  Expr();
  std::string text_;
  std::vector<Node> nodes_;
  int root_ = 0;
  std::unique_ptr<CaseMap> case_map_;
  friend class ExprParser;
};

}  // namespace xbase
