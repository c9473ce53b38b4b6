// memcpy for the few bytes of one key or sort entry, without a library call for the usual
// lengths: two overlapping loads and stores of the widest word that fits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace xbase {

// n bytes, W <= n <= 2W: the first W and the last W (overlapping in the middle).
template <size_t W>
inline void copy_ends(uint8_t* to, const uint8_t* from, size_t n) {
  uint8_t head[W];
  uint8_t tail[W];
  std::memcpy(head, from, W);
  std::memcpy(tail, from + n - W, W);
  std::memcpy(to, head, W);
  std::memcpy(to + n - W, tail, W);
}

inline void copy_short(uint8_t* to, const uint8_t* from, size_t n) {
  if (n >= 16 && n <= 32) {
    copy_ends<16>(to, from, n);
  } else if (n >= 8 && n < 16) {
    copy_ends<8>(to, from, n);
  } else if (n >= 4 && n < 8) {
    copy_ends<4>(to, from, n);
  } else if (n < 4) {
    for (size_t i = 0; i < n; ++i) to[i] = from[i];
  } else {
    std::memcpy(to, from, n);
  }
}

}  // namespace xbase
