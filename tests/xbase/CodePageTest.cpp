/*
 * Checks single-byte code pages in both directions. The parameterised tests take a page number,
 * fetch the page with CodePage::get, and run it through a round trip of all 256 byte values and
 * through the buffer form of to_utf8, which must agree with a plain encoder built on decode(). The
 * remaining tests pin fixed answers for Cyrillic letters, case mapping, refused UTF-8 and mark
 * bytes.
 */
#include <gtest/gtest.h>

#include "xbase/CodePage.h"

namespace xbase {
namespace {

class EveryCodePage : public ::testing::TestWithParam<int> {};

TEST_P(EveryCodePage, EveryByteSurvivesTheRoundTrip) {
  const CodePage& cp = CodePage::get(GetParam());
  std::string all;
  // The counter is an int because an 8-bit one would wrap after 255 and never end the loop.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string utf8 = cp.to_utf8(all);
  auto back = cp.from_utf8(utf8);
  ASSERT_TRUE(back.ok()) << back.error().message;
  // Equality also shows that no two bytes share a character, since from_utf8 could give back only
  // one of them.
  EXPECT_EQ(*back, all);
}

// The buffer form takes ASCII eight bytes at a time: runs of every length and offset, mixed
// with upper-half bytes, must decode exactly as byte by byte, into a buffer that held more.
TEST_P(EveryCodePage, BufferDecodingMatchesBytewise) {
  const CodePage& cp = CodePage::get(GetParam());
  std::string out(1000, '#');
  for (int ascii = 0; ascii <= 19; ++ascii)
    for (int lead = 0; lead <= 3; ++lead) {
      // Zero to three leading bytes shift where the ASCII run starts; 19 letters make two blocks
      // of eight and a rest of three.
      std::string bytes(static_cast<size_t>(lead), '\xC1');
      for (int i = 0; i < ascii; ++i) bytes.push_back(static_cast<char>('A' + i));
      bytes += "\xE0\x7F\x80 x";
      std::string expected;
      for (char b : bytes) {
        const char32_t c = cp.decode(static_cast<uint8_t>(b));
        if (c < 0x80) {
          expected.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
          // In page 1251 the byte C1 is U+0411, which gives D0 91 here.
          expected.push_back(static_cast<char>(0xC0 | (c >> 6)));
          expected.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
          expected.push_back(static_cast<char>(0xE0 | (c >> 12)));
          expected.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
          expected.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
      }
      cp.to_utf8(bytes, out);
      ASSERT_EQ(out, expected) << "lead " << lead << ", ascii run " << ascii;
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, EveryCodePage,
                         ::testing::Values(1251, 866, 1252, 1250, 437, 850, 852, 865, 737, 857,
                                           1253, 1254, 10000, 10007, 620, 895));

TEST(CodePage, KnownLettersAndCase) {
  const CodePage& w = CodePage::get(1251);
  const CodePage& d = CodePage::get(866);
  EXPECT_EQ(w.to_utf8("\xC0\xFF\xA8\xB8"), "АяЁё");
  EXPECT_EQ(d.to_utf8("\x80\xEF\xF0\xF1"), "АяЁё");
  EXPECT_EQ(*w.from_utf8("Ёж"), "\xA8\xE6");
  EXPECT_EQ(w.upper(0xE6), 0xC6);  // ж -> Ж
  EXPECT_EQ(w.upper(0xB8), 0xA8);  // ё -> Ё
  // Lower case is split in 866: A0 maps to 80, but E0 maps to 90, so one fixed distance would not
  // do.
  EXPECT_EQ(d.upper(0xE0), 0x90);  // р -> Р
  EXPECT_EQ(w.upper('a'), 'A');
  EXPECT_EQ(w.lower(0xC0), 0xE0);
  EXPECT_EQ(w.upper('1'), '1');
}

TEST(CodePage, RefusesWhatItCannotStore) {
  const CodePage& w = CodePage::get(1251);
  EXPECT_EQ(w.from_utf8("漢").error().kind, ErrorKind::Invalid);
  EXPECT_EQ(w.from_utf8("\xC3").error().kind, ErrorKind::Invalid);  // cut sequence
  EXPECT_EQ(w.from_utf8("\xFF\x41").error().kind, ErrorKind::Invalid);
}

TEST(CodePage, Marks) {
  EXPECT_EQ(CodePage::from_mark(0xC9), 1251);
  EXPECT_EQ(CodePage::from_mark(0x65), 866);
  EXPECT_EQ(CodePage::from_mark(0x26), 866);
  EXPECT_EQ(CodePage::from_mark(0x03), 1252);
  EXPECT_EQ(CodePage::from_mark(0x00), 0);
  EXPECT_EQ(CodePage::mark_for(866), 0x65);
  EXPECT_EQ(CodePage::mark_for(1251), 0xC9);
}

}  // namespace
}  // namespace xbase
