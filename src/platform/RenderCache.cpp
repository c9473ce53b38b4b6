/*
 * Keeps rendered PDFs, page images and page counts as plain files in one directory per document. A
 * caller gets the key from key_of() and passes it to the other methods, which derive the paths
 * from it. The object holds nothing but the directory name, so what one process stores another can
 * find. An entry that is absent or unreadable is reported as a miss.
 */
#include "platform/RenderCache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace ism {

// The key depends on the content alone: the same document under two names shares one entry of 64
// hex digits.
QString RenderCache::key_of(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString RenderCache::entry_dir(const QString& key) const { return dir_ + QLatin1Char('/') + key; }

QString RenderCache::pdf_path(const QString& key) const {
  return entry_dir(key) + QStringLiteral("/document.pdf");
}

// The width is part of the name, so each size is an image of its own: page 2 at 800 pixels is
// page-2-800.png.
QString RenderCache::page_path(const QString& key, int page, int width) const {
  return entry_dir(key) + QStringLiteral("/page-%1-%2.png").arg(page).arg(width);
}

std::optional<int> RenderCache::page_count(const QString& key) const {
  QFile f(entry_dir(key) + QStringLiteral("/pages"));
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  bool ok = false;
  const int n = f.readAll().trimmed().toInt(&ok);
  // Damaged or negative text counts as unknown; 0 is accepted as a count.
  if (!ok || n < 0) return std::nullopt;
  return n;
}

void RenderCache::set_page_count(const QString& key, int pages) const {
  QDir().mkpath(entry_dir(key));
  QSaveFile f(entry_dir(key) + QStringLiteral("/pages"));
  if (f.open(QIODevice::WriteOnly)) {
    f.write(QByteArray::number(pages));
    // The new file takes its final name only here; a failure is not reported and leaves any
    // earlier count in place.
    f.commit();
  }
}

bool RenderCache::has_pdf(const QString& key) const {
  const QFileInfo info(pdf_path(key));
  return info.isFile() && info.size() > 0;
}

bool RenderCache::put_pdf(const QString& key, const QString& from) const {
  QDir().mkpath(entry_dir(key));
  const QString target = pdf_path(key);
  const QString staged = target + QStringLiteral(".part");
  // Neither QFile::rename nor QFile::copy overwrites, so a leftover from a broken run has to go
  // first.
  QFile::remove(staged);
  // When the copy is what succeeds, the file at `from` stays in place.
  if (!QFile::rename(from, staged) && !QFile::copy(from, staged)) return false;
  QFile::remove(target);
  return QFile::rename(staged, target);
}

std::optional<QImage> RenderCache::page(const QString& key, int page, int width) const {
  const QString path = page_path(key, page, width);
  if (!QFileInfo::exists(path)) return std::nullopt;
  QImage image(path);
  // A file that does not decode is a miss, so the caller can draw the page again.
  if (image.isNull()) return std::nullopt;
  return image;
}

bool RenderCache::put_page(const QString& key, int page, int width, const QImage& image) const {
  QDir().mkpath(entry_dir(key));
  QSaveFile f(page_path(key, page, width));
  if (!f.open(QIODevice::WriteOnly)) return false;
  // Fast compression: the cache is read far more often than it is written, and size matters
  // less than the time a first view takes.
  if (!image.save(&f, "PNG", 80)) return false;
  // The returns above leave without a commit, and QSaveFile then discards its temporary file.
  return f.commit();
}

}  // namespace ism
