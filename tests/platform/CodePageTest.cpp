/*
 * Tests decode() and encode() against each other for the two Russian code pages: over all byte
 * values, on chosen letters, and with a character that one of the pages lacks.
 */
#include <gtest/gtest.h>

#include "platform/CodePage.h"

namespace ism {
namespace {

TEST(CodePage, EveryByteSurvivesARoundTrip) {
  QByteArray all;
  for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
  for (CodePage cp : {CodePage::Cp866, CodePage::Cp1251}) {
    const QString text = decode(all, cp);
    // One byte must become exactly one QChar, the zero byte included.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(encode(text, cp), all);
  }
}

TEST(CodePage, RussianLettersAtTheirBytes) {
  struct Case {
    CodePage cp;
    const char* bytes;
    const char* text;
  } cases[] = {
      {CodePage::Cp866, "\x80\x9F\xA0\xAF\xE0\xEF\xF0\xF1", "АЯапряЁё"},
      {CodePage::Cp1251, "\xC0\xDF\xE0\xFF\xA8\xB8\xB9", "АЯаяЁё№"},
      {CodePage::Cp866, "C:\\ISM", "C:\\ISM"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode(QByteArray(c.bytes), c.cp), QString::fromUtf8(c.text)) << c.text;
    EXPECT_EQ(encode(QString::fromUtf8(c.text), c.cp), QByteArray(c.bytes)) << c.text;
  }
}

TEST(CodePage, UnmappableCharactersBecomeTheReplacement) {
  // Code page 866 has no euro sign, so it turns into "?"; 1251 has it at 0x88.
  EXPECT_EQ(encode(QStringLiteral("a€b"), CodePage::Cp866), QByteArray("a?b"));
  // The literal is split because "\x88b" would be read as one longer hex escape.
  EXPECT_EQ(encode(QStringLiteral("a€b"), CodePage::Cp1251), QByteArray("a\x88"
                                                                        "b"));
}

}  // namespace
}  // namespace ism
