/*
 * Collects one record per pair of template element and factor code from the five bases, and scores
 * the records. collect_analysis first counts the year's documents by template when the mode needs
 * them, then walks each base's section trees, sorts the records by factor code and loads the
 * factor and area references. The base directory is passed to the readers through the shared
 * globals, so a guard restores it on every return. The scoring functions only read the finished
 * data; their lookups rely on the sort by factor code, and their results point into that data,
 * which must outlive them unchanged.
 */
#include "quality/KeyAreaAnalysis.h"

#include <QDir>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "data/Opener.h"
#include "documents/DocumentKeys.h"
#include "platform/Paths.h"
#include "quality/QualityTables.h"
#include "xbase/Table.h"

namespace ism {
namespace {

using namespace quality;

constexpr int kNameHeadWidth = 130;

// The base directory and cur_year are switched while the bases are walked, and put back.
class GlobalsGuard {
 public:
  // Takes copies of the values, so the guard must be created before either global is changed.
  explicit GlobalsGuard(Globals& g) : g_(g), dir_bas_(g.dir_bas), cur_year_(g.cur_year) {}
  ~GlobalsGuard() {
    g_.dir_bas = dir_bas_;
    g_.cur_year = cur_year_;
  }
  // A second copy would write the saved values back at a time of its own, so copying is ruled out.
  GlobalsGuard(const GlobalsGuard&) = delete;
  GlobalsGuard& operator=(const GlobalsGuard&) = delete;

 private:
  Globals& g_;
  QString dir_bas_, cur_year_;
};

// A stored pointer of NUL, blanks or zeros in any mix means no memo: "0000000000" is empty,
// "0000000012" is not.
bool memo_pointer_empty(std::string_view stored) {
  for (char c : stored)
    if (c != '\0' && c != ' ' && c != '0') return false;
  return true;
}

// Holds the sum of the grades, not their average; the division waits until collect_base has the
// whole count.
struct DocCount {
  int n = 0;
  double grades = 0;
};

// The documents of the year by the template they were made from.
struct YearDocuments {
  // Keyed by kod_head without its right blanks, which must equal prj_kod plus the trimmed prj_key
  // byte for byte for collect_base to find it.
  std::unordered_map<std::string, DocCount> by_head;
};

// Returns an empty string on success, otherwise the message. A missing year file is an error here,
// unlike a missing HEAD or template table, which merely contributes nothing.
QString read_year_documents(DataEnv& env, const QString& year_path, const QString& outgoing,
                            YearDocuments& out) {
  const QString path = table_file(env, "USERDOCS", year_path);
  if (!file_exists(path))
    return QStringLiteral("USERDOCS of %1 not found (%2)")
        .arg(year_path, QDir::toNativeSeparators(path));
  auto opened = open_read(path);
  if (!opened) return open_error(QStringLiteral("USERDOCS"), path, opened.error());
  xbase::Table& t = **opened;
  const int kod_head = t.field_index("kod_head"), num_dp = t.field_index("num_dp"),
            parent = t.field_index("doc_parent"), key = t.field_index("doc_key"),
            typ = t.field_index("typ_doc"), note = t.field_index("doc_note");
  // num_dp, typ_doc and doc_note may be absent: without num_dp each document gets grade 5, and
  // without the other two no outgoing folder is recognised.
  if (kod_head < 0 || parent < 0 || key < 0)
    return QStringLiteral("USERDOCS (%1) lacks the fields kod_head, doc_key or doc_parent")
        .arg(QDir::toNativeSeparators(path));

  struct Doc {
    std::string head;
    qint64 parent;
    double grade;
  };
  // Documents are held back until the whole table is read, because a folder's record may come
  // after the documents inside it.
  std::vector<Doc> docs;
  std::unordered_set<qint64> outgoing_keys;
  const std::string outgoing_prefix = outgoing.trimmed().toStdString();
  std::string note_text;
  xbase::Status st = t.top();
  for (; st.ok() && !t.eof(); st = t.skip(1)) {
    if (typ >= 0 && trim_bytes(t.field_bytes(typ)) == "F") {
      // The outgoing folder holds copies of documents that stay in their own folders.
      if (note >= 0 && !outgoing_prefix.empty() && t.get_string(note, note_text).ok() &&
          trim_bytes(note_text).starts_with(outgoing_prefix))
        outgoing_keys.insert(key_number(t.field_bytes(key)));
      // A folder is never counted as a document, whether outgoing or not.
      continue;
    }
    const std::string_view head = trim_right_bytes(t.field_bytes(kod_head));
    if (head.empty()) continue;
    double grade = 5;
    if (num_dp >= 0) {
      grade = number(t, num_dp);
      if (grade == 0) grade = 5;
    }
    docs.push_back({std::string(head), key_number(t.field_bytes(parent)), grade});
  }
  if (!st.ok()) return open_error(QStringLiteral("USERDOCS"), path, st.error());
  for (const Doc& d : docs) {
    if (outgoing_keys.count(d.parent)) continue;
    DocCount& c = out.by_head[d.head];
    ++c.n;
    c.grades += d.grade;
  }
  return {};
}

// All elements of a section are kept, since the walk passes through them to reach their children.
// The name, importance and yearly limits are filled only for elements that will be reported.
struct HeadNode {
  std::string code;  // prj_kod as stored
  std::string key;   // prj_key, trimmed
  qint64 key_value = 0;
  qint64 parent_value = 0;
  int numb = 0;
  uint32_t recno = 0;
  QString name;
  int n5 = 0;
  QString list;
  int importance = 0, inyear_min = 0, inyear_max = 0;
};

// The keys (prj_kod + prj_key) of the section's elements whose template holds a file.
QString read_templates(DataEnv& env, int section, std::unordered_set<std::string>& out) {
  const QString path = table_file(env, template_table(section).toLatin1().constData());
  // With no table or no usable fields the set stays empty, and each reported element of the
  // section then gets the no-template note.
  if (!file_exists(path)) return {};
  auto opened = open_read(path);
  if (!opened) return open_error(template_table(section), path, opened.error());
  xbase::Table& t = **opened;
  const int kod = t.field_index("prj_kod"), key = t.field_index("prj_key"),
            doc = t.field_index("doc_m");
  if (kod < 0 || key < 0 || doc < 0) return {};
  xbase::Status st = t.top();
  for (; st.ok() && !t.eof(); st = t.skip(1)) {
    // The pointer test comes first to spare reading the memo; a memo that is empty or cannot be
    // read also counts as no template.
    if (memo_pointer_empty(t.field_bytes(doc))) continue;
    auto bytes = t.get_bytes(doc);
    if (!bytes || bytes->empty()) continue;
    // Built in the same way as the head key in collect_base: prj_kod as stored, prj_key trimmed. A
    // change to one must be made to the other.
    std::string k(t.field_bytes(kod));
    k += trim_bytes(t.field_bytes(key));
    out.insert(std::move(k));
  }
  if (!st.ok()) return open_error(template_table(section), path, st.error());
  return {};
}

// One base: the sections' trees walked depth-first, a TMP_STAT record per element and factor.
QString collect_base(DataEnv& env, int base, AnalysisMode mode, const YearDocuments& docs,
                     std::vector<TmpStatRecord>& out) {
  const QString path = table_file(env, "HEAD");
  if (!file_exists(path)) return {};
  auto opened = open_read(path);
  if (!opened) return open_error(QStringLiteral("HEAD"), path, opened.error());
  xbase::Table& t = **opened;
  const int kod = t.field_index("prj_kod"), key = t.field_index("prj_key"),
            parent = t.field_index("prj_parent"), numb = t.field_index("prj_numb"),
            name = t.field_index("name"), n5 = t.field_index("n5"),
            list = t.field_index("ListIsmRem"), importance = t.field_index("importance"),
            inyear_min = t.field_index("inyear_min"), inyear_max = t.field_index("inyear_max");
  // A base whose HEAD has no key-area fields takes no part.
  if (kod < 0 || key < 0 || parent < 0 || list < 0 || importance < 0 || inyear_min < 0 ||
      inyear_max < 0)
    return {};

  // Grouped by the raw prj_kod bytes, so section_code must yield exactly the stored form.
  std::map<std::string, std::vector<HeadNode>> sections;
  xbase::Status st = t.top();
  for (; st.ok() && !t.eof(); st = t.skip(1)) {
    HeadNode h;
    h.code = std::string(t.field_bytes(kod));
    h.key = std::string(trim_bytes(t.field_bytes(key)));
    h.key_value = key_number(h.key);
    h.parent_value = key_number(t.field_bytes(parent));
    h.numb = static_cast<int>(number(t, numb));
    h.recno = t.recno();
    h.n5 = static_cast<int>(number(t, n5));
    h.list = text(t, list);
    // The same condition is tested again after the walk; the two must agree, or a record would be
    // written with its name and limits unfilled.
    if (h.n5 >= 1 && h.n5 <= 16 && !h.list.trimmed().isEmpty()) {
      h.name = text(t, name).trimmed().left(kNameHeadWidth);
      h.importance = static_cast<int>(number(t, importance));
      h.inyear_min = static_cast<int>(number(t, inyear_min));
      h.inyear_max = static_cast<int>(number(t, inyear_max));
    }
    sections[h.code].push_back(std::move(h));
  }
  if (!st.ok()) return open_error(QStringLiteral("HEAD"), path, st.error());

  const SectionTable& titles = env.g.section_table(base);
  // Fact mode looks only at the plan, so it needs neither documents nor templates.
  const bool count_documents = mode != AnalysisMode::Fact;
  for (int n = 1; n <= titles.size(); ++n) {
    // Section numbers start at 1 and the titles at index 0. A section without a title takes no
    // part even if HEAD has elements for it.
    if (titles.at(n - 1).name_ru.trimmed().isEmpty()) continue;
    const auto it = sections.find(section_code(n).toStdString());
    if (it == sections.end() || it->second.empty()) continue;
    std::vector<HeadNode>& nodes = it->second;

    std::unordered_set<std::string> with_template;
    if (count_documents) {
      const QString error = read_templates(env, n, with_template);
      if (!error.isEmpty()) return error;
    }

    // Depth-first from the children of the lowest parent, children by position, each record
    // once, so a parent cycle ends the walk instead of running forever.
    for (size_t i : section_walk(nodes, first_parent(nodes), false)) {
      const HeadNode& h = nodes[i];
      if (h.n5 < 1 || h.n5 > 16 || h.list.trimmed().isEmpty()) continue;

      const std::string head = h.code + h.key;
      TmpStatRecord r;
      r.kod_head = QString::fromStdString(head);
      r.name_head = h.name;
      r.importance = h.importance;
      r.qty_min = h.inyear_min;
      r.qty_max = h.inyear_max;
      // Periodicity 1 is entry 0 of the list. If the list is shorter than the periodicity asks,
      // the norm stays 0 and its name blank.
      if (h.n5 - 1 < env.g.aTempl_when.size()) {
        r.qty_norma = env.g.aTempl_when.at(h.n5 - 1).days;
        r.qty_notes = env.g.aTempl_when.at(h.n5 - 1).kind;
      }
      if (count_documents) {
        // Documents of an element without a template are not counted: qty_fact stays 0 and the
        // note explains why.
        if (with_template.count(head)) {
          const auto d = docs.by_head.find(head);
          if (d != docs.by_head.end() && d->second.n > 0) {
            r.qty_fact = d->second.n;
            // Grades 5, 4 and 4 give 13 / 3, held as 4.333. An element with no documents keeps an
            // average of 0, not the default grade 5.
            r.average_dp = rounded(d->second.grades / d->second.n, 3);
          }
        } else {
          r.qty_err = QString::fromUtf8(kNoTemplateNote);
        }
      }
      // The list is a row of four-character codes. "0101", four blanks and "0203" give two
      // records; a last piece shorter than four characters is ignored, and a code listed twice
      // gives two records.
      for (qsizetype g = 0; g + 4 <= h.list.size(); g += 4) {
        const QString code = h.list.mid(g, 4);
        if (code.trimmed().isEmpty()) continue;
        TmpStatRecord rec = r;
        rec.kod_ism = code;
        out.push_back(std::move(rec));
      }
    }
  }
  return {};
}

// A missing table leaves its list empty without an error, while a table lacking its code field is
// an error. Both sorts are stable, so equal codes stay in table order.
QString read_references(DataEnv& env, AnalysisData& data) {
  const QString rem_path = table_file(env, "ISM_REM");
  if (file_exists(rem_path)) {
    auto opened = open_read(rem_path);
    if (!opened) return open_error(QStringLiteral("ISM_REM"), rem_path, opened.error());
    xbase::Table& t = **opened;
    const int kod_ism = t.field_index("kod_ism"), kod_typ = t.field_index("kod_typ"),
              name_typ = t.field_index("name_typ"), name_ism = t.field_index("name_ism"),
              note_ism = t.field_index("note_ism");
    if (kod_ism < 0) return QStringLiteral("ISM_REM lacks the field kod_ism");
    xbase::Status st = t.top();
    for (; st.ok() && !t.eof(); st = t.skip(1))
      data.factors.push_back({text(t, kod_ism), text(t, kod_typ), text(t, name_typ),
                              text(t, name_ism), text(t, note_ism)});
    if (!st.ok()) return open_error(QStringLiteral("ISM_REM"), rem_path, st.error());
    std::stable_sort(data.factors.begin(), data.factors.end(),
                     [](const KeyFactor& a, const KeyFactor& b) { return a.kod_ism < b.kod_ism; });
  }
  const QString typ_path = table_file(env, "ISM_TYP");
  if (file_exists(typ_path)) {
    auto opened = open_read(typ_path);
    if (!opened) return open_error(QStringLiteral("ISM_TYP"), typ_path, opened.error());
    xbase::Table& t = **opened;
    const int kod_typ = t.field_index("kod_typ"), name_typ = t.field_index("name_typ");
    if (kod_typ < 0) return QStringLiteral("ISM_TYP lacks the field kod_typ");
    xbase::Status st = t.top();
    for (; st.ok() && !t.eof(); st = t.skip(1))
      data.areas.push_back({text(t, kod_typ), text(t, name_typ)});
    if (!st.ok()) return open_error(QStringLiteral("ISM_TYP"), typ_path, st.error());
    std::stable_sort(data.areas.begin(), data.areas.end(),
                     [](const KeyArea& a, const KeyArea& b) { return a.kod_typ < b.kod_typ; });
  }
  return {};
}

}  // namespace

std::optional<AnalysisMode> analysis_mode(const QString& text) {
  const QString t = text.trimmed().toUpper();
  if (t == QLatin1String("FACT")) return AnalysisMode::Fact;
  if (t == QLatin1String("CHECKL")) return AnalysisMode::Checkl;
  if (t == QLatin1String("AREAS")) return AnalysisMode::Areas;
  return std::nullopt;
}

QString analysis_mode_name(AnalysisMode mode) {
  switch (mode) {
    case AnalysisMode::Fact:
      return QStringLiteral("FACT");
    case AnalysisMode::Checkl:
      return QStringLiteral("CHECKL");
    case AnalysisMode::Areas:
      return QStringLiteral("AREAS");
  }
  return {};
}

// The result's data is set only at the very end, so a failure at any step returns the message
// without partial data.
AnalysisResult collect_analysis(DataEnv& env, const AnalysisRequest& request) {
  AnalysisResult result;
  const bool count_documents = request.mode != AnalysisMode::Fact;
  if (count_documents && request.branch.trimmed().isEmpty()) {
    result.error = QString::fromUtf8(kChooseVesselText);
    return result;
  }
  if (count_documents && request.year.trimmed().isEmpty()) {
    result.error = QString::fromUtf8(kChooseYearText);
    return result;
  }
  // Must precede the first change of cur_year and dir_bas below; the early returns depend on it to
  // put them back.
  GlobalsGuard guard(env.g);
  AnalysisData data;
  data.mode = request.mode;
  YearDocuments docs;
  if (count_documents) {
    env.g.cur_year = request.branch.trimmed();
    const QString year_path = join_path(env.g.cur_year, request.year.trimmed());
    result.error = read_year_documents(env, year_path, env.g.name_outgoing, docs);
    if (!result.error.isEmpty()) return result;
  }
  const QString* bases[] = {&env.g.dir_bas1, &env.g.dir_bas2, &env.g.dir_bas3, &env.g.dir_bas4,
                            &env.g.dir_bas5};
  for (int b = 1; b <= 5; ++b) {
    env.g.dir_bas = *bases[b - 1];
    // An unset base directory is passed over, and the number b still matches the right section
    // titles for the bases after it.
    if (env.g.dir_bas.trimmed().isEmpty()) continue;
    result.error = collect_base(env, b, request.mode, docs, data.tmp_stat);
    if (!result.error.isEmpty()) return result;
  }
  // factor_records searches by halving and tmp_stat_codes compares neighbours, so both need equal
  // codes side by side. Stability keeps the base and tree order within a code.
  std::stable_sort(
      data.tmp_stat.begin(), data.tmp_stat.end(),
      [](const TmpStatRecord& a, const TmpStatRecord& b) { return a.kod_ism < b.kod_ism; });
  result.error = read_references(env, data);
  if (!result.error.isEmpty()) return result;
  result.data = std::move(data);
  return result;
}

// The exact comparison is enough for S, because a sum of integers of this size has no rounding
// error in a double.
double safe_divide(double a, double b) { return b == 0 ? 0.0 : a / b; }

// Negative importances are added with their sign: 3, 4 and -2, all with a yearly maximum, give 5.
double factor_sum(const std::vector<const TmpStatRecord*>& records) {
  double s = 0;
  for (const TmpStatRecord* r : records)
    if (r->qty_max != 0) s += r->importance;
  return s;
}

// With importance 3 and S 12 the share is 25 percent; a record without a yearly maximum has share
// 0.
double plan_share(const TmpStatRecord& r, double s) {
  return safe_divide(r.qty_max != 0 ? r.importance : 0, s) * 100.0;
}

// The plan share on a scale of 10: importance 3 of S 12 gives 2.5. A negative importance plans
// nothing, as it can only take away.
double checkl_plan(const TmpStatRecord& r, double s) {
  if (r.importance < 0) return 0;
  if (s != 0 && r.qty_max != 0) return safe_divide(r.importance, s) * 10.0;
  return 0;
}

// Plan times the part of the yearly maximum done times grade / 5, capped at the plan. Importance
// 3, S 12, 6 documents of 12 and grade 4 give 2.5 x 0.5 x 0.8 = 1; 24 documents at grade 5 would
// give 5 and are cut to 2.5. A negative importance is a deduction that grows as the grade falls:
// -2 gives -2 at grade 5 and -2.8 at grade 3.
double checkl_fact(const TmpStatRecord& r, double s) {
  const double i = r.importance, a = r.average_dp;
  if (r.importance < 0) return i * (10.0 - a) / 5.0;
  if (s != 0 && r.qty_max != 0)
    return std::min(checkl_plan(r, s), i / s * (double(r.qty_fact) / r.qty_max) * (a / 5.0) * 10);
  return 0;
}

// Unlike checkl_fact there is no cap, so 24 documents of 12 do count double. For a negative
// importance the lower of two deductions is taken: -2 with S 8 and grade 5 gives min(-2.5, -2) =
// -2.5.
double areas_fact(const TmpStatRecord& r, double s) {
  const double i = r.importance, a = r.average_dp;
  if (r.importance < 0) return std::min(safe_divide(i, s) * 10.0, i * (10.0 - a) / 5.0);
  if (s != 0 && r.qty_max != 0) return i / s * (double(r.qty_fact) / r.qty_max) * (a / 5.0) * 10;
  return 0;
}

// The pointers refer to elements of data.tmp_stat and are lost if that vector is changed. Codes
// are compared exactly, blanks included; an unknown code gives an empty list.
std::vector<const TmpStatRecord*> factor_records(const AnalysisData& data, const QString& kod_ism) {
  std::vector<const TmpStatRecord*> out;
  const auto lo =
      std::lower_bound(data.tmp_stat.begin(), data.tmp_stat.end(), kod_ism,
                       [](const TmpStatRecord& r, const QString& k) { return r.kod_ism < k; });
  for (auto it = lo; it != data.tmp_stat.end() && it->kod_ism == kod_ism; ++it) out.push_back(&*it);
  return out;
}

QStringList tmp_stat_codes(const AnalysisData& data) {
  QStringList codes;
  for (const TmpStatRecord& r : data.tmp_stat)
    if (codes.isEmpty() || codes.back() != r.kod_ism) codes << r.kod_ism;
  return codes;
}

// S is worked out once per code and shared by its records. All three figures are filled whatever
// the mode, so the caller picks the ones that apply.
std::vector<RecordScore> record_scores(const AnalysisData& data) {
  std::vector<RecordScore> out;
  for (const QString& code : tmp_stat_codes(data)) {
    const auto records = factor_records(data, code);
    const double s = factor_sum(records);
    for (const TmpStatRecord* r : records)
      out.push_back({r, s, plan_share(*r, s), checkl_plan(*r, s), checkl_fact(*r, s)});
  }
  return out;
}

// Driven by the areas: a factor whose kod_typ matches none of them does not appear, and an area
// without factors is kept with an empty list.
std::vector<AreaScore> area_scores(const AnalysisData& data) {
  std::vector<AreaScore> out;
  for (const KeyArea& area : data.areas) {
    AreaScore a{&area, {}};
    std::vector<const KeyFactor*> factors;
    for (const KeyFactor& f : data.factors)
      if (f.kod_typ == area.kod_typ) factors.push_back(&f);
    std::stable_sort(factors.begin(), factors.end(), [](const KeyFactor* x, const KeyFactor* y) {
      return x->name_ism < y->name_ism;
    });
    for (const KeyFactor* f : factors) {
      const auto records = factor_records(data, f->kod_ism);
      const double s = factor_sum(records);
      double sum = 0;
      for (const TmpStatRecord* r : records) sum += areas_fact(*r, s);
      // Only the factor's sum is raised to 0, so a deduction first offsets the other records: 3
      // and -1 give 2, while 1.5 and -4 give 0.
      a.factors.push_back({f, std::max(0.0, sum)});
    }
    out.push_back(std::move(a));
  }
  return out;
}

// "SMS-1 Checklist" gives "SMS-1 " with its blank; "Checklist" gives "Checkli".
QString chart_label(const QString& name_head) {
  const qsizetype blank = name_head.indexOf(QLatin1Char(' '));
  if (blank >= 0 && blank < 7) return name_head.left(blank + 1);
  return name_head.left(7);
}

// Infinity and NaN become 0. The last test drops the sign of a negative zero: -0.004 rounds to -0
// at two decimals and is returned as 0.
double rounded(double value, int decimals) {
  if (!std::isfinite(value)) return 0;
  const double k = std::pow(10.0, decimals);
  const double r = std::round(value * k) / k;
  return r == 0 ? 0.0 : r;
}

QString fixed_number(double value, int decimals) {
  return QString::number(rounded(value, decimals), 'f', decimals);
}

}  // namespace ism
