// The JSON ismdb speaks: one flat object per line, values of the table engine, binary values
// as {"base64": "..."}.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "xbase/Result.h"
#include "xbase/Value.h"

namespace ismdb {

// Members keep the order they are written in.
using Json = nlohmann::ordered_json;

// Compact text of `j`; bytes that are not UTF-8 are written as U+FFFD.
std::string to_text(const Json& j);

// A number as the dump writes it: whole numbers as integers ("12", not "12.0"), null when not
// finite.
Json number_json(double v);
// A field value as dump writes it (text as is; the caller trims C fields).
Json value_json(const xbase::Value& v);

// One line of append's input: a JSON object.
xbase::Result<Json> parse_object(std::string_view text);
// The bytes of a {"base64": "..."} value; nullopt when `j` is not one or the text is not base64.
std::optional<std::string> base64_value(const Json& j);

}  // namespace ismdb
