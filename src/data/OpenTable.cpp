#include "data/OpenTable.h"

#include "xbase/Table.h"

namespace ism {

OpenTable::OpenTable(QString alias, QString path, std::unique_ptr<xbase::Table> table,
                     IndexPtr index)
    : alias_(std::move(alias)),
      path_(std::move(path)),
      table_(std::move(table)),
      index_(std::move(index)) {}

OpenTable::~OpenTable() {
  // A changed record still in the buffer is written while its index is attached, so that the
  // index file learns its key; then the index detaches before the table closes.
  (void)table_->flush();
  index_.reset();
  table_.reset();
}

bool OpenTable::exclusive() const { return table_->exclusive(); }

QStringList OpenTable::tags() const {
  return index_ ? index_files::tag_names(*index_) : QStringList();
}

xbase::Status OpenTable::set_order(const QString& tag) {
  if (tag.trimmed().isEmpty()) {
    if (index_) XBASE_TRY(index_files::set_order(*index_, QString()));
    order_.clear();
    return {};
  }
  if (!index_)
    return xbase::make_error(xbase::ErrorKind::NotFound,
                             "no index file for tag " + tag.toStdString());
  auto stored = index_files::set_order(*index_, tag);
  if (!stored) return stored.error();
  order_ = *stored;
  return {};
}

}  // namespace ism
