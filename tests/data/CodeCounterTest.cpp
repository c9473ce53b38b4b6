/*
 * Pins the sequence of four-byte codes that next_code steps through, the last byte counting
 * fastest. A byte runs from 15 to 255 and leaves out the blank, the double quote and the
 * apostrophe. Chosen cases cover the start, carries, skips and overflow, and a long walk then
 * confirms that order and uniqueness hold between them.
 */
#include <gtest/gtest.h>

#include <set>

#include "data/CodeCounter.h"

namespace ism {
namespace {

// Takes ints because values above 127 may not fit a signed char and would be narrowing errors in a
// list of char.
QByteArray bytes(std::initializer_list<int> codes) {
  QByteArray b;
  for (int c : codes) b.append(static_cast<char>(c));
  return b;
}

struct CodeCase {
  QByteArray current;
  std::optional<QByteArray> next;
};

// Prints the bytes as unsigned decimals: many are control characters, and with a signed char 255
// would appear as -1.
void PrintTo(const CodeCase& c, std::ostream* os) {
  for (char ch : c.current) *os << int(static_cast<unsigned char>(ch)) << ',';
}

class NextCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(NextCode, FollowsTheCounterSequence) {
  EXPECT_EQ(next_code(GetParam().current), GetParam().next);
}

// In the carry into a skip, 15,15,31,255 wraps its last byte to 15 and raises 31 to 32, the blank,
// so the third byte moves on to 33. Overflow gives no value instead of starting again at the first
// code, which would hand out used codes.
INSTANTIATE_TEST_SUITE_P(
    Cases, NextCode,
    ::testing::Values(
        CodeCase{QByteArray(), bytes({15, 15, 15, 16})},        // first code of a kind
        CodeCase{QByteArray("    "), bytes({15, 15, 15, 16})},  // blank field = empty
        CodeCase{bytes({15, 15, 15, 16}), bytes({15, 15, 15, 17})},
        CodeCase{bytes({15, 15, 15, 254}), bytes({15, 15, 15, 255})},
        CodeCase{bytes({15, 15, 15, 255}), bytes({15, 15, 16, 15})},  // wrap at 255
        CodeCase{bytes({15, 15, 255, 255}), bytes({15, 16, 15, 15})},
        CodeCase{bytes({15, 15, 15, 31}), bytes({15, 15, 15, 33})},   // skips the blank
        CodeCase{bytes({15, 15, 15, 33}), bytes({15, 15, 15, 35})},   // skips the double quote
        CodeCase{bytes({15, 15, 15, 38}), bytes({15, 15, 15, 40})},   // skips the apostrophe
        CodeCase{bytes({15, 15, 31, 255}), bytes({15, 15, 33, 15})},  // carry into a skip
        CodeCase{bytes({255, 255, 255, 255}), std::nullopt}));        // overflow

TEST(NextCode, RunsThroughTwoDigitsIncreasingWithoutRepeatsOrSkippedBytes) {
  // 15 to 255 are 241 values; without 32, 34 and 39 there remain 238.
  constexpr int kDigits = 238;
  QByteArray code;
  QByteArray previous;
  std::set<QByteArray> seen;
  for (int i = 0; i < kDigits * kDigits; ++i) {
    auto next = next_code(code);
    ASSERT_TRUE(next.has_value());
    code = *next;
    ASSERT_EQ(code.size(), kCodeLength);
    for (char ch : code) ASSERT_TRUE(ch != ' ' && ch != '"' && ch != '\'');
    // The first code has no predecessor to compare with.
    if (!previous.isEmpty()) {
      ASSERT_LT(previous, code);  // raw byte order
    }
    previous = code;
    seen.insert(code);
  }
  EXPECT_EQ(seen.size(), size_t(kDigits * kDigits));
  // After 238*238 steps from 15,15,15,15 the third digit has wrapped once.
  EXPECT_EQ(code, bytes({15, 16, 15, 15}));
}

}  // namespace
}  // namespace ism
