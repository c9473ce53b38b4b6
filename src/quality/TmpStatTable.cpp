/*
 * Keeps the analysis records in a temporary table that exists as long as its TmpStatTable object.
 * create() finds a free file name and opens the new table exclusively; the destructor closes it
 * and removes the table and its index. start_analysis collects the records and passes them to
 * refill(), which writes them, builds the index and reads them back. Callers therefore work with
 * the values as the table stores them, cut and rounded to its fields and sorted by kod_ism.
 */
#include "quality/TmpStatTable.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <string>

#include "data/IndexFiles.h"
#include "data/Opener.h"
#include "data/Records.h"
#include "platform/Paths.h"
#include "settings/CommonProcedures.h"
#include "xbase/Table.h"

namespace ism {
namespace {

// Limits the search for a free name, so a directory full of such files ends in an error and not in
// an endless loop.
constexpr int kNameAttempts = 100;

// The order must match the enum Field, whose values are used as field indexes, and the widths must
// match those passed to numeric() in refill.
const Structure& structure() {
  static const Structure s{
      {QStringLiteral("kod_ism"), 'C', 4, 0},     {QStringLiteral("kod_head"), 'C', 14, 0},
      {QStringLiteral("name_head"), 'C', 130, 0}, {QStringLiteral("importance"), 'N', 3, 0},
      {QStringLiteral("qty_min"), 'N', 5, 0},     {QStringLiteral("qty_max"), 'N', 5, 0},
      {QStringLiteral("qty_norma"), 'N', 5, 0},   {QStringLiteral("qty_fact"), 'N', 7, 0},
      {QStringLiteral("qty_notes"), 'C', 30, 0},  {QStringLiteral("average_dp"), 'N', 6, 3},
      {QStringLiteral("qty_err"), 'C', 30, 0}};
  return s;
}

enum Field {
  kKodIsm,
  kKodHead,
  kNameHead,
  kImportance,
  kMin,
  kMax,
  kNorma,
  kFact,
  kNotes,
  kAverage,
  kErr
};

xbase::Value text(const QString& s) { return xbase::Value(s.toStdString()); }

// A whole number as a numeric field of `width` stores it: right-aligned digits ("*" when it
// does not fit, as the engine writes an overflow). Written as bytes, because formatting through
// the general number path costs more than the rest of the refill.
std::string numeric(qint64 n, int width, int decimals = 0) {
  // Digits are taken without the sign, so the zero padding below does not land in front of a
  // minus.
  std::string digits = std::to_string(n < 0 ? -n : n);
  if (decimals > 0) {
    while (digits.size() <= size_t(decimals)) digits.insert(digits.begin(), '0');
    // The padding leaves at least one digit before the point: 125 with 3 decimals becomes "0125",
    // then "0.125".
    digits.insert(digits.end() - decimals, '.');
  }
  if (n < 0) digits.insert(digits.begin(), '-');
  // The sign and the point count towards the width: 1000 in a width of 3 gives "***".
  if (digits.size() > size_t(width)) return std::string(size_t(width), '*');
  return std::string(size_t(width) - digits.size(), ' ') + digits;
}

}  // namespace

xbase::Result<std::unique_ptr<TmpStatTable>> TmpStatTable::create(const Globals& g,
                                                                  const Clock& clock) {
  const QString dir = resolve_path(g.dir_tmp);
  const qint64 first = NAME_TMP(clock).toLongLong();
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    // Each further attempt adds 1 to the number from the clock. The remainder keeps it to seven
    // digits, so 9999999 is followed by 0000000.
    const QString name =
        QStringLiteral("%1").arg((first + attempt) % 10000000, 7, 10, QLatin1Char('0'));
    const QString path = join_path(dir, QStringLiteral("O") + name + QStringLiteral(".dbf"));
    if (QFile::exists(path)) continue;
    XBASE_TRY(create_table(path, structure()));
    xbase::OpenOptions o;
    o.mode = xbase::OpenMode::Exclusive;
    auto table = xbase::Table::open(path.toStdString(), o);
    if (!table) {
      // The file was created just above, so it is removed here; with no object built, no
      // destructor would do it.
      QFile::remove(path);
      return table.error();
    }
    return std::unique_ptr<TmpStatTable>(new TmpStatTable(path, std::move(*table)));
  }
  return xbase::make_error(xbase::ErrorKind::Exists,
                           "no free TMP_STAT name in " + dir.toStdString());
}

TmpStatTable::TmpStatTable(QString path, std::unique_ptr<xbase::Table> table)
    : path_(std::move(path)), table_(std::move(table)) {}

// The table is closed and released before the files are removed, since an open file may refuse
// deletion.
TmpStatTable::~TmpStatTable() {
  (void)table_->close();
  table_.reset();
  QFile::remove(path_);
  QFile::remove(index_file_of(path_));
}

// `records` is both input and output. It is replaced at the very end, so after an error the caller
// still has its own records, though the table may be partly filled.
xbase::Status TmpStatTable::refill(std::vector<TmpStatRecord>& records) {
  xbase::Table& t = *table_;
  t.set_order(nullptr);
  // Emptying the table first lets the same object serve one analysis after another.
  XBASE_TRY(t.zap());
  for (const TmpStatRecord& r : records) {
    XBASE_TRY(t.append_blank());
    XBASE_TRY(t.replace(kKodIsm, text(r.kod_ism)));
    XBASE_TRY(t.replace(kKodHead, text(r.kod_head)));
    XBASE_TRY(t.replace(kNameHead, text(r.name_head)));
    XBASE_TRY(t.replace_bytes(kImportance, numeric(r.importance, 3)));
    XBASE_TRY(t.replace_bytes(kMin, numeric(r.qty_min, 5)));
    XBASE_TRY(t.replace_bytes(kMax, numeric(r.qty_max, 5)));
    XBASE_TRY(t.replace_bytes(kNorma, numeric(r.qty_norma, 5)));
    XBASE_TRY(t.replace_bytes(kFact, numeric(r.qty_fact, 7)));
    XBASE_TRY(t.replace(kNotes, text(r.qty_notes)));
    // The average is scaled to whole thousandths: 2.3456 gives 2346, stored as " 2.346". 100 would
    // need seven characters and is stored as asterisks.
    XBASE_TRY(t.replace_bytes(kAverage, numeric(std::llround(r.average_dp * 1000), 6, 3)));
    XBASE_TRY(t.replace(kErr, text(r.qty_err)));
  }
  XBASE_TRY(t.flush());
  // The tags serve lookups by factor and by element; the table itself is read back below in
  // record order, which is much quicker than one record at a time through the index.
  XBASE_TRY(index_files::build(
      t, {{QStringLiteral("kod_ism"), QStringLiteral("kod_ism"), {}},
          {QStringLiteral("kod_head"), QStringLiteral("kod_head+kod_ism"), {}}}));
  std::vector<TmpStatRecord> out;
  out.reserve(records.size());
  auto str = [&](int f) {
    auto v = t.get_string(f);
    return v ? QString::fromStdString(*v).trimmed() : QString();
  };
  // Trims the right end only, so leading blanks of kod_head are kept.
  auto str_right = [&](int f) {
    auto v = t.get_string(f);
    return v ? trim_right(QString::fromStdString(*v)) : QString();
  };
  auto num = [&](int f) {
    auto v = t.get_number(f);
    return v ? *v : 0.0;
  };
  xbase::Status st = t.top();
  for (; st.ok() && !t.eof(); st = t.skip(1)) {
    TmpStatRecord r;
    auto code = t.get_string(kKodIsm);
    // The code is left untrimmed at its full stored width, and the sort below compares it in that
    // form.
    r.kod_ism = code ? QString::fromStdString(*code) : QString();
    r.kod_head = str_right(kKodHead);
    r.name_head = str(kNameHead);
    r.importance = int(num(kImportance));
    r.qty_min = int(num(kMin));
    r.qty_max = int(num(kMax));
    r.qty_norma = int(num(kNorma));
    r.qty_fact = int(num(kFact));
    r.qty_notes = str(kNotes);
    r.average_dp = num(kAverage);
    r.qty_err = str(kErr);
    out.push_back(std::move(r));
  }
  // A read error also ends the loop, so it is tested here; otherwise a shortened list would pass
  // as complete.
  XBASE_TRY(st);
  // The order of the tag kod_ism (equal codes in record order), without reading the records
  // through the index one by one.
  std::stable_sort(out.begin(), out.end(), [](const TmpStatRecord& a, const TmpStatRecord& b) {
    // A stable sort keeps records of one factor in the order in which they were written.
    return a.kod_ism < b.kod_ism;
  });
  records = std::move(out);
  return {};
}

AnalysisResult start_analysis(DataEnv& env, const AnalysisRequest& request, TmpStatTable& table) {
  AnalysisResult result = collect_analysis(env, request);
  // Without data the result goes back as it came, and the table keeps its former contents.
  if (!result.data) return result;
  const auto status = table.refill(result.data->tmp_stat);
  if (!status) {
    result.error = QStringLiteral("TMP_STAT (%1): %2")
                       .arg(table.path(), QString::fromStdString(status.error().message));
    // The data is dropped so that a failed refill looks like a failed collection: no data, and the
    // reason in `error`.
    result.data.reset();
  }
  return result;
}

}  // namespace ism
