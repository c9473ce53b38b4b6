// The stored form of a document embedded in a general field (USERDOCS.doc_g, the page
// documents of the DOCUM tables): a small self-describing header followed by the file's bytes,
// so that the program knows which application opens it and under what name.
//
//   OFFSET  SIZE  DESCRIPTION
//   0       8     magic "ISMEMBED"
//   8       1     format version, 1
//   9       1     length e of the file extension (0..16)
//   10      e     extension without the dot, ASCII, upper case ("DOCX", "PDF", "JPG")
//   10+e    2     length n of the original file name, little-endian (0..1024)
//   12+e    n     original file name, UTF-8
//   12+e+n  4     length s of the file, little-endian
//   16+e+n  s     the file's bytes
//
// A general field whose bytes do not begin with the magic holds an object embedded by another
// program; it is kept as it is and never rewritten.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace ism {

struct EmbeddedDocument {
  QString extension;  // without the dot, upper case
  QString file_name;  // the original name, may be empty
  QByteArray bytes;
};

inline constexpr char kEmbeddedMagic[] = "ISMEMBED";

// The stored form. Extensions longer than 16 characters and names longer than 1024 bytes
// are cut.
QByteArray embed_document(const EmbeddedDocument& document);

// The document in a stored form; nullopt when the bytes are not in this form or are
// truncated or inconsistent.
std::optional<EmbeddedDocument> parse_embedded_document(const QByteArray& stored);

}  // namespace ism
