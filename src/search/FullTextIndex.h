// The full-text index: a Xapian database of page texts, each page a document that knows where
// it belongs (a template page, an operative document, a library PDF), with Russian and English
// Snowball stemming on both sides, so that a word typed in either alphabet, in any case and
// any grammatical form finds its pages ("судно" finds "судна" and "судов", "drills" finds
// "drill").
//
// The index is a cache: it lives in the installation's temporary area and is rebuilt from the
// documents whenever it is missing (FullTextUpdate.h keeps it in step). Each indexed unit (one
// stored document) carries a signature of its stored form in the database's metadata, so an
// update re-reads only the documents that changed.
//
// Writers take Xapian's own lock; a second writer (another workstation updating at the same
// moment) gets a clear error and the readers go on with the index as last committed.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "xbase/Result.h"

namespace ism {

// Where a page belongs.
struct FullTextPlace {
  QString kind;  // "template", "document" or "library"
  QString key;   // element key, operative document key, library entry key
  QString name;  // the element's, document's or entry's name
  // template: the base folder and the section number; document: the vessel (branch) and year;
  // library: the library folder.
  QString base;
  int section = 0;
  QString branch;
  QString vessel;
  int year = 0;
  QString library;
  int page = 0;  // 1-based, 0 when unknown
};

struct FullTextHit {
  FullTextPlace place;
  QString snippet;
  double weight = 0;
};

class FullTextIndex {
 public:
  ~FullTextIndex();
  FullTextIndex(FullTextIndex&&) noexcept;
  FullTextIndex& operator=(FullTextIndex&&) noexcept;

  // Opens (creating it when missing) the index in dir for writing.
  static xbase::Result<FullTextIndex> open_writable(const QString& dir);
  // Opens an existing index for searching; NotFound when there is none.
  static xbase::Result<FullTextIndex> open_readonly(const QString& dir);

  // The signature stored for a unit, empty when the unit is not indexed.
  QString signature(const QString& unit) const;
  // Every indexed unit.
  QStringList units() const;
  // Replaces the pages of a unit (texts[i] is page i + 1) and its signature.
  xbase::Status put(const QString& unit, const QString& signature, const FullTextPlace& place,
                    const QStringList& texts);
  xbase::Status remove(const QString& unit);
  // A free value kept with the index (the update keeps the state of each table here).
  QString value(const QString& name) const;
  xbase::Status set_value(const QString& name, const QString& value);
  xbase::Status commit();
  int page_count() const;

  // The best pages for a text typed by the user; an empty text finds nothing.
  xbase::Result<std::vector<FullTextHit>> search(const QString& text, int limit) const;

 private:
  struct Impl;
  explicit FullTextIndex(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> d_;
};

}  // namespace ism
