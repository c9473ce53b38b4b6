/*
 * Collects report rows in the order they are added and serves them, filtered and sorted, to a
 * report. Rows are never erased singly: remove() just flags them, so row nm stays at index nm - 1
 * until zap_print_rp() empties the buffer. Readers go through a list of visible row numbers that
 * each change marks as outdated and that size() and row() rebuild when next called.
 */
#include "platform/PrintBuffer.h"

#include <algorithm>

namespace ism {

namespace {
constexpr int kKindWidth = 11;  // width of the `id` column
}

const QStringList& PrintBuffer::plist_columns() {
  static const QStringList columns = [] {
    QStringList list{QStringLiteral("text"), QStringLiteral("num_pg"), QStringLiteral("zag"),
                     QStringLiteral("amo")};
    for (int i = 1; i <= 10; ++i) list << QStringLiteral("text%1").arg(i);
    return list;
  }();
  return columns;
}

// The order set by set_order() survives; numbering starts again at 1.
void PrintBuffer::zap_print_rp() {
  lines_.clear();
  current_ = 0;
  view_valid_ = false;
}

void PrintBuffer::new_pnam(const QString& kind, int width) {
  Line l;
  l.nm = static_cast<int>(lines_.size()) + 1;
  // The default width 10 keeps ten characters of the kind, 20 is limited to 11, and zero or less
  // counts as 1.
  const int w = std::clamp(width, 1, kKindWidth);
  l.row.set(QStringLiteral("id"), kind.left(w));
  l.row.set(QStringLiteral("nm"), QString::number(l.nm));
  lines_.push_back(std::move(l));
  current_ = lines_.back().nm;
  view_valid_ = false;
}

void PrintBuffer::new_plist(const QStringList& texts) {
  if (current_ == 0) new_pnam(QStringLiteral("LEVEL1"));
  // current_ is now the number of an existing row, so find() cannot return null. The reference is
  // taken after new_pnam(), whose push_back may move the rows.
  Line& l = *find(current_);
  const QStringList& columns = plist_columns();
  const qsizetype n = std::min(texts.size(), columns.size());
  // Columns beyond the given texts keep their values; a second call for the same row starts again
  // at `text`.
  for (qsizetype i = 0; i < n; ++i) l.row.set(columns.at(i), texts.at(i));
  view_valid_ = false;
}

PrintBuffer::Line* PrintBuffer::find(int nm) {
  if (nm < 1 || nm > static_cast<int>(lines_.size())) return nullptr;
  return &lines_[static_cast<size_t>(nm - 1)];
}

const PrintBuffer::Line* PrintBuffer::find(int nm) const {
  return const_cast<PrintBuffer*>(this)->find(nm);
}

QString PrintBuffer::value(int nm, const QString& column) const {
  const Line* l = find(nm);
  return l ? l->row.value(column) : QString();
}

void PrintBuffer::replace(int nm, const QString& column, const QString& value) {
  if (Line* l = find(nm)) l->row.set(column, value);
  view_valid_ = false;
}

void PrintBuffer::remove(int nm) {
  // Only flagged: erasing the row would shift the index of every later one.
  if (Line* l = find(nm)) l->removed = true;
  view_valid_ = false;
}

void PrintBuffer::set_order(const QString& column) {
  const QString c = column.trimmed().toLower();
  order_ = c == QLatin1String("nm") ? QString() : c;
  view_valid_ = false;
}

void PrintBuffer::rebuild_view() const {
  if (view_valid_) return;
  view_.clear();
  for (const Line& l : lines_)
    if (!l.removed) view_.push_back(l.nm);
  if (!order_.isEmpty()) {
    std::stable_sort(view_.begin(), view_.end(), [this](int a, int b) {
      // Compared as text, so "10" comes before "9". The list was built in ascending nm, which the
      // stable sort keeps among equal values.
      return find(a)->row.value(order_) < find(b)->row.value(order_);
    });
  }
  view_valid_ = true;
}

qsizetype PrintBuffer::size() const {
  rebuild_view();
  return static_cast<qsizetype>(view_.size());
}

ReportRow PrintBuffer::row(qsizetype index) const {
  rebuild_view();
  // index counts visible rows and must lie between 0 and size() - 1; it is not the number nm.
  return find(view_.at(static_cast<size_t>(index)))->row;
}

}  // namespace ism
