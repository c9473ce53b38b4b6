#include "data/OpenTable.h"

#include "xbase/CdxIndex.h"
#include "xbase/Table.h"

namespace ism {

OpenTable::OpenTable(QString alias, QString path, std::unique_ptr<xbase::Table> table,
                     std::unique_ptr<xbase::CdxIndex> index)
    : alias_(std::move(alias)),
      path_(std::move(path)),
      table_(std::move(table)),
      index_(std::move(index)) {}

OpenTable::~OpenTable() {
  index_.reset();  // detaches from the table before the table closes
  table_.reset();
}

bool OpenTable::exclusive() const { return table_->exclusive(); }

QStringList OpenTable::tags() const {
  QStringList names;
  if (index_)
    for (const xbase::TagInfo& t : index_->tags()) names << QString::fromStdString(t.name);
  return names;
}

xbase::Status OpenTable::set_order(const QString& tag) {
  if (tag.trimmed().isEmpty()) {
    if (index_) XBASE_TRY(index_->set_order(""));
    order_.clear();
    return {};
  }
  if (!index_)
    return xbase::make_error(xbase::ErrorKind::NotFound,
                             "no index file for tag " + tag.toStdString());
  const std::string name = tag.trimmed().toStdString();
  XBASE_TRY(index_->set_order(name));
  order_ = QString::fromStdString(index_->tags()[size_t(index_->find_tag(name))].name);
  return {};
}

}  // namespace ism
