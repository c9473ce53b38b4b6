/*
 * Sorts a file into a size class by its extension and words the refusal when its size is over the
 * limit of that class.
 */
#include "platform/DocumentSizes.h"

#include <QStringList>

namespace ism {

DocumentSizeKind size_kind_for_extension(const QString& extension) {
  QString ext = extension.toUpper();
  // Drops one leading dot, so ".jpg" and "JPG" are the same kind.
  if (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
  static const QStringList pictures{"JPG",  "JPEG", "BMP", "CUR", "ICO", "TIF",
                                    "TIFF", "ANI",  "GIF", "GFA", "PNG"};
  if (ext == QLatin1String("PDF")) return DocumentSizeKind::Pdf;
  if (pictures.contains(ext)) return DocumentSizeKind::Picture;
  return DocumentSizeKind::Unlimited;
}

qint64 size_limit(DocumentSizeKind kind) {
  switch (kind) {
    case DocumentSizeKind::Picture:
      return 512000;
    case DocumentSizeKind::FolderPicture:
      return 1000000;
    case DocumentSizeKind::Pdf:
      return 1024000;
    case DocumentSizeKind::Unlimited:
      break;
  }
  return 0;
}

std::optional<QString> size_refusal(DocumentSizeKind kind, qint64 size) {
  const qint64 limit = size_limit(kind);
  // Zero means no limit and must be tested first, or every file with content would be refused. The
  // limit itself still fits: a picture of 512000 bytes passes, one of 512001 does not.
  if (limit == 0 || size <= limit) return std::nullopt;
  return QStringLiteral("A Size of the Selected File is Very Big (") + QString::number(size) +
         QStringLiteral(" Bytes)") + QLatin1Char('\n') +
         (kind == DocumentSizeKind::Picture ? QStringLiteral("Maximum Size is 500KB")
                                            : QStringLiteral("Maximum Size is 1MB"));
}

}  // namespace ism
