// Conversion between a field's stored bytes and a Value, for every kind except the memo
// kinds' data (the table reads and writes those through the memo file).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "xbase/CodePage.h"
#include "xbase/Field.h"
#include "xbase/Result.h"
#include "xbase/Value.h"

namespace xbase {

// `varlen` is the field's varlength bit (V and Q fields).
Result<Value> decode_field(const FieldDescriptor& f, std::string_view stored, const CodePage& cp,
                           bool varlen);
// The same for the kinds a scan reads most, without a Value: N and F text, D text; and the
// number of an N, F, I, B or Y field (nullopt for any other kind).
Result<double> decode_numeric_text(const FieldDescriptor& f, std::string_view stored);
Result<Date> decode_date(const FieldDescriptor& f, std::string_view stored);
std::optional<Result<double>> decode_number(const FieldDescriptor& f, std::string_view stored);
// The number of an N, F or I field in its usual forms, into `out`, the same value as
// decode_number gives; false leaves the rest (other kinds, unusual text, bad data) to it.
bool number_fast(const FieldDescriptor& f, std::string_view stored, double& out);
// Produces exactly f.width bytes. `varlen` receives the varlength bit for V and Q fields.
// Null stores the field's blank value (the caller sets the null bit).
Result<std::string> encode_field(const FieldDescriptor& f, const Value& v, const CodePage& cp,
                                 bool& varlen);
// The blank stored value of a field (what a new record holds).
std::string blank_field(const FieldDescriptor& f);
// Memo pointers: 4-byte binary (Visual FoxPro) or 10 ASCII digits (FoxPro 2, dBASE).
Result<uint32_t> decode_memo_pointer(const FieldDescriptor& f, std::string_view stored);
std::string encode_memo_pointer(const FieldDescriptor& f, uint32_t block);
// Numeric text as N fields store it: right-aligned in `width` with `decimals` places;
// nullopt when it does not fit.
std::optional<std::string> format_numeric(double v, int width, int decimals);

}  // namespace xbase
