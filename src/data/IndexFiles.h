// The data layer's use of compound index files, in one place: opening a table's structural
// index, building it with the catalogue's tags, naming its tags and choosing an order. The
// rest of the data layer never talks to the index engine directly.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "data/Catalogue.h"
#include "xbase/Result.h"

namespace xbase {
class Table;
class CdxIndex;
}  // namespace xbase

namespace ism {

// An index owned through the data layer, so that callers need not see the index engine.
struct IndexDeleter {
  void operator()(xbase::CdxIndex* index) const;
};
using IndexPtr = std::unique_ptr<xbase::CdxIndex, IndexDeleter>;

namespace index_files {

// Opens the structural index file of a table and attaches it.
xbase::Result<IndexPtr> open(xbase::Table& table);
// Builds the structural index file with these tags (empty names or keys are left out),
// replacing an older file, and marks the table as having one. REQUIRES an exclusive open.
xbase::Status build(xbase::Table& table, const QList<TagDef>& tags);

QStringList tag_names(xbase::CdxIndex& index);
// What the open had to do beyond opening ("index rebuilt after an interrupted write"), or empty.
QString notice(const xbase::CdxIndex& index);
// Makes a tag the table's order (empty: record order); returns the tag's stored name.
xbase::Result<QString> set_order(xbase::CdxIndex& index, const QString& tag);

}  // namespace index_files
}  // namespace ism
