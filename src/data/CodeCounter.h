// The arithmetic of generated four-character codes. A code is four "digits", each a byte from
// 15 to 255 that is not a blank (32), a double quote (34) or an apostrophe (39): 238 values per
// digit, the lowest being 15. Codes are raw bytes and are compared as such.
#pragma once

#include <QByteArray>
#include <optional>

namespace ism {

inline constexpr int kCodeLength = 4;
inline constexpr unsigned char kCodeFirstDigit = 15;
inline constexpr unsigned char kCodeLastDigit = 255;

// The code after `current`; an empty or all-blank `current` counts as 15,15,15,15, so the first
// code of a kind is 15,15,15,16. nullopt when the counter overflows (the first digit wraps).
// REQUIRES: current is empty, blank, or kCodeLength bytes.
std::optional<QByteArray> next_code(const QByteArray& current);

}  // namespace ism
