// Where the rows of a PrintBuffer are kept: in memory, or in a table file. Rows are numbered
// from 1 in the order they were added (`nm`); a removed row keeps its number.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "reports/ReportRow.h"
#include "xbase/Result.h"

namespace ism {

class PrintBufferStore {
 public:
  virtual ~PrintBufferStore() = default;

  virtual xbase::Status zap() = 0;
  // Adds a row whose `id` is kind and `nm` its number; returns the number.
  virtual xbase::Result<int> append(const QString& kind) = 0;
  // A row that was added and not removed.
  virtual bool exists(int nm) = 0;
  virtual QString value(int nm, const QString& column) = 0;
  virtual xbase::Status set(int nm, const QString& column, const QString& value) = 0;
  virtual xbase::Status remove(int nm) = 0;
  // The rows that exist, ordered by column (ties by number); by number when column is empty.
  virtual xbase::Result<std::vector<int>> ordered(const QString& column) = 0;
  virtual xbase::Result<ReportRow> row(int nm) = 0;
  virtual QString path() const { return {}; }
};

std::unique_ptr<PrintBufferStore> make_memory_store();

}  // namespace ism
