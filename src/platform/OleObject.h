// Reading OLE objects that general fields of older Windows installations hold. Such a field
// holds an OLE compound file (signature D0 CF 11 E0 A1 B1 1A E1), sometimes after a short
// header of the program that wrote it. The compound file is read with libgsf; what it holds
// decides what becomes of it:
//
//   - a "WordDocument" stream: the compound file is a Word 97-2003 document (".DOC");
//     a "Workbook" or "Book" stream: an Excel workbook (".XLS");
//   - a "Package" stream (an Office Open XML file embedded by Office 2007 and later): that
//     stream's bytes, a .docx/.xlsx/.pptx by its content;
//   - a "\1Ole10Native" stream (a packaged file): the original file with its name;
//       OFFSET  SIZE  DESCRIPTION
//       0       4     total size of what follows
//       4       2     flags (2)
//       6       z     label, zero-terminated ANSI (the original file name)
//       ..      z     source path, zero-terminated
//       ..      4     reserved (0x00030000)
//       ..      4     length of the temporary path, then that path, zero-terminated
//       ..      4     length d of the file, then its d bytes
//   - otherwise the presentation picture "\2OlePres000": a device-independent bitmap
//     (clipboard format 8) becomes a .BMP, a metafile (3) a .WMF, an enhanced metafile (14)
//     an .EMF.
//
// The layouts follow the published compound-file and OLE data-structure documentation
// ([MS-CFB], [MS-OLEDS]).
#pragma once

#include <QByteArray>

#include "platform/EmbeddedDocument.h"

namespace ism {

inline constexpr char kCompoundFileSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// Offset of the compound-file signature within the first 4 KB of stored, or -1.
qsizetype find_compound_file(const QByteArray& stored);

// Decodes the compound file that starts at `offset` of stored. Kind OleDocument, OlePackage,
// OlePicture or Unreadable (damaged file, or no usable stream: "cannot be shown").
DecodedField decode_ole_object(const QByteArray& stored, qsizetype offset);

}  // namespace ism
