/*
 * Sorts the record numbers of a table by keys read once, then serves them as a cursor. build()
 * collects a key per record and sorts; the constructor adds the reverse map from record number to
 * position, which sync() uses to place the cursor without a search. The moving methods shift pos_
 * and return the record there, or 0 when it stands off either end.
 */
#include "reports/ReportSortOrder.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace ism {

xbase::Result<std::unique_ptr<ReportSortOrder>> ReportSortOrder::build(
    xbase::Table& table, const std::vector<int>& fields) {
  auto count = table.record_count();
  if (!count) return count.error();
  const auto& descriptors = table.fields();
  bool any_memo = false;
  // The checked at() runs for each field unless a memo is found, so the unchecked indexing in the
  // branch without memos meets only verified indexes.
  for (int f : fields) any_memo = any_memo || descriptors.at(static_cast<size_t>(f)).is_memo();

  std::vector<std::string> keys(*count);
  std::string record;
  for (uint32_t recno = 1; recno <= *count; ++recno) {
    std::string& key = keys[recno - 1];
    if (any_memo) {
      // Memo data is only reachable through the current record.
      XBASE_TRY(table.go(recno));
      for (int f : fields) {
        auto bytes = table.get_bytes(f);
        if (!bytes) return bytes.error();
        key += *bytes;
      }
    } else {
      XBASE_TRY(table.read_record(recno, record));
      for (int f : fields) {
        const auto& d = descriptors[static_cast<size_t>(f)];
        if (d.offset + static_cast<size_t>(d.width) <= record.size())
          key.append(record, d.offset, static_cast<size_t>(d.width));
      }
    }
  }
  std::vector<uint32_t> recnos(*count);
  std::iota(recnos.begin(), recnos.end(), 1u);
  std::stable_sort(recnos.begin(), recnos.end(),
                   [&keys](uint32_t a, uint32_t b) { return keys[a - 1] < keys[b - 1]; });
  return std::unique_ptr<ReportSortOrder>(new ReportSortOrder(std::move(recnos)));
}

ReportSortOrder::ReportSortOrder(std::vector<uint32_t> recnos) : recnos_(std::move(recnos)) {
  // Record numbers start at 1, so slot 0 stays -1.
  position_of_.assign(recnos_.size() + 1, -1);
  for (size_t i = 0; i < recnos_.size(); ++i) position_of_[recnos_[i]] = static_cast<int64_t>(i);
}

uint32_t ReportSortOrder::at(int64_t pos) const {
  if (pos < 0 || pos >= static_cast<int64_t>(recnos_.size())) return 0;
  return recnos_[static_cast<size_t>(pos)];
}

xbase::Result<uint32_t> ReportSortOrder::first() {
  pos_ = 0;
  return at(pos_);
}

xbase::Result<uint32_t> ReportSortOrder::last() {
  pos_ = static_cast<int64_t>(recnos_.size()) - 1;
  return at(pos_);
}

xbase::Result<uint32_t> ReportSortOrder::next() {
  // Stopping at size() lets previous() return to the last record however often next() was called
  // at the end.
  pos_ = std::min<int64_t>(pos_ + 1, static_cast<int64_t>(recnos_.size()));
  return at(pos_);
}

xbase::Result<uint32_t> ReportSortOrder::previous() {
  pos_ = std::max<int64_t>(pos_ - 1, -1);
  return at(pos_);
}

xbase::Status ReportSortOrder::sync(uint32_t recno) {
  if (recno == 0 || recno >= position_of_.size() || position_of_[recno] < 0)
    pos_ = static_cast<int64_t>(recnos_.size());  // eof, or a record the snapshot lacks
  else
    pos_ = position_of_[recno];
  return {};
}

}  // namespace ism
