/*
 * Copies the documents of a date range, from however many years it spans, into the current year's
 * outgoing folder. Counting and copying choose records through the same qualifying function, so
 * the number in the question matches what the copy then looks for. The current year's table stays
 * open as the target throughout, while other years are opened one after another under a second
 * alias. All copies and a newly made folder draw their keys from one NextDocKey.
 */
#include "exchange/OutgoingCopy.h"

#include "data/Opener.h"
#include "data/Records.h"
#include "exchange/OperativeCopy.h"

namespace ism {
namespace {

const QString kCurrent = QStringLiteral("USERDOCS");
// One alias serves every source year in turn, so each year has to be closed before the next is
// opened; the guard inside the loop does that.
const QString kFrom = QStringLiteral("FROM_DOCS");

// Closes what it opened.
struct OpenedAlias {
  DataEnv& env;
  QString alias;
  ~OpenedAlias() {
    if (!alias.isEmpty()) env.ws.close(alias);
  }
};

// Judges the current record, so the caller must have gone to it. Folders, system records and
// records without a valid date are out, and both ends of the range count. With an outgoing key
// given, documents already in that folder are out too, so a repeated copy does not copy its own
// copies.
bool qualifies(xbase::Table& t, const QDate& from, const QDate& to, const QString& outgoing) {
  if (t.deleted()) return false;
  if (field_text(t, "typ_doc") == QLatin1String("F")) return false;
  if (field_text(t, "doc_syst") == QLatin1String("S")) return false;
  const QDate d = field_date(t, "doc_date");
  if (!d.isValid() || d < from || d > to) return false;
  return outgoing.isEmpty() || field_text(t, "doc_parent") != outgoing;
}

// Returns record numbers instead of values, because the scan moves the table on and the caller has
// to go back to each record.
std::vector<uint32_t> qualifying(xbase::Table& t, const QDate& from, const QDate& to,
                                 const QString& outgoing) {
  std::vector<uint32_t> out;
  auto count = t.record_count();
  if (!count) return out;
  for (uint32_t r = 1; r <= *count; ++r)
    if (t.go(r).ok() && qualifies(t, from, to, outgoing)) out.push_back(r);
  return out;
}

bool open_year(ExchangeSite& site, const QString& year, const QString& alias) {
  if (!site.has_year(year)) return false;
  return !opn_basa(site.env(), QStringLiteral("USERDOCS"),
                   OpenArgs().set_year_path(site.year_path(year)).set_alias(alias).set_no_select())
              .isEmpty();
}

}  // namespace

QString copy_question(const Globals& g, int count) {
  return QStringLiteral("Do You Want To COPY %1 Documents").arg(count) + g.strend +
         QStringLiteral("To the Folder ") + g.name_outgoing + QStringLiteral(" ?");
}

int count_outgoing(ExchangeSite& site, const QDate& from, const QDate& to) {
  if (!from.isValid() || !to.isValid() || from > to) return 0;
  int n = 0;
  const QString current = site.current_year();
  // Each year's table is tested against the whole range. From 20 December to 10 January two tables
  // are scanned, and the dates alone pick the right records in each.
  for (int y = from.year(); y <= to.year(); ++y) {
    const QString year = QString::number(y);
    if (!open_year(site, year, kFrom)) continue;
    OpenedAlias guard{site.env(), kFrom};
    xbase::Table& t = site.env().ws.find(kFrom)->table();
    // Only the current year's outgoing folder is excluded. For other years the key stays empty,
    // which turns the parent test off, so documents lying in an old outgoing folder are counted.
    const QString outgoing = year == current ? find_folder(t, site.g().name_outgoing) : QString();
    n += static_cast<int>(qualifying(t, from, to, outgoing).size());
  }
  return n;
}

ExchangeResult copy_to_outgoing(ExchangeSite& site, const QDate& from, const QDate& to) {
  DataEnv& env = site.env();
  const QString current = site.current_year();
  if (!site.has_year(current)) return ExchangeResult::cancelled();
  // This comes before the target is opened. count_outgoing closes each year it opened, so the
  // second alias is free again for the copy.
  const int n = count_outgoing(site, from, to);
  if (n == 0) return ExchangeResult::cancelled();
  if (site.prompter().question(copy_question(site.g(), n), Buttons::YesNo, Button::Yes) !=
      Button::Yes)
    return ExchangeResult::cancelled();
  if (!open_year(site, current, kCurrent)) return ExchangeResult::cancelled();
  OpenedAlias guard{env, kCurrent};
  OpenTable* target = env.ws.find(kCurrent);
  // Shared by the folder and all copies, so the table is read through once and each later key
  // needs only the records added since.
  NextDocKey next;
  QString outgoing = find_folder(target->table(), site.g().name_outgoing);
  if (outgoing.isEmpty()) {
    const auto key = append_system_folder(env, kCurrent, next, site.g().name_outgoing);
    if (!key)
      return ExchangeResult::refused(
          QStringLiteral("The folder %1 cannot be made.").arg(site.g().name_outgoing));
    outgoing = key->trimmed();
  }
  // The range stays in the folder record for the export.
  {
    xbase::Table& t = target->table();
    auto count = t.record_count();
    for (uint32_t r = 1; count && r <= *count; ++r) {
      // The folder is looked up by key because it may have been found or just appended. The first
      // live match takes the start of the range in doc_date and the end in doc_datem.
      if (!t.go(r).ok() || t.deleted() || field_text(t, "doc_key") != outgoing) continue;
      rec_lock(env, 0, kCurrent);
      const int fd = t.field_index("doc_date");
      const int fm = t.field_index("doc_datem");
      if (fd >= 0) (void)t.replace(fd, xbase::Date{static_cast<int32_t>(from.toJulianDay())});
      if (fm >= 0) (void)t.replace(fm, xbase::Date{static_cast<int32_t>(to.toJulianDay())});
      (void)t.flush();
      unlock(env, kCurrent);
      break;
    }
  }

  int copied = 0;
  for (int y = from.year(); y <= to.year(); ++y) {
    const QString year = QString::number(y);
    const bool is_current = year == current;
    if (!is_current && !open_year(site, year, kFrom)) continue;
    // For the current year the source is the target itself, so the guard gets an empty alias and
    // closes nothing; closing it here would take the table away from the appends below.
    OpenedAlias from_guard{env, is_current ? QString() : kFrom};
    xbase::Table& source = env.ws.find(is_current ? kCurrent : kFrom)->table();
    const std::vector<uint32_t> rows = qualifying(source, from, to, is_current ? outgoing : "");
    // Read first: in the current year source and target are one table.
    std::vector<RecordValues> values;
    values.reserve(rows.size());
    for (uint32_t r : rows) {
      // A record that cannot be reached or read is skipped, so fewer documents may be copied than
      // the question named. The result reports the number really appended.
      if (!source.go(r).ok()) continue;
      auto v = read_values(source);
      if (!v) continue;
      // The parent is the only value changed before the append. The other fields, the document's
      // date among them, come over as they were, and append_document supplies the new key.
      v->set("doc_parent", outgoing.toStdString());
      values.push_back(std::move(*v));
    }
    for (const RecordValues& v : values) {
      if (!append_document(env, kCurrent, next, v))
        return ExchangeResult::refused(
            QStringLiteral("A document cannot be copied to the folder %1.")
                .arg(site.g().name_outgoing));
      ++copied;
      site.progress(double(copied) / n, site.g().name_outgoing);
    }
  }
  site.refresh(outgoing);
  ExchangeResult result;
  result.ok = true;
  result.count = copied;
  return result;
}

}  // namespace ism
