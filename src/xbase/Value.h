// A field value as the engine's API speaks it: text in UTF-8, numbers, dates, raw bytes.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "xbase/Date.h"

namespace xbase {

struct Null {
  friend bool operator==(Null, Null) = default;
};

// Raw bytes: binary memos, general fields, binary (NOCPTRANS) character fields.
struct Bytes {
  std::string data;
  friend bool operator==(const Bytes&, const Bytes&) = default;
};

// Which alternative a field kind yields:
//   C, M (text)      -> std::string (UTF-8)      C/M binary, G, W, Q -> Bytes
//   N, F, B, Y       -> double                   I                   -> int64_t
//   D -> Date, T -> DateTime, L -> bool, V -> std::string; nullable fields may yield Null.
using Value = std::variant<Null, std::string, double, int64_t, bool, Date, DateTime, Bytes>;

}  // namespace xbase
