/*
 * Keeps print rows in a PrintBufferStore and serves them to a report in the chosen order; the
 * store for rows in memory is defined here. Changes go straight to the store and mark view_ as
 * stale, and the next size or row call rebuilds that list of row numbers. Failures are gathered by
 * note instead of being returned, so a caller checks status after filling the buffer.
 */
#include "reports/PrintBuffer.h"

#include <algorithm>

#include "reports/PrintBufferStore.h"

namespace ism {

namespace {
constexpr int kKindWidth = 11;  // width of the `id` column

// Rows in memory: any column, any text.
class MemoryStore final : public PrintBufferStore {
 public:
  // Numbers come from the size of lines_, so they start at 1 again after this.
  xbase::Status zap() override {
    lines_.clear();
    return {};
  }
  xbase::Result<int> append(const QString& kind) override {
    Line l;
    // Removed lines still count in the size, so a number is not given out twice.
    const int nm = static_cast<int>(lines_.size()) + 1;
    l.row.set(QStringLiteral("id"), kind);
    l.row.set(QStringLiteral("nm"), QString::number(nm));
    lines_.push_back(std::move(l));
    return nm;
  }
  bool exists(int nm) override { return find(nm) != nullptr; }
  QString value(int nm, const QString& column) override {
    const Line* l = find(nm);
    return l ? l->row.value(column) : QString();
  }
  xbase::Status set(int nm, const QString& column, const QString& value) override {
    if (Line* l = find(nm)) l->row.set(column, value);
    return {};
  }
  xbase::Status remove(int nm) override {
    // The line is only marked: erasing it would shift the later ones and break the rule that row
    // nm sits at nm - 1.
    if (Line* l = find(nm)) l->removed = true;
    return {};
  }
  xbase::Result<std::vector<int>> ordered(const QString& column) override {
    std::vector<int> nms;
    for (size_t i = 0; i < lines_.size(); ++i)
      if (!lines_[i].removed) nms.push_back(static_cast<int>(i) + 1);
    // The stable sort keeps ties in nm order. Values compare as text, so "10" comes before "9".
    // find cannot return nullptr here, as removed rows were left out above.
    if (!column.isEmpty())
      std::stable_sort(nms.begin(), nms.end(), [&](int a, int b) {
        return find(a)->row.value(column) < find(b)->row.value(column);
      });
    return nms;
  }
  xbase::Result<ReportRow> row(int nm) override {
    const Line* l = find(nm);
    if (!l) return xbase::make_error(xbase::ErrorKind::NotFound, "no print buffer row");
    return l->row;
  }

 private:
  struct Line {
    bool removed = false;
    ReportRow row;
  };
  Line* find(int nm) {
    if (nm < 1 || nm > static_cast<int>(lines_.size())) return nullptr;
    Line& l = lines_[static_cast<size_t>(nm - 1)];
    return l.removed ? nullptr : &l;
  }
  std::vector<Line> lines_;  // by nm - 1
};

}  // namespace

std::unique_ptr<PrintBufferStore> make_memory_store() { return std::make_unique<MemoryStore>(); }

PrintBuffer::PrintBuffer() : PrintBuffer(make_memory_store()) {}
PrintBuffer::PrintBuffer(std::unique_ptr<PrintBufferStore> store) : store_(std::move(store)) {}
PrintBuffer::~PrintBuffer() = default;
PrintBuffer::PrintBuffer(PrintBuffer&&) noexcept = default;
PrintBuffer& PrintBuffer::operator=(PrintBuffer&&) noexcept = default;

const QStringList& PrintBuffer::plist_columns() {
  static const QStringList columns = [] {
    QStringList list{QStringLiteral("text"), QStringLiteral("num_pg"), QStringLiteral("zag"),
                     QStringLiteral("amo")};
    for (int i = 1; i <= 10; ++i) list << QStringLiteral("text%1").arg(i);
    return list;
  }();
  return columns;
}

QString PrintBuffer::file_p() const { return store_->path(); }

// Keeps the first failure and drops later ones. It is const, with status_ mutable, because reading
// through size and row can fail too.
void PrintBuffer::note(xbase::Status status) const {
  if (!status && status_) status_ = std::move(status);
}

void PrintBuffer::zap_print_rp() {
  // Cleared before the store is emptied, so that a failure of the emptying itself is kept.
  status_ = {};
  note(store_->zap());
  current_ = 0;
  view_valid_ = false;
}

void PrintBuffer::new_pnam(const QString& kind, int width) {
  view_valid_ = false;
  // A width of 20 cuts the kind to 11 characters, 10 cuts it to 10, and 0 or less still leaves
  // one.
  auto nm = store_->append(kind.left(std::clamp(width, 1, kKindWidth)));
  if (!nm) {
    note(nm.error());
    return;
  }
  current_ = *nm;
}

void PrintBuffer::new_plist(const QStringList& texts) {
  if (current_ == 0) new_pnam(QStringLiteral("LEVEL1"));
  // Still 0 means the row could not be started; the failure is already noted and there is nothing
  // to fill.
  if (current_ == 0) return;
  const QStringList& columns = plist_columns();
  // With fewer texts than columns, the remaining columns are left as they are.
  const qsizetype n = std::min(texts.size(), columns.size());
  for (qsizetype i = 0; i < n; ++i) note(store_->set(current_, columns.at(i), texts.at(i)));
  view_valid_ = false;
}

QString PrintBuffer::value(int nm, const QString& column) const {
  return store_->value(nm, column);
}

void PrintBuffer::replace(int nm, const QString& column, const QString& value) {
  if (!store_->exists(nm)) return;
  note(store_->set(nm, column, value));
  view_valid_ = false;
}

void PrintBuffer::remove(int nm) {
  if (!store_->exists(nm)) return;
  note(store_->remove(nm));
  view_valid_ = false;
}

void PrintBuffer::set_order(const QString& column) {
  const QString c = column.trimmed().toLower();
  // An empty order_ stands for the order of adding, so " NM " and an empty name both end up there.
  order_ = c == QLatin1String("nm") ? QString() : c;
  view_valid_ = false;
}

void PrintBuffer::rebuild_view() const {
  if (view_valid_) return;
  auto nms = store_->ordered(order_);
  if (nms) {
    view_ = std::move(*nms);
  } else {
    note(nms.error());
    view_.clear();
  }
  // Set after a failure too: the view then stays empty, and the store is not asked again until a
  // change marks it stale.
  view_valid_ = true;
}

qsizetype PrintBuffer::size() const {
  rebuild_view();
  return static_cast<qsizetype>(view_.size());
}

// index is a position in the view, not nm: with rows 1, 2 and 3 and row 2 removed, index 1 reads
// row 3. An index outside the view makes at() throw, while a failed read is noted and gives an
// empty row.
ReportRow PrintBuffer::row(qsizetype index) const {
  rebuild_view();
  auto r = store_->row(view_.at(static_cast<size_t>(index)));
  if (!r) {
    note(r.error());
    return {};
  }
  return std::move(*r);
}

}  // namespace ism
