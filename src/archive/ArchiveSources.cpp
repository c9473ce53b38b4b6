/*
 * Expands the sources of an add job into disk paths paired with the names they get in the archive.
 * collect_sources() hands each source, or each line of a list file, to one Collector, which
 * resolves masks and directories and passes every candidate to add(). There the exclusions are
 * applied, the stored name is built and repeated names are dropped, so the order of the sources
 * decides which of two equal names survives.
 */
#include "archive/ArchiveSources.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace ism {
namespace {

bool has_wildcard(const QString& s) { return s.contains(u'*') || s.contains(u'?'); }

class Collector {
 public:
  explicit Collector(const AddJob& job) : job_(job) {}

  void source(QString src) {
    // Must come before QFileInfo splits the path, or a Windows source such as "data\*.txt" would
    // count as one file name here.
    src.replace(u'\\', u'/');
    const QFileInfo fi(src);
    if (has_wildcard(fi.fileName())) {
      masked(fi.path(), fi.fileName());
    } else if (fi.isDir()) {
      // A directory keeps its own name under -ep1: its parent is the base.
      const QString base = fi.absoluteDir().absolutePath();
      add(fi.absoluteFilePath(), base, true);
      if (job_.recurse) walk(fi.absoluteFilePath(), base, QStringLiteral("*"));
    } else if (fi.isFile()) {
      add(fi.absoluteFilePath(), fi.absolutePath(), false);
    }
  }

  std::vector<SourceFile> files;

 private:
  void masked(const QString& dir, const QString& mask) {
    const QString base = QFileInfo(dir).absoluteFilePath();
    if (!job_.recurse) {
      const QFileInfoList entries =
          QDir(base).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
      for (const QFileInfo& e : entries)
        if (mask_matches(mask, e.fileName())) add(e.absoluteFilePath(), base, false);
      return;
    }
    walk(base, base, mask);
  }

  // Files below `dir` whose names match `mask`; with -r every subdirectory too (WinRAR stores
  // the directories it recurses into, so empty ones survive).
  void walk(const QString& dir, const QString& base, const QString& mask) {
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                                QDir::Name | QDir::DirsLast);
    for (const QFileInfo& e : entries) {
      if (e.isSymLink()) continue;  // never follow links out of the tree being packed
      if (e.isDir()) {
        // Directories get entries of their own only for a catch-all mask; with "*.txt" the walk
        // still descends, but stores just the matching files.
        if (job_.paths != StoredPaths::NameOnly &&
            (mask == QLatin1String("*") || mask == QLatin1String("*.*")))
          add(e.absoluteFilePath(), base, true);
        walk(e.absoluteFilePath(), base, mask);
      } else if (mask_matches(mask, e.fileName())) {
        add(e.absoluteFilePath(), base, false);
      }
    }
  }

  void add(const QString& path, const QString& base, bool directory) {
    const QString name = QFileInfo(path).fileName();
    for (const QString& x : job_.excludes) {
      const QString m = QString(x).replace(u'\\', u'/');
      // An exclusion with a slash is matched against the whole disk path, one without against the
      // last part alone.
      if (m.contains(u'/') ? mask_matches(m, path) : mask_matches(m, name)) return;
    }
    QString stored;
    switch (job_.paths) {
      case StoredPaths::NameOnly:
        if (directory) return;
        stored = name;
        break;
      case StoredPaths::Relative:
        stored = QDir(base).relativeFilePath(path);
        break;
      case StoredPaths::Full:
        stored = QFileInfo(path).absoluteFilePath();
        while (stored.startsWith(u'/')) stored.remove(0, 1);
        break;
    }
    // The prefix goes in front in every path mode: "in\sub\" and "a.txt" become "in/sub/a.txt".
    if (!job_.archive_path.isEmpty()) {
      QString prefix = QString(job_.archive_path).replace(u'\\', u'/');
      while (prefix.endsWith(u'/')) prefix.chop(1);
      stored = prefix + u'/' + stored;
    }
    // Compared case-folded, so "A.txt" and "a.txt" count as one name and cannot overwrite each
    // other when unpacked where case is ignored.
    if (stored.isEmpty() || seen_.contains(stored.toCaseFolded())) return;
    // The archive being written is never packed into itself.
    if (QFileInfo(path).absoluteFilePath() == QFileInfo(job_.archive).absoluteFilePath()) return;
    seen_.insert(stored.toCaseFolded());
    files.push_back({path, stored, directory});
  }

  const AddJob& job_;
  QSet<QString> seen_;
};

}  // namespace

std::vector<SourceFile> collect_sources(const AddJob& job, QString* error) {
  Collector c(job);
  for (const QString& src : job.sources) {
    if (src.startsWith(u'@')) {
      QFile list(src.mid(1));
      if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // One unreadable list file gives up the whole collection, including what earlier sources
        // had already added.
        if (error) *error = QStringLiteral("Cannot read the list file %1.").arg(src.mid(1));
        return {};
      }
      while (!list.atEnd()) {
        const QString line = QString::fromUtf8(list.readLine()).trimmed();
        if (!line.isEmpty()) c.source(line);
      }
    } else {
      c.source(src);
    }
  }
  // A member of a local object is not moved implicitly on return; without std::move the whole
  // vector would be copied.
  return std::move(c.files);
}

}  // namespace ism
