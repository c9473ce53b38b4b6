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
// program (an OLE compound file from a Windows installation, see OleObject.h) or a bare file;
// decode_general_field() reads all of them. Such a field is kept as it is and never rewritten
// unless the user edits and saves it, which stores it in this form.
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

// What a general field holds.
enum class GeneralFieldKind {
  Empty,        // no bytes
  Ours,         // our stored form
  OleDocument,  // an OLE compound file that is itself a Word/Excel file (or holds a package
                // of an Office Open XML file): the document is that file
  OlePackage,   // an OLE "Package" object ("\1Ole10Native"): the original file with its name
  OlePicture,   // an OLE object of another kind shown by its stored presentation picture
  Raw,          // bare file bytes recognised by their content (PDF, pictures, DOCX, RTF, ...)
  Unreadable,   // nothing usable: damaged, truncated, or an object without a picture
};

struct DecodedField {
  GeneralFieldKind kind = GeneralFieldKind::Empty;
  // The document to show or open; set for every kind but Empty and Unreadable. For
  // OlePicture it is the picture (extension "BMP", "WMF" or "EMF"), not the object.
  std::optional<EmbeddedDocument> document;
  // Why there is no document (Empty, Unreadable): a text for the user, English, one line.
  QString error;

  bool ok() const { return document.has_value(); }
  // True when opening the document for editing makes sense (Ours, OleDocument, OlePackage,
  // Raw); an OlePicture is only a picture of the object.
  bool editable() const;
};

// Reads any general field. Never fails with an exception or a crash on hostile input; a
// field it cannot read gives kind Unreadable with a clear error.
DecodedField decode_general_field(const QByteArray& stored);

// The extension (upper case, no dot) that the content of a bare file shows ("PDF", "PNG",
// "JPG", "GIF", "BMP", "TIF", "RTF", "DOCX", "XLSX", "ODT", "DOC", "XLS"); empty when unknown.
QString sniff_extension(const QByteArray& bytes);

// A file kept as bare bytes (a picture page, a picture document) with the extension its record
// stores, with or without the dot; taken from the bytes when the record stores none.
EmbeddedDocument bare_document(const QByteArray& bytes, QString stored_extension);

}  // namespace ism
