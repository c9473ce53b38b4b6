/*
 * Adapts the index engine to the data layer: Qt strings and lists are converted on the way in and
 * out, and engine errors are passed on unchanged. Opening and building start from a table, while
 * the other functions need an index that is already open.
 */
#include "data/IndexFiles.h"

#include "xbase/CdxIndex.h"
#include "xbase/Table.h"

namespace ism {

void IndexDeleter::operator()(xbase::CdxIndex* index) const { delete index; }

namespace index_files {

xbase::Result<IndexPtr> open(xbase::Table& table) {
  auto opened = xbase::CdxIndex::open(table);
  if (!opened) return opened.error();
  // Ownership moves to IndexPtr, whose deleter is defined in this file, where CdxIndex is a
  // complete type.
  return IndexPtr(opened->release());
}

xbase::Status build(xbase::Table& table, const QList<TagDef>& tags) {
  std::vector<xbase::TagSpec> specs;
  for (const TagDef& t : tags) {
    // Blank entries are skipped without an error, so create may receive an empty list.
    if (t.name.trimmed().isEmpty() || t.key.trimmed().isEmpty()) continue;
    xbase::TagSpec tag_spec;
    tag_spec.name = t.name.trimmed().toUpper().toStdString();
    tag_spec.key = t.key.toStdString();
    tag_spec.filter = t.filter.toStdString();
    specs.push_back(std::move(tag_spec));
  }
  auto built = xbase::CdxIndex::create(table, specs);
  if (!built) return built.error();
  return {};
}

QString notice(const xbase::CdxIndex& index) { return QString::fromStdString(index.notice()); }

QStringList tag_names(xbase::CdxIndex& index) {
  QStringList names;
  for (const xbase::TagInfo& t : index.tags()) names << QString::fromStdString(t.name);
  return names;
}

xbase::Result<QString> set_order(xbase::CdxIndex& index, const QString& tag) {
  const std::string name = tag.trimmed().toStdString();
  XBASE_TRY(index.set_order(name));
  // Record order has no stored name, so it returns before the tag lookup.
  if (name.empty()) return QString();
  return QString::fromStdString(index.tags()[size_t(index.find_tag(name))].name);
}

}  // namespace index_files
}  // namespace ism
