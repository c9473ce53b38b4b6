#include <gtest/gtest.h>

#include "platform/EmbeddedDocument.h"

namespace ism {
namespace {

TEST(EmbeddedDocument, RoundTripsAndRefusesForeignOrDamagedBytes) {
  const EmbeddedDocument doc{QStringLiteral("docx"), QStringLiteral("Акт №1.docx"),
                             QByteArray("PK\x03\x04 body", 9)};
  const QByteArray stored = embed_document(doc);
  auto back = parse_embedded_document(stored);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->extension, QStringLiteral("DOCX"));
  EXPECT_EQ(back->file_name, doc.file_name);
  EXPECT_EQ(back->bytes, doc.bytes);

  // An object another program embedded, and every truncation of ours, is not taken as ours.
  EXPECT_FALSE(parse_embedded_document(QByteArray("\x15\x1c\x32\x00 OLE object", 15)));
  for (qsizetype n = 0; n < stored.size(); ++n)
    EXPECT_FALSE(parse_embedded_document(stored.left(n))) << "truncated to " << n;
  EXPECT_FALSE(parse_embedded_document(stored + "x"));
}

// The stored form is a file format: documents already in installations must keep reading, so
// the bytes are pinned here field by field.
TEST(EmbeddedDocument, StoredBytesKeepTheirLayout) {
  const QByteArray stored =
      embed_document({QStringLiteral("pdf"), QStringLiteral("a.pdf"), QByteArray("%PDF")});
  const QByteArray expected(
      "ISMEMBED"  // magic
      "\x01"      // version
      "\x03"
      "PDF"  // extension
      "\x05\x00"
      "a.pdf"
      "\x04\x00\x00\x00"
      "%PDF",
      8 + 1 + 4 + 7 + 8);
  EXPECT_EQ(stored.toHex(' '), expected.toHex(' '));
  auto back = parse_embedded_document(expected);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->file_name, QStringLiteral("a.pdf"));
  EXPECT_EQ(back->bytes, QByteArray("%PDF"));
}

TEST(EmbeddedDocument, LongExtensionAndNameAreCutAndStillRead) {
  const QString name = QString(1500, QLatin1Char('n'));
  auto back =
      parse_embedded_document(embed_document({QString(20, QLatin1Char('x')), name, QByteArray()}));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->extension, QString(16, QLatin1Char('X')));
  EXPECT_EQ(back->file_name, name.left(1024));
  EXPECT_TRUE(back->bytes.isEmpty());
}

}  // namespace
}  // namespace ism
