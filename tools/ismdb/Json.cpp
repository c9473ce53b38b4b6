/*
 * Converts between the table engine's values and the JSON lines that the commands read and print.
 * On the way out value_json picks a JSON form for each kind of value and to_text writes the
 * finished object; on the way in parse_object accepts a line and base64_value recovers binary
 * members. Both base64 directions use the same variant, so what one writes the other can read.
 */
#include "Json.h"

#include <sodium.h>

#include <cmath>

namespace ismdb {

namespace {

constexpr int kBase64 = sodium_base64_VARIANT_ORIGINAL;

std::string base64_encode(const std::string& bytes) {
  // The length from libsodium includes the NUL: three bytes give 5, and 4 characters remain after
  // the resize.
  std::string out(sodium_base64_encoded_len(bytes.size(), kBase64), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), kBase64);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

}  // namespace

std::string to_text(const Json& j) {
  // The indent of -1 keeps the object on one line; the default error handler would throw on
  // invalid UTF-8.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Json number_json(double v) {
  if (!std::isfinite(v)) return nullptr;
  // Exact in a double and in an int64: written without a fraction, as integers are.
  constexpr double kExact = 9007199254740992.0;  // 2^53
  // 12.0 becomes 12 and 12.5 stays a double. The bound also keeps the cast within the range of
  // int64_t.
  if (v == std::trunc(v) && std::fabs(v) <= kExact) return static_cast<int64_t>(v);
  return v;
}

Json value_json(const xbase::Value& v) {
  struct Visitor {
    Json operator()(xbase::Null) const { return nullptr; }
    Json operator()(const std::string& s) const { return s; }
    Json operator()(double d) const { return number_json(d); }
    Json operator()(int64_t i) const { return i; }
    Json operator()(bool b) const { return b; }
    Json operator()(xbase::Date d) const { return d.empty() ? Json(nullptr) : Json(d.iso()); }
    Json operator()(xbase::DateTime t) const { return t.empty() ? Json(nullptr) : Json(t.iso()); }
    Json operator()(const xbase::Bytes& b) const { return Json{{"base64", base64_encode(b.data)}}; }
  };
  return std::visit(Visitor{}, v);
}

xbase::Result<Json> parse_object(std::string_view text) {
  try {
    Json j = Json::parse(text);
    if (!j.is_object()) return xbase::make_error(xbase::ErrorKind::Invalid, "expected an object");
    return j;
  } catch (const Json::parse_error& e) {
    // "[json.exception.parse_error.101] parse error at line 1, column 8: syntax error ..."
    std::string what = e.what();
    // The parser sees a single line, so its own line number is dropped and the message starts at
    // "column 8: ...".
    if (const auto at = what.find(", column "); at != std::string::npos) what.erase(0, at + 2);
    return xbase::make_error(xbase::ErrorKind::Invalid, "bad JSON at " + what);
  }
}

std::optional<std::string> base64_value(const Json& j) {
  if (!j.is_object() || j.size() != 1 || !j.contains("base64") || !j.at("base64").is_string())
    return std::nullopt;
  const auto& text = j.at("base64").get_ref<const std::string&>();
  // Four characters yield at most three bytes, and the extra 3 covers an incomplete group: 10
  // characters reserve 9 bytes.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  size_t length = 0;
  // With no end pointer and no ignore list, stray characters or blanks make the decoding fail
  // instead of being skipped.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), nullptr, &length, nullptr, kBase64) != 0)
    return std::nullopt;
  out.resize(length);
  return out;
}

}  // namespace ismdb
