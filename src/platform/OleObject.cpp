/*
 * Turns the stored bytes of an OLE field into a document to show, or into a text saying why that
 * is impossible. decode_ole_object takes the offset that find_compound_file reports, opens the
 * rest as a libgsf storage and tries its streams in a fixed order, from a native document down to
 * a presentation picture; the first usable one wins. The two parsers walk a byte array with a
 * running position and compare each size found in the data with the bytes left before using it. No
 * state is kept between calls.
 */
#include "platform/OleObject.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>

#include <optional>

namespace ism {
namespace {

constexpr qsizetype kSearchWindow = 4096;
// 512 MB (536,870,912 bytes): read_stream allocates the size the storage declares, so a larger
// claim is refused before any memory is taken.
constexpr qint64 kMaxStream = qint64(512) << 20;

// Little-endian whatever the host; the caller must have checked that four bytes follow at. The
// cast to unsigned char keeps a byte of 0x80 or more from spreading its sign over the higher bits.
// The bytes 10 02 00 00 give 0x210 = 528.
quint32 le32(const QByteArray& b, qsizetype at) {
  quint32 v = 0;
  for (int i = 0; i < 4; ++i) v |= quint32(static_cast<unsigned char>(b[at + i])) << (8 * i);
  return v;
}
quint16 le16(const QByteArray& b, qsizetype at) {
  return quint16(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

// Owns a GObject reference.
template <typename T>
struct GRef {
  T* p = nullptr;
  // Takes over a reference the caller already holds and adds none; null is allowed.
  explicit GRef(T* ptr) : p(ptr) {}
  ~GRef() {
    if (p) g_object_unref(p);
  }
  // A copy would release the same reference a second time.
  GRef(const GRef&) = delete;
  GRef& operator=(const GRef&) = delete;
};

// An existing but empty stream gives an empty array; nullopt means absent, larger than kMaxStream
// or failed to read.
std::optional<QByteArray> read_stream(GsfInfile* file, const char* name) {
  GsfInput* raw = gsf_infile_child_by_name(file, name);
  if (!raw) return std::nullopt;
  // The child lookup hands out a reference of its own, released here on every return path.
  GRef<GsfInput> input(raw);
  const gsf_off_t size = gsf_input_size(raw);
  if (size < 0 || size > kMaxStream) return std::nullopt;
  QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
  if (size > 0 &&
      !gsf_input_read(raw, static_cast<size_t>(size), reinterpret_cast<guint8*>(out.data())))
    return std::nullopt;
  return out;
}

DecodedField unreadable(const QString& why) {
  DecodedField f;
  f.kind = GeneralFieldKind::Unreadable;
  f.error = why;
  return f;
}

DecodedField found(GeneralFieldKind kind, QString ext, QString name, QByteArray bytes) {
  DecodedField f;
  f.kind = kind;
  f.document = EmbeddedDocument{std::move(ext), std::move(name), std::move(bytes)};
  return f;
}

// Reads a zero-terminated ANSI text at *at; false when it runs past the end.
bool read_cstring(const QByteArray& b, qsizetype* at, QByteArray* out) {
  // On failure *at stays where it was; on success it stands just after the terminator.
  const qsizetype end = b.indexOf('\0', *at);
  if (end < 0) return false;
  *out = b.mid(*at, end - *at);
  *at = end + 1;
  return true;
}

// Handles two layouts, told apart by the 16-bit value after the total size: 2 starts the full
// record with names, anything else is taken as bare file bytes.
std::optional<EmbeddedDocument> parse_ole10native(const QByteArray& s) {
  if (s.size() < 6) return std::nullopt;
  const quint32 total = le32(s, 0);
  // The size is at least 6 here, so the subtraction cannot go negative before it becomes unsigned.
  if (total > quint64(s.size() - 4)) return std::nullopt;
  qsizetype at = 4;
  if (le16(s, at) == 2) {
    at += 2;
    QByteArray label, source, temp;
    if (!read_cstring(s, &at, &label) || !read_cstring(s, &at, &source)) return std::nullopt;
    // Room for the reserved field and the length of the temporary path, four bytes each.
    if (at + 8 > s.size()) return std::nullopt;
    at += 4;  // reserved
    const quint32 temp_len = le32(s, at);
    at += 4;
    if (temp_len > quint64(s.size() - at)) return std::nullopt;
    at += temp_len;
    if (at + 4 > s.size()) return std::nullopt;
    const quint32 size = le32(s, at);
    at += 4;
    if (size > quint64(s.size() - at)) return std::nullopt;
    // The label is the file's name; the source path names it when the label is empty.
    QString name = QString::fromLocal8Bit(label);
    if (name.isEmpty()) name = QString::fromLocal8Bit(source).section(QLatin1Char('\\'), -1);
    // Cuts any directory off, with either separator: "C:\docs\plan.doc" becomes "plan.doc", which
    // gives the extension "DOC" below.
    name = name.section(QLatin1Char('\\'), -1).section(QLatin1Char('/'), -1);
    EmbeddedDocument doc;
    doc.file_name = name;
    doc.bytes = s.mid(at, size);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first place, as in ".profile", does not start an extension; such names and names
    // without a dot are judged by their content.
    doc.extension = dot > 0 ? name.mid(dot + 1).toUpper() : sniff_extension(doc.bytes);
    return doc;
  }
  // Some writers keep only the size and the bytes.
  EmbeddedDocument doc;
  doc.bytes = s.mid(4, total);
  doc.extension = sniff_extension(doc.bytes);
  // Without names or flags, recognisable content is the sole evidence that these bytes are a file.
  if (doc.extension.isEmpty()) return std::nullopt;
  return doc;
}

// A picture file from the presentation stream, or nullopt.
std::optional<EmbeddedDocument> parse_presentation(const QByteArray& s) {
  if (s.size() < 8) return std::nullopt;
  qsizetype at = 0;
  const quint32 marker = le32(s, at);
  at += 4;
  quint32 format = 0;
  // Either marker value is followed by a numeric clipboard format; the check for 8 bytes above
  // covers both fields.
  if (marker == 0xFFFFFFFFu || marker == 0xFFFFFFFEu) {
    format = le32(s, at);
    at += 4;
  } else {
    return std::nullopt;  // no format, or a registered format by name: nothing we can draw
  }
  if (at + 4 > s.size()) return std::nullopt;
  const quint32 device = le32(s, at);
  // As the size includes its own field, an absent device description has size 4 and the position
  // moves on by just that field.
  if (device < 4 || device > quint64(s.size() - at)) return std::nullopt;
  at += device;  // the size counts its own four bytes
  // Seven 32-bit fields must be there: the six skipped next and the size of the picture data.
  if (at + 7 * 4 > s.size()) return std::nullopt;
  at += 6 * 4;  // aspect, lindex, advf, reserved, width, height
  const quint32 size = le32(s, at);
  at += 4;
  if (size == 0 || size > quint64(s.size() - at)) return std::nullopt;
  const QByteArray data = s.mid(at, size);
  if (format == 8) {  // CF_DIB: prepend the file header
    // The fixed fields read below end at byte 36, within the 40 bytes of the basic bitmap header.
    if (data.size() < 40) return std::nullopt;
    const quint32 header = le32(data, 0);
    const quint16 bits = le16(data, 14);
    const quint32 compression = le32(data, 16);
    quint32 colours = le32(data, 32);
    // A colour count of 0 stands for the full palette at up to 8 bits a pixel: 4 bits give 16
    // colours.
    if (colours == 0 && bits <= 8) colours = 1u << bits;
    // Pixels follow the 14-byte file header, the bitmap header and the palette of four bytes a
    // colour. With a 40-byte header and 256 colours that is 14 + 40 + 1024 = 1078.
    quint64 offset = 14 + quint64(header) + quint64(colours) * 4;
    // In this mode three 4-byte colour masks stand between a 40-byte header and the pixels; longer
    // headers hold the masks themselves.
    if (compression == 3 && header == 40) offset += 12;
    if (offset > quint64(14 + data.size())) return std::nullopt;
    QByteArray file("BM");
    auto put32 = [&](quint32 v) {
      for (int i = 0; i < 4; ++i) file.append(char((v >> (8 * i)) & 0xFF));
    };
    // The 14 bytes of the file header are "BM", the total size, four reserved zero bytes and the
    // pixel offset, in this order.
    put32(quint32(14 + data.size()));
    put32(0);
    put32(quint32(offset));
    file.append(data);
    return EmbeddedDocument{QStringLiteral("BMP"), QString(), file};
  }
  if (format == 3) return EmbeddedDocument{QStringLiteral("WMF"), QString(), data};
  if (format == 14) return EmbeddedDocument{QStringLiteral("EMF"), QString(), data};
  return std::nullopt;
}

}  // namespace

qsizetype find_compound_file(const QByteArray& stored) {
  const QByteArray sig(kCompoundFileSignature, 8);
  // The 8 extra bytes let a signature that starts exactly at offset 4096 still be seen whole.
  const qsizetype at = stored.left(kSearchWindow + 8).indexOf(sig);
  return at;
}

DecodedField decode_ole_object(const QByteArray& stored, qsizetype offset) {
  // The memory input borrows this array without copying it (FALSE: do not free), so cfb must
  // outlive both GRef objects; being declared first, it is destroyed last.
  const QByteArray cfb = stored.mid(offset);
  GsfInput* mem =
      gsf_input_memory_new(reinterpret_cast<const guint8*>(cfb.constData()), cfb.size(), FALSE);
  if (!mem) return unreadable(QStringLiteral("The embedded object cannot be read."));
  GRef<GsfInput> input(mem);
  GError* err = nullptr;
  GsfInfile* infile = gsf_infile_msole_new(mem, &err);
  if (!infile) {
    QString why = err ? QString::fromUtf8(err->message) : QString();
    if (err) g_error_free(err);
    return unreadable(QStringLiteral("The embedded object is damaged (%1); it cannot be shown.")
                          .arg(why.isEmpty() ? QStringLiteral("not a compound file") : why));
  }
  GRef<GsfInfile> file(infile);

  auto has = [&](const char* name) {
    GsfInput* child = gsf_infile_child_by_name(infile, name);
    if (!child) return false;
    g_object_unref(child);
    return true;
  };
  // Checked before the embedded streams: here the whole compound file is the document, so all of
  // cfb is handed on.
  if (has("WordDocument"))
    return found(GeneralFieldKind::OleDocument, QStringLiteral("DOC"), {}, cfb);
  if (has("Workbook") || has("Book"))
    return found(GeneralFieldKind::OleDocument, QStringLiteral("XLS"), {}, cfb);
  for (const char* name : {"Package", "CONTENTS", "Contents"}) {
    if (auto bytes = read_stream(infile, name)) {
      const QString ext = sniff_extension(*bytes);
      // Content known merely as a ZIP archive, or not at all, does not settle the matter; the
      // search goes on with the next stream.
      if (!ext.isEmpty() && ext != QLatin1String("ZIP"))
        return found(GeneralFieldKind::OleDocument, ext, {}, *bytes);
    }
  }
  if (auto native = read_stream(infile, "\001Ole10Native")) {
    if (auto doc = parse_ole10native(*native)) {
      DecodedField f;
      f.kind = GeneralFieldKind::OlePackage;
      f.document = std::move(doc);
      return f;
    }
    // A damaged package ends the search; the presentation picture is not tried in its place.
    return unreadable(
        QStringLiteral("The packaged file in the embedded object is damaged; it cannot be shown."));
  }
  // An absent or undrawable first presentation leads on to the second.
  for (const char* name : {"\002OlePres000", "\002OlePres001"}) {
    if (auto pres = read_stream(infile, name)) {
      if (auto pic = parse_presentation(*pres)) {
        DecodedField f;
        f.kind = GeneralFieldKind::OlePicture;
        f.document = std::move(pic);
        return f;
      }
    }
  }
  return unreadable(
      QStringLiteral("The embedded object has no picture of its own; it cannot be shown."));
}

}  // namespace ism
