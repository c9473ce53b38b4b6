// The rows a report is printed from, in the order the caller prepared: a print buffer, a table
// in one of its orders, or rows built in memory. Layouts read rows only through this interface.
#pragma once

#include <vector>

#include "reports/ReportRow.h"

namespace ism {

class ReportSource {
 public:
  virtual ~ReportSource() = default;
  virtual qsizetype size() const = 0;
  // REQUIRES: 0 <= index < size()
  virtual ReportRow row(qsizetype index) const = 0;
};

// Rows held in memory, printed in the order they were added.
class MemoryReportSource final : public ReportSource {
 public:
  MemoryReportSource() = default;
  explicit MemoryReportSource(std::vector<ReportRow> rows) : rows_(std::move(rows)) {}

  void add(ReportRow row) { rows_.push_back(std::move(row)); }
  qsizetype size() const override { return static_cast<qsizetype>(rows_.size()); }
  ReportRow row(qsizetype index) const override { return rows_.at(static_cast<size_t>(index)); }

 private:
  std::vector<ReportRow> rows_;
};

}  // namespace ism
