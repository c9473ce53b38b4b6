// libFuzzer target: the key-expression parser and evaluator.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/Expr.h"

// Compiles the input against a fixed field list and, if that succeeds, runs the expression through
// key and test on one fixed record.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<xbase::FieldLayout> fields = {
      {"KOD", 'C', 1, 4, 0},  {"NAME", 'C', 5, 20, 0}, {"NUM", 'N', 25, 8, 2},
      {"DAT", 'D', 33, 8, 0}, {"FLAG", 'L', 41, 1, 0}, {"STAMP", 'T', 42, 8, 0},
      {"CNT", 'I', 50, 4, 0}};
  // The text covers offsets 0 to 41; the twelve bytes of value 1 fill STAMP at 42 and CNT at 50.
  static const std::string record =
      " AB12Smith               -12.50  20050314T" + std::string(12, '\x01');
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto e = xbase::Expr::compile(text, fields);
  if (!e.ok()) return 0;
  xbase::RecordView rv{reinterpret_cast<const uint8_t*>(record.data()), record.size(), 3};
  std::string key;
  e->key(rv, key);
  (void)e->test(rv);
  return 0;
}
