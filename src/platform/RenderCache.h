// The cache of rendered documents, keyed by the SHA-256 of the document's bytes, so that a page
// seen once shows at once the next time, in this run or a later one, on any workstation that
// shares the directory. Layout under the cache directory:
//
//   <sha256 hex>/document.pdf          the document as PDF (office files only)
//   <sha256 hex>/pages                 the page count, decimal text
//   <sha256 hex>/page-<n>-<width>.png  page n (1-based) drawn <width> pixels wide
//
// Every file is written to a temporary name and renamed, so a reader never sees half a file;
// two processes rendering the same document at once both write the same bytes.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

namespace ism {

class RenderCache {
 public:
  explicit RenderCache(QString directory) : dir_(std::move(directory)) {}

  const QString& directory() const { return dir_; }

  // Lower-case hex SHA-256 of bytes.
  static QString key_of(const QByteArray& bytes);

  QString entry_dir(const QString& key) const;
  QString pdf_path(const QString& key) const;
  QString page_path(const QString& key, int page, int width) const;

  std::optional<int> page_count(const QString& key) const;
  void set_page_count(const QString& key, int pages) const;
  bool has_pdf(const QString& key) const;
  // Stores the PDF at `from` (moved when possible).
  bool put_pdf(const QString& key, const QString& from) const;
  std::optional<QImage> page(const QString& key, int page, int width) const;
  bool put_page(const QString& key, int page, int width, const QImage& image) const;

 private:
  QString dir_;
};

}  // namespace ism
