/*
 * Works out, for each vessel and each periodic template form, when its next document is due.
 * collect_due_forms() gathers the forms from the HEAD tables of up to five bases, then reads each
 * vessel's USERDOCS for last year and this year, and joins the two on section code plus element
 * key. due_verdict() turns the joined facts into a state without touching any table.
 * new_due_document() creates a document from one resulting row. Reading a base's templates depends
 * on the shared env.g.dir_bas, which is switched for the read and then put back.
 */
#include "quality/DueForms.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "data/Opener.h"
#include "documents/DocumentKeys.h"
#include "documents/DocumentMessages.h"
#include "documents/OperativeStore.h"
#include "documents/TemplateFile.h"
#include "platform/Paths.h"
#include "quality/QualityTables.h"
#include "xbase/Date.h"
#include "xbase/Table.h"

namespace ism {
namespace {

using namespace quality;

// A D field's stored "YYYYMMDD" as a Julian day; 0 for a blank or broken date.
qint64 stored_day(std::string_view s) {
  // Blank fields fail the digit test below, and impossible dates such as 20240230 fail QDate's
  // check; both end as 0, which callers treat as no date.
  if (s.size() != 8) return 0;
  int v[3] = {0, 0, 0};
  const int widths[3] = {4, 2, 2};
  size_t p = 0;
  for (int part = 0; part < 3; ++part)
    for (int i = 0; i < widths[part]; ++i, ++p) {
      if (s[p] < '0' || s[p] > '9') return 0;
      v[part] = v[part] * 10 + (s[p] - '0');
    }
  const QDate d(v[0], v[1], v[2]);
  return d.isValid() ? d.toJulianDay() : 0;
}

// The documents of one vessel by the template they were made from.
struct Filled {
  qint64 last = 0;       // Julian day, 0 = none
  int count = 0;         // this year's
  std::string last_key;  // doc_key of this year's last document
};
using FilledByHead = std::unordered_map<std::string, Filled>;

// One year's USERDOCS: documents dated on or before `day` (a Julian day), the copies in the
// outgoing folder left out. A missing file is a year without documents.
QString read_year(DataEnv& env, const QString& year_path, const std::string& outgoing, qint64 day,
                  bool this_year, FilledByHead& out) {
  const QString path = table_file(env, "USERDOCS", year_path);
  if (!file_exists(path)) return {};
  auto opened = open_read(path);
  if (!opened) return open_error(QStringLiteral("USERDOCS"), path, opened.error());
  xbase::Table& t = **opened;
  const int kod_head = t.field_index("kod_head"), parent = t.field_index("doc_parent"),
            key = t.field_index("doc_key"), typ = t.field_index("typ_doc"),
            note = t.field_index("doc_note"), date = t.field_index("doc_date");
  // doc_note is left out of this check: without it no outgoing folder can be recognised, and the
  // documents are still counted.
  if (kod_head < 0 || parent < 0 || key < 0 || date < 0 || typ < 0)
    return QStringLiteral(
               "USERDOCS (%1) lacks the fields kod_head, doc_key, doc_parent, "
               "doc_date or typ_doc")
        .arg(QDir::toNativeSeparators(path));

  // Documents are collected first and counted after the scan, because a folder's record may come
  // later in the table than the documents inside it.
  struct Doc {
    std::string head;
    qint64 parent;
    qint64 day;
    std::string key;
  };
  std::vector<Doc> docs;
  std::unordered_set<qint64> outgoing_keys;
  std::string note_text;
  xbase::Status st = t.top();
  for (; st.ok() && !t.eof(); st = t.skip(1)) {
    // Records of type F are handled as folders and never count as documents. One whose note begins
    // with the outgoing name has its key remembered, so that its children can be left out. An
    // empty outgoing name matches no folder, since otherwise every note would match.
    if (trim_bytes(t.field_bytes(typ)) == "F") {
      if (note >= 0 && !outgoing.empty() && t.get_string(note, note_text).ok() &&
          trim_bytes(note_text).starts_with(outgoing))
        outgoing_keys.insert(key_number(t.field_bytes(key)));
      continue;
    }
    const std::string_view head = trim_right_bytes(t.field_bytes(kod_head));
    if (head.size() <= 4) continue;  // pictures and PDF documents hold a section code only
    const qint64 d = stored_day(t.field_bytes(date));
    // Documents dated after the requested day are ignored, so the result for a past day is not
    // changed by later work.
    if (d == 0 || d > day) continue;
    docs.push_back({std::string(head), key_number(t.field_bytes(parent)), d,
                    std::string(trim_bytes(t.field_bytes(key)))});
  }
  if (!st.ok()) return open_error(QStringLiteral("USERDOCS"), path, st.error());
  for (const Doc& d : docs) {
    // Only the direct parent is compared; a document deeper below the outgoing folder is still
    // counted.
    if (outgoing_keys.count(d.parent)) continue;
    Filled& f = out[d.head];
    // Must run before last is raised. With >=, the later record wins among documents of the same
    // date. For example, after one of 15 March, one of 10 March adds to the count but changes
    // neither last nor last_key.
    if (this_year && d.day >= f.last) f.last_key = d.key;
    f.last = std::max(f.last, d.day);
    if (this_year) ++f.count;
  }
  return {};
}

// A form of HEAD in its section's tree.
struct HeadForm {
  std::string code;  // prj_kod as stored
  std::string key;   // prj_key, trimmed
  qint64 key_value = 0, parent_value = 0;
  int numb = 0;
  uint32_t recno = 0;
  int n5 = 0;
  QString name;
  int inyear_min = 0;
};

struct TemplateForm {
  int base = 0, section = 0;
  QString section_title;
  std::string head;  // prj_kod + trimmed prj_key
  QString key, name;
  int n5 = 0, inyear_min = 0;
};

// The forms of one base in tree order: per section, depth-first, children by position; an
// element no walk reaches (a broken parent) comes after the walk, in the same order.
QString read_base(DataEnv& env, int base, std::vector<TemplateForm>& out) {
  const QString path = table_file(env, "HEAD");
  // A base without a HEAD file contributes no forms and is not an error.
  if (!file_exists(path)) return {};
  auto opened = open_read(path);
  if (!opened) return open_error(QStringLiteral("HEAD"), path, opened.error());
  xbase::Table& t = **opened;
  const int kod = t.field_index("prj_kod"), key = t.field_index("prj_key"),
            parent = t.field_index("prj_parent"), numb = t.field_index("prj_numb"),
            name = t.field_index("name"), n5 = t.field_index("n5"),
            inyear_min = t.field_index("inyear_min");
  // A HEAD lacking one of these fields is skipped quietly as well, unlike USERDOCS, where missing
  // fields are reported.
  if (kod < 0 || key < 0 || parent < 0 || n5 < 0) return {};

  std::map<std::string, std::vector<HeadForm>> sections;
  xbase::Status st = t.top();
  for (; st.ok() && !t.eof(); st = t.skip(1)) {
    HeadForm h;
    h.code = std::string(t.field_bytes(kod));
    h.key = std::string(trim_bytes(t.field_bytes(key)));
    h.key_value = key_number(h.key);
    h.parent_value = key_number(t.field_bytes(parent));
    h.numb = static_cast<int>(number(t, numb));
    h.recno = t.recno();
    h.n5 = static_cast<int>(number(t, n5));
    // Only a periodicity of 1 to 16 makes an element a form. Other elements are still stored,
    // without name or minimum, because the tree walk needs them as parents; they are dropped after
    // the walk.
    if (h.n5 >= 1 && h.n5 <= 16) {
      h.name = text(t, name).trimmed();
      h.inyear_min = static_cast<int>(number(t, inyear_min));
    }
    sections[h.code].push_back(std::move(h));
  }
  if (!st.ok()) return open_error(QStringLiteral("HEAD"), path, st.error());

  const SectionTable& titles = env.g.section_table(base);
  // Sections follow the order of the title table, whose number n is 1-based. Elements of a section
  // with a blank title, or with no title entry, are not listed.
  for (int n = 1; n <= titles.size(); ++n) {
    const QString title = titles.at(n - 1).name_ru.trimmed();
    if (title.isEmpty()) continue;
    const auto it = sections.find(section_code(n).toStdString());
    if (it == sections.end()) continue;
    const std::vector<HeadForm>& nodes = it->second;
    const std::vector<size_t> walk = section_walk(nodes, 0, true);
    for (size_t i : walk) {
      const HeadForm& h = nodes[i];
      if (h.n5 < 1 || h.n5 > 16) continue;
      // The code keeps its stored bytes and only the key is trimmed. The joined string is what
      // read_year() finds in kod_head after trimming the right side, so both sides must be built
      // alike.
      out.push_back({base, n, title, h.code + h.key, QString::fromStdString(h.key), h.name, h.n5,
                     h.inyear_min});
    }
  }
  return {};
}

QString read_templates(DataEnv& env, std::vector<TemplateForm>& out) {
  const QString saved = env.g.dir_bas;
  QString error;
  // The first error ends the loop through its condition rather than a return, so dir_bas is
  // restored below in that case too.
  for (int b = 1; b <= 5 && error.isEmpty(); ++b) {
    env.g.dir_bas = env.g.base_dir(b);
    if (env.g.dir_bas.trimmed().isEmpty()) continue;
    error = read_base(env, b, out);
  }
  env.g.dir_bas = saved;
  return error;
}

}  // namespace

QString due_state_name(DueState state) {
  switch (state) {
    case DueState::Overdue:
      return QStringLiteral("overdue");
    case DueState::Due:
      return QStringLiteral("due");
    case DueState::Ahead:
      return QStringLiteral("ahead");
    case DueState::Event:
      return QStringLiteral("event");
  }
  return {};
}

std::optional<DueState> due_state_from_name(const QString& name) {
  // Compares with the output of due_state_name(), so the names are kept in one place; case and
  // surrounding blanks do not matter.
  for (DueState s : {DueState::Overdue, DueState::Due, DueState::Ahead, DueState::Event})
    if (name.trimmed().compare(due_state_name(s), Qt::CaseInsensitive) == 0) return s;
  return std::nullopt;
}

DueVerdict due_verdict(const DueFacts& facts, const QDate& day, int horizon) {
  DueVerdict v;
  const QDate first(day.year(), 1, 1);
  // The yearly minimum is scaled to the part of the year gone by and rounded down. With a minimum
  // of 12 on day 100 of 365 this gives 1200 / 365 = 3, so 2 documents are flagged and 3 are not.
  // The full 12 is expected only on 31 December. The 64-bit product avoids overflow.
  v.plan_min = static_cast<int>(static_cast<qint64>(std::max(0, facts.inyear_min)) *
                                day.dayOfYear() / day.daysInYear());
  v.flagged = facts.count < v.plan_min;
  // Without a period there is no next date, so the form is an event form. It can still be flagged
  // for falling short of its minimum.
  if (facts.norm_days <= 0) {
    v.state = DueState::Event;
    if (facts.last) v.last = *facts.last;
    return v;
  }
  // A form with no known document counts from 1 January. With a period of 30 days, next is 31
  // January, and on 15 February the form is 15 days overdue.
  v.last = facts.last ? *facts.last : first;
  v.next = v.last.addDays(facts.norm_days);
  if (v.next < day) {
    v.state = DueState::Overdue;
    v.days_overdue = static_cast<int>(v.next.daysTo(day));
  } else if (v.next <= day.addDays(horizon)) {
    v.state = DueState::Due;
  } else {
    v.state = DueState::Ahead;
  }
  return v;
}

DueResult collect_due_forms(DataEnv& env, const DueRequest& request) {
  DueResult result;
  std::vector<TemplateForm> forms;
  result.error = read_templates(env, forms);
  if (!result.error.isEmpty()) return result;

  const qint64 day = request.day.toJulianDay();
  const QString year = QString::number(request.day.year());
  const QString last_year = QString::number(request.day.year() - 1);
  const std::string outgoing = env.g.name_outgoing.trimmed().toStdString();
  const auto& when = env.g.aTempl_when;
  result.forms.reserve(forms.size() * request.vessels.size());
  for (const DueVessel& vessel : request.vessels) {
    FilledByHead filled;
    // Last year is needed because early in the year the latest document often lies there. It
    // affects only the last date; count and last_key come from this year alone.
    for (const auto& [y, this_year] : {std::pair{last_year, false}, std::pair{year, true}}) {
      result.error = read_year(env, join_path(vessel.branch, y), outgoing, day, this_year, filled);
      if (!result.error.isEmpty()) {
        // One unreadable year discards the rows of all vessels, so a partial list cannot be taken
        // for a complete one.
        result.forms.clear();
        return result;
      }
    }
    for (const TemplateForm& f : forms) {
      DueForm row;
      row.vessel = vessel.name;
      row.branch = vessel.branch;
      row.base = f.base;
      row.section = f.section;
      row.section_title = f.section_title;
      row.key = f.key;
      row.full_key = QString::fromStdString(f.head);
      row.name = f.name;
      row.periodicity = f.n5;
      row.inyear_min = f.inyear_min;
      DueFacts facts;
      // Periodicity is 1-based, so n5 = 1 uses entry 0. A number beyond the list leaves the period
      // and its name at their defaults.
      if (f.n5 - 1 < when.size()) {
        facts.norm_days = when.at(f.n5 - 1).days;
        row.periodicity_name = when.at(f.n5 - 1).shown;
      }
      facts.inyear_min = f.inyear_min;
      // A form with no documents in either year still gets a row, with the default facts.
      if (const auto it = filled.find(f.head); it != filled.end()) {
        if (it->second.last) facts.last = QDate::fromJulianDay(it->second.last);
        facts.count = it->second.count;
        row.last_key = QString::fromStdString(it->second.last_key);
      }
      row.count = facts.count;
      row.verdict = due_verdict(facts, request.day, request.horizon);
      result.forms.push_back(std::move(row));
    }
  }
  return result;
}

CommandResult new_due_document(DataEnv& env, const DueForm& form, const QDate& day) {
  const QString saved = env.g.dir_bas;
  env.g.dir_bas = env.g.base_dir(form.base);
  const TemplateElement element = read_template_element(env, form.section, form.key);
  // Restored before any exit, so the refusals below and the create command run with the caller's
  // base.
  env.g.dir_bas = saved;
  CommandResult r;
  if (element.document.isEmpty()) {
    env.prompter.message(docmsg::no_template(), Icon::Stop);
    r.outcome = Outcome::Refused;
    return r;
  }
  const QString file = write_template_file(env, element.document);
  if (file.isEmpty()) return r;
  OperativeCommands commands(env, form.branch, QString::number(day.year()), form.vessel);
  // The template was read by section and plain key, but the new document is recorded under the
  // full key, which is what read_year() later matches. When the form has no document this year,
  // last_key is empty and a fixed key is passed.
  r = commands.create(form.full_key, element.name, file, QStringLiteral("D"), element.vert_hor,
                      form.last_key.isEmpty() ? QStringLiteral("1_") : form.last_key);
  // The template file is needed only while create() runs and is removed whatever its outcome.
  QFile::remove(file);
  return r;
}

std::vector<DueVessel> due_vessels(DataEnv& env) {
  // On a ship the list is that one ship with its fixed branch, and the VESSEL table is not
  // consulted.
  if (env.g.is_ship) return {{env.g.SPR_city.trimmed(), QString::fromLatin1(kShipBranch)}};
  std::vector<DueVessel> out;
  const QString path = table_file(env, "VESSEL");
  if (!file_exists(path)) return out;
  auto opened = open_read(path);
  // There is no way to report an error from here: a missing or unreadable table gives an empty
  // list.
  if (!opened) return out;
  xbase::Table& t = **opened;
  const int ship = t.field_index("shipname"), dir = t.field_index("dir_br"),
            hide = t.field_index("sh_hide");
  if (ship < 0 || dir < 0) return out;
  for (xbase::Status st = t.top(); st.ok() && !t.eof(); st = t.skip(1)) {
    if (hide >= 0) {
      auto hidden = t.get_logical(hide);
      // Only a flag that is read and true hides a vessel; an unreadable one leaves it visible.
      if (hidden.ok() && *hidden) continue;
    }
    DueVessel v{text(t, ship).trimmed(), text(t, dir).trimmed()};
    // Both values are required, since the branch is the folder that the yearly tables are looked
    // up in.
    if (!v.name.isEmpty() && !v.branch.isEmpty()) out.push_back(std::move(v));
  }
  // QString's < compares character codes, so upper and lower case sort apart; vessels with equal
  // names keep their table order.
  std::stable_sort(out.begin(), out.end(),
                   [](const DueVessel& a, const DueVessel& b) { return a.name < b.name; });
  return out;
}

}  // namespace ism
