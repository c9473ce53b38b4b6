// The little JSON ismdb speaks: one object per line, values of the table engine.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "xbase/Result.h"
#include "xbase/Value.h"

namespace ismdb {

std::string json_string(std::string_view utf8);
std::string base64_encode(std::string_view bytes);
std::optional<std::string> base64_decode(std::string_view text);
std::string number_to_json(double v);
// A field value as dump writes it (text as is; the caller trims C fields).
std::string value_to_json(const xbase::Value& v);

// A parsed member value: null, bool, number, text or {"base64": ...} (as Bytes).
using JsonValue = std::variant<std::monostate, bool, double, std::string, xbase::Bytes>;
// Parses one flat JSON object. Member order is kept.
xbase::Result<std::vector<std::pair<std::string, JsonValue>>> parse_json_object(
    std::string_view text);

}  // namespace ismdb
