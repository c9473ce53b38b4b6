// The size limits of documents that the program stores, with the messages that refuse a file
// over its limit. A picture document may have 512000 bytes, a folder's picture 1000000, a PDF
// document 1024000; word-processor and spreadsheet documents have no limit. The checks are made
// before anything is stored, both when a file is added and when an edited document is stored
// back.
#pragma once

#include <QString>
#include <optional>

namespace ism {

enum class DocumentSizeKind { Picture, FolderPicture, Pdf, Unlimited };

// The kind of limit for a document file of extension (with or without the dot, any case):
// PDF -> Pdf; the picture extensions (JPG, JPEG, BMP, CUR, ICO, TIF, TIFF, ANI, GIF, GFA, PNG)
// -> Picture; everything else -> Unlimited.
DocumentSizeKind size_kind_for_extension(const QString& extension);

// The limit in bytes; 0 for Unlimited.
qint64 size_limit(DocumentSizeKind kind);

// The refusal for a file of `size` bytes, nullopt when it fits:
// "A Size of the Selected File is Very Big (" + size + " Bytes)" + "\n" +
// "Maximum Size is 500KB" (Picture) | "Maximum Size is 1MB".
std::optional<QString> size_refusal(DocumentSizeKind kind, qint64 size);

}  // namespace ism
