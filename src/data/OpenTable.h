// One table open in a slot of the Workspace: the engine's table, its compound index when it
// has one, the alias it is known by and the tag that orders it.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "data/IndexFiles.h"
#include "xbase/Result.h"

namespace ism {

class OpenTable {
 public:
  // `index` may be null (a table without an index file).
  OpenTable(QString alias, QString path, std::unique_ptr<xbase::Table> table, IndexPtr index);
  ~OpenTable();
  OpenTable(const OpenTable&) = delete;
  OpenTable& operator=(const OpenTable&) = delete;

  xbase::Table& table() { return *table_; }
  const QString& alias() const { return alias_; }
  const QString& path() const { return path_; }  // the table file as opened
  bool exclusive() const;

  bool has_index() const { return index_ != nullptr; }
  // The engine's index for seeks and keys; nullptr without an index file.
  xbase::CdxIndex* index() { return index_.get(); }
  // Tag names of the index file; empty without an index.
  QStringList tags() const;
  // Makes a tag (case-insensitive) the current order; an empty name is record order.
  // The current record stays current.
  xbase::Status set_order(const QString& tag);
  // The current order's tag name as stored in the index file, empty for record order.
  const QString& order() const { return order_; }

 private:
  QString alias_;
  QString path_;
  std::unique_ptr<xbase::Table> table_;
  IndexPtr index_;
  QString order_;
};

}  // namespace ism
