#include "Json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace ismdb {

std::string json_string(std::string_view s) {
  std::string out = "\"";
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

namespace {
constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string base64_encode(std::string_view in) {
  std::string out;
  size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    const uint32_t v = (static_cast<uint8_t>(in[i]) << 16) |
                       (static_cast<uint8_t>(in[i + 1]) << 8) | static_cast<uint8_t>(in[i + 2]);
    for (int k = 3; k >= 0; --k) out += kB64[(v >> (6 * k)) & 63];
  }
  if (i < in.size()) {
    uint32_t v = static_cast<uint8_t>(in[i]) << 16;
    if (i + 1 < in.size()) v |= static_cast<uint8_t>(in[i + 1]) << 8;
    out += kB64[(v >> 18) & 63];
    out += kB64[(v >> 12) & 63];
    out += i + 1 < in.size() ? kB64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> base64_decode(std::string_view in) {
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : in) {
    if (c == '=') break;
    const char* p = std::char_traits<char>::find(kB64, 64, c);
    if (!p) return std::nullopt;
    acc = (acc << 6) | static_cast<uint32_t>(p - kB64);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  return out;
}

std::string number_to_json(double v) {
  if (!std::isfinite(v)) return "null";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string value_to_json(const xbase::Value& v) {
  struct Visitor {
    std::string operator()(xbase::Null) const { return "null"; }
    std::string operator()(const std::string& s) const { return json_string(s); }
    std::string operator()(double d) const { return number_to_json(d); }
    std::string operator()(int64_t i) const { return std::to_string(i); }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(xbase::Date d) const {
      return d.empty() ? "null" : json_string(d.iso());
    }
    std::string operator()(xbase::DateTime t) const {
      return t.empty() ? "null" : json_string(t.iso());
    }
    std::string operator()(const xbase::Bytes& b) const {
      return "{\"base64\":" + json_string(base64_encode(b.data)) + "}";
    }
  };
  return std::visit(Visitor{}, v);
}

namespace {

struct Parser {
  std::string_view s;
  size_t i = 0;

  void ws() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
  }
  xbase::Error err(const std::string& what) {
    return xbase::make_error(xbase::ErrorKind::Invalid,
                             "bad JSON at column " + std::to_string(i + 1) + ": " + what);
  }
  static void put_utf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  xbase::Result<std::string> string() {
    if (i >= s.size() || s[i] != '"') return err("expected a string");
    ++i;
    std::string out;
    while (i < s.size() && s[i] != '"') {
      char c = s[i++];
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i >= s.size()) return err("cut escape");
      c = s[i++];
      switch (c) {
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'u': {
          auto hex4 = [&](uint32_t& v) {
            if (i + 4 > s.size()) return false;
            auto r = std::from_chars(s.data() + i, s.data() + i + 4, v, 16);
            if (r.ptr != s.data() + i + 4) return false;
            i += 4;
            return true;
          };
          uint32_t v = 0;
          if (!hex4(v)) return err("bad \\u escape");
          if (v >= 0xD800 && v < 0xDC00 && i + 1 < s.size() && s[i] == '\\' && s[i + 1] == 'u') {
            i += 2;
            uint32_t lo = 0;
            if (!hex4(lo)) return err("bad \\u escape");
            v = 0x10000 + ((v - 0xD800) << 10) + (lo - 0xDC00);
          }
          put_utf8(out, v);
          break;
        }
        default:
          out += c;
      }
    }
    if (i >= s.size()) return err("unterminated string");
    ++i;
    return out;
  }
  xbase::Result<JsonValue> value() {
    ws();
    if (i >= s.size()) return err("expected a value");
    if (s[i] == '"') {
      auto t = string();
      if (!t) return t.error();
      return JsonValue{std::move(*t)};
    }
    if (s.substr(i, 4) == "null") {
      i += 4;
      return JsonValue{};
    }
    if (s.substr(i, 4) == "true") {
      i += 4;
      return JsonValue{true};
    }
    if (s.substr(i, 5) == "false") {
      i += 5;
      return JsonValue{false};
    }
    if (s[i] == '{') {
      ++i;
      ws();
      auto key = string();
      if (!key || *key != "base64") return err("only {\"base64\": ...} objects are values");
      ws();
      if (i >= s.size() || s[i] != ':') return err("expected ':'");
      ++i;
      ws();
      auto data = string();
      if (!data) return data.error();
      ws();
      if (i >= s.size() || s[i] != '}') return err("expected '}'");
      ++i;
      auto bytes = base64_decode(*data);
      if (!bytes) return err("bad base64");
      return JsonValue{xbase::Bytes{std::move(*bytes)}};
    }
    double d = 0;
    auto r = std::from_chars(s.data() + i, s.data() + s.size(), d);
    if (r.ec != std::errc()) return err("expected a value");
    i = static_cast<size_t>(r.ptr - s.data());
    return JsonValue{d};
  }
};

}  // namespace

xbase::Result<std::vector<std::pair<std::string, JsonValue>>> parse_json_object(
    std::string_view text) {
  Parser p{text};
  std::vector<std::pair<std::string, JsonValue>> members;
  p.ws();
  if (p.i >= text.size() || text[p.i] != '{') return p.err("expected an object");
  ++p.i;
  p.ws();
  if (p.i < text.size() && text[p.i] == '}') {
    ++p.i;
  } else {
    for (;;) {
      p.ws();
      auto key = p.string();
      if (!key) return key.error();
      p.ws();
      if (p.i >= text.size() || text[p.i] != ':') return p.err("expected ':'");
      ++p.i;
      auto v = p.value();
      if (!v) return v.error();
      members.emplace_back(std::move(*key), std::move(*v));
      p.ws();
      if (p.i < text.size() && text[p.i] == ',') {
        ++p.i;
        continue;
      }
      if (p.i < text.size() && text[p.i] == '}') {
        ++p.i;
        break;
      }
      return p.err("expected ',' or '}'");
    }
  }
  p.ws();
  if (p.i != text.size()) return p.err("text after the object");
  return members;
}

}  // namespace ismdb
