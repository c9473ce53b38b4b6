/*
 * Builds and parses the program's stored form of an embedded document and works out what any
 * general field holds. embed_document() and parse_embedded_document() are a pair and must agree on
 * field order, widths and limits. decode_general_field() tries that form first, then a compound
 * file, then content recognised by sniff_extension(), and reports the rest as unreadable.
 */
#include "platform/EmbeddedDocument.h"

namespace ism {

namespace {

// The terminating zero of kEmbeddedMagic is not stored and not counted.
constexpr int kMagicSize = 8;
constexpr char kVersion = 1;
constexpr int kMaxExtension = 16;
constexpr int kMaxName = 1024;

// Lowest byte first: 300 in two bytes gives 0x2C, 0x01.
void put_le(QByteArray& out, quint64 value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The caller must have checked that the bytes exist. The cast to unsigned char keeps a byte of
// 0x80 or more from being sign-extended into the higher bits.
quint64 get_le(const QByteArray& in, qsizetype at, int bytes) {
  quint64 v = 0;
  for (int i = 0; i < bytes; ++i)
    v |= static_cast<quint64>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  return v;
}

}  // namespace

QByteArray embed_document(const EmbeddedDocument& document) {
  const QByteArray ext = document.extension.toUpper().toLatin1().left(kMaxExtension);
  QByteArray name = document.file_name.toUtf8();
  if (name.size() > kMaxName) name.truncate(kMaxName);
  // The header takes 16 bytes plus extension and name: "DOCX", a 6-byte name and a 100-byte file
  // give 16 + 4 + 6 + 100 = 126 bytes.
  QByteArray out(kEmbeddedMagic, kMagicSize);
  out.append(kVersion);
  put_le(out, static_cast<quint64>(ext.size()), 1);
  out.append(ext);
  put_le(out, static_cast<quint64>(name.size()), 2);
  out.append(name);
  put_le(out, static_cast<quint64>(document.bytes.size()), 4);
  out.append(document.bytes);
  return out;
}

std::optional<EmbeddedDocument> parse_embedded_document(const QByteArray& stored) {
  // Ten bytes are the least that let the version and the extension length be read.
  if (stored.size() < kMagicSize + 2 ||
      !stored.startsWith(QByteArray(kEmbeddedMagic, kMagicSize)) || stored[kMagicSize] != kVersion)
    return std::nullopt;
  qsizetype at = kMagicSize + 1;
  const int ext_len = static_cast<unsigned char>(stored[at++]);
  // Each length is checked together with the size of the next length field (2 bytes here, 4 after
  // the name), so get_le() stays inside the data.
  if (ext_len > kMaxExtension || stored.size() < at + ext_len + 2) return std::nullopt;
  EmbeddedDocument doc;
  doc.extension = QString::fromLatin1(stored.mid(at, ext_len));
  at += ext_len;
  const auto name_len = static_cast<qsizetype>(get_le(stored, at, 2));
  at += 2;
  if (name_len > kMaxName || stored.size() < at + name_len + 4) return std::nullopt;
  doc.file_name = QString::fromUtf8(stored.mid(at, name_len));
  at += name_len;
  const auto size = static_cast<qsizetype>(get_le(stored, at, 4));
  at += 4;
  // The size must match exactly: for a stated 100 bytes, both 99 and 101 remaining are refused.
  if (stored.size() - at != size) return std::nullopt;
  doc.bytes = stored.mid(at);
  return doc;
}

}  // namespace ism

// ---- reading any general field ----

#include "platform/OleObject.h"

namespace ism {

bool DecodedField::editable() const {
  return document && (kind == GeneralFieldKind::Ours || kind == GeneralFieldKind::OleDocument ||
                      kind == GeneralFieldKind::OlePackage || kind == GeneralFieldKind::Raw);
}

QString sniff_extension(const QByteArray& b) {
  // The explicit length matters for the TIFF signatures, which contain a zero byte.
  auto starts = [&](const char* magic, int n) {
    return b.size() >= n && b.startsWith(QByteArray(magic, n));
  };
  if (starts("%PDF", 4)) return QStringLiteral("PDF");
  if (starts("\x89PNG", 4)) return QStringLiteral("PNG");
  if (starts("\xFF\xD8\xFF", 3)) return QStringLiteral("JPG");
  if (starts("GIF8", 4)) return QStringLiteral("GIF");
  // Two letters alone would match ordinary text, so more than the 14 bytes of a bitmap's file
  // header are required.
  if (starts("BM", 2) && b.size() > 14) return QStringLiteral("BMP");
  if (starts("II*\0", 4) || starts("MM\0*", 4)) return QStringLiteral("TIF");
  if (starts("{\\rtf", 5)) return QStringLiteral("RTF");
  if (starts("PK\x03\x04", 4)) {
    // An Office Open XML or OpenDocument package: the first members name it.
    const QByteArray head = b.left(64 * 1024);
    // OpenDocument stores its "mimetype" member first and uncompressed, so the member's name and
    // content stand next to each other in the raw bytes.
    if (head.contains("mimetypeapplication/vnd.oasis.opendocument.text"))
      return QStringLiteral("ODT");
    if (head.contains("mimetypeapplication/vnd.oasis.opendocument.spreadsheet"))
      return QStringLiteral("ODS");
    if (head.contains("word/")) return QStringLiteral("DOCX");
    if (head.contains("xl/")) return QStringLiteral("XLSX");
    if (head.contains("ppt/")) return QStringLiteral("PPTX");
    return QStringLiteral("ZIP");
  }
  return {};
}

DecodedField decode_general_field(const QByteArray& stored) {
  DecodedField out;
  if (stored.isEmpty()) {
    out.error = QStringLiteral("The field holds no document.");
    return out;
  }
  // A damaged field of ours stops here. Searching on could find a compound file inside it, such as
  // an embedded DOC, and present that as the field's object.
  if (stored.startsWith(QByteArray(kEmbeddedMagic, 8))) {
    if (auto doc = parse_embedded_document(stored)) {
      out.kind = GeneralFieldKind::Ours;
      out.document = std::move(doc);
    } else {
      out.kind = GeneralFieldKind::Unreadable;
      out.error =
          QStringLiteral("The stored document is damaged (truncated or inconsistent header).");
    }
    return out;
  }
  const qsizetype cfb = find_compound_file(stored);
  if (cfb >= 0) return decode_ole_object(stored, cfb);
  const QString ext = sniff_extension(stored);
  // A plain ZIP is not accepted as a document and ends up as Unreadable.
  if (!ext.isEmpty() && ext != QLatin1String("ZIP")) {
    out.kind = GeneralFieldKind::Raw;
    out.document = EmbeddedDocument{ext, QString(), stored};
    return out;
  }
  out.kind = GeneralFieldKind::Unreadable;
  out.error = QStringLiteral("The field holds an object of unknown kind; it cannot be shown.");
  return out;
}

EmbeddedDocument bare_document(const QByteArray& bytes, QString stored_extension) {
  // ".jpg" and "jpg" both give "JPG"; if the content is not recognised either, the extension stays
  // empty.
  if (stored_extension.startsWith(QLatin1Char('.'))) stored_extension.remove(0, 1);
  if (stored_extension.isEmpty()) stored_extension = sniff_extension(bytes);
  return EmbeddedDocument{stored_extension.toUpper(), QString(), bytes};
}

}  // namespace ism
