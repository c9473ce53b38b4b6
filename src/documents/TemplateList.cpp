/*
 * Fills the print buffer with the list of templates that have a periodicity, over the bases and
 * their sections. print_tree makes each base current in turn, reads its HEAD once with read_head,
 * and runs a ListWalk over each section that has a title and records. Rows are written on the way
 * down and removed on the way back when nothing under them was kept, so headings and parents stand
 * before their children without a first pass to count them.
 */
#include "documents/TemplateList.h"

#include <QSet>
#include <algorithm>
#include <map>
#include <vector>

#include "data/FieldValues.h"
#include "data/Opener.h"
#include "data/TableState.h"
#include "documents/DocumentBases.h"
#include "documents/DocumentKeys.h"
#include "platform/Paths.h"
#include "reports/PrintBuffer.h"
#include "xbase/Table.h"

namespace ism {
namespace {

const QString kHead = QStringLiteral("HEAD");
// Deeper rows share the last name: depth 12 prints as LEVEL9.
constexpr int kDeepest = 9;

struct Element {
  QString key;
  QString parent;
  int numb = 0;
  QString name;
  QString name_lat;
  int n2 = 0, n3 = 0, n4 = 0, n5 = 0;
  qint64 recno = 0;
};

using field_values::text;

int number(xbase::Table& t, int field) {
  if (field < 0) return 0;
  auto v = t.get_number(field);
  return v ? static_cast<int>(*v) : 0;
}

// Row n of a list numbered from 1, or empty when n is 0 or beyond it.
QString nth(const QStringList& list, int n) {
  return n >= 1 && n <= list.size() ? list[n - 1] : QString();
}

// The numeric value of a key ("10_" -> 10): children are found by it, as the HEAD order has it.
qint64 key_value(const QString& key) { return key.section(u'_', 0, 0).trimmed().toLongLong(); }

// Every live HEAD record of the current base, by section code.
std::map<QString, std::vector<Element>> read_head(DataEnv& env, bool& ok) {
  std::map<QString, std::vector<Element>> out;
  ok = false;
  TableState state(env, kHead);
  if (!state.was_open() && opn_basa(env, kHead, OpenArgs().set_no_select()).isEmpty()) return out;
  OpenTable* t = env.ws.find(kHead);
  if (!t) return out;
  (void)t->set_order({});
  xbase::Table& table = t->table();
  const int kod = table.field_index("prj_kod"), key = table.field_index("prj_key"),
            parent = table.field_index("prj_parent"), numb = table.field_index("prj_numb"),
            name = table.field_index("name"), name_lat = table.field_index("name_lat"),
            n2 = table.field_index("n2"), n3 = table.field_index("n3"),
            n4 = table.field_index("n4"), n5 = table.field_index("n5");
  for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip(1)) {
    Element e{text(table, key).trimmed(),
              text(table, parent).trimmed(),
              number(table, numb),
              text(table, name).trimmed(),
              text(table, name_lat).trimmed(),
              number(table, n2),
              number(table, n3),
              number(table, n4),
              number(table, n5),
              static_cast<qint64>(table.recno())};
    // Grouped by the section code as stored, untrimmed, which is how print_tree looks it up with
    // section_code.
    out[text(table, kod)].push_back(std::move(e));
  }
  // Tells a HEAD that was read but is empty from one that could not be opened; the map is empty in
  // both cases.
  ok = true;
  return out;
}

// The keys of the section's elements whose template record holds a file.
QSet<QString> template_keys(DataEnv& env, int section) {
  QSet<QString> keys;
  const QString name = template_table(section);
  TableState state(env, name);
  if (!state.was_open() && opn_basa(env, name, OpenArgs().set_no_select()).isEmpty()) return keys;
  OpenTable* t = env.ws.find(name);
  if (!t) return keys;
  (void)t->set_order({});
  xbase::Table& table = t->table();
  const int kod = table.field_index("prj_kod"), k = table.field_index("prj_key"),
            doc = table.field_index("doc_m");
  if (doc < 0) return keys;
  const QString code = section_code(section);
  for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip(1)) {
    if (text(table, kod) != code) continue;
    auto bytes = table.get_bytes(doc);
    // A record with no bytes does not count, so the "V" in the list stands for a file that is
    // really there.
    if (bytes && !bytes->empty()) keys.insert(text(table, k).trimmed());
  }
  return keys;
}

// Prints one section's tree and drops the branches without a periodic element. The walk holds
// pointers into the elements vector and references to the globals and the print buffer, so all of
// these must outlive it and the vector must not change meanwhile. One object serves one walk,
// because visited_ and kept_ are not reset.
class ListWalk {
 public:
  ListWalk(const Globals& g, PrintBuffer& print, const std::vector<Element>& elements,
           QSet<QString> with_template, bool english)
      : g_(g), print_(print), with_template_(std::move(with_template)), english_(english) {
    for (const Element& e : elements) children_[key_value(e.parent)].push_back(&e);
    for (auto& [parent, list] : children_)
      std::stable_sort(list.begin(), list.end(), [](const Element* a, const Element* b) {
        // Equal positions fall back to the record number, which keeps the order of the list fixed.
        return a->numb != b->numb ? a->numb < b->numb : a->recno < b->recno;
      });
  }

  int kept() const { return kept_; }

  // print_tree2: the elements under parent at depth; true when a row was kept below it.
  bool print_tree2(qint64 parent, int depth) {
    const auto it = children_.find(parent);
    if (it == children_.end()) return false;
    bool any = false;
    for (const Element* e : it->second) {
      if (visited_.contains(e->recno)) continue;  // a parent cycle
      visited_.insert(e->recno);
      print_.new_pnam(QStringLiteral("LEVEL%1").arg(std::min(depth, kDeepest)), 20);
      // The row number is noted before the children are printed, since nm() moves on with each row
      // they add.
      const int row = print_.nm();
      // n5 counts from 1 in aTempl_when; 0 or a number beyond the list means no periodicity.
      const bool periodic = e->n5 >= 1 && e->n5 <= g_.aTempl_when.size();
      print_.new_plist({english_ ? e->name_lat : e->name, QString(), QString(), QString(),
                        periodic ? g_.aTempl_when[e->n5 - 1].shown : QString(),
                        nth(g_.aTempl_who, e->n4), nth(mas_ttt3(), e->n3), nth(mas_ttt2(), e->n2),
                        with_template_.contains(e->key) ? QStringLiteral("V") : QString()});
      const bool below = print_tree2(key_value(e->key), depth + 1);
      // Decided after the children are done. A folder without periodicity above one periodic
      // element stays, and kept_ grows by 2; if all its children were removed, it goes as well. A
      // periodic element stays whatever lies below it.
      if (!periodic && !below) {
        print_.remove(row);
      } else {
        any = true;
        ++kept_;
      }
    }
    return any;
  }

 private:
  const Globals& g_;
  PrintBuffer& print_;
  QSet<QString> with_template_;
  bool english_;
  std::map<qint64, std::vector<const Element*>> children_;
  QSet<qint64> visited_;
  int kept_ = 0;
};

}  // namespace

// The texts for n2, counted from 1: nth gives the first for 1, the second for 2 and an empty text
// for anything else.
const QStringList& mas_ttt2() {
  static const QStringList list{QStringLiteral("Постоянно"),
                                QStringLiteral("До следующего заполнения")};
  return list;
}

// The texts for n3, read through nth in the same way, so their order is part of the meaning of the
// stored numbers.
const QStringList& mas_ttt3() {
  static const QStringList list{QStringLiteral("Офис/Судно"), QStringLiteral("Офис"),
                                QStringLiteral("Судно")};
  return list;
}

// Returns the number of element rows kept, without the base and section headings. A zero only_base
// or only_section means no restriction. The buffer is emptied first, so rows from an earlier list
// do not survive.
int print_tree(DataEnv& env, PrintBuffer& print, bool english, int only_base, int only_section) {
  const QString kept_base = env.g.dir_bas;
  print.zap_print_rp();
  int kept = 0;
  for (int base = 1; base <= kBaseCount; ++base) {
    if (only_base && base != only_base) continue;
    // The tables are opened for the current base, so dir_bas has to be switched before table_path,
    // read_head and template_keys are called.
    env.g.dir_bas = env.g.base_dir(base);
    const CatalogueEntry* head = catalogue::find(kHead);
    if (!head || !file_exists(table_path(env, *head, {}))) continue;
    print.new_pnam(QStringLiteral("DIR"), 20);
    const int dir_row = print.nm();
    print.new_plist({QString::fromLatin1(base_info(base).tooltip)});
    bool ok = false;
    const auto sections = read_head(env, ok);
    bool base_kept = false;
    const SectionTable& titles = env.g.section_table(base);
    // A HEAD that could not be read skips all sections, and the base heading is then removed
    // below.
    for (int section = 1; ok && section <= titles.size(); ++section) {
      if (only_section && section != only_section) continue;
      const auto records = sections.find(section_code(section));
      const QString title = titles[section - 1].name_ru.trimmed();
      if (records == sections.end() || title.isEmpty()) continue;
      print.new_pnam(QStringLiteral("ZAG"), 20);
      const int zag_row = print.nm();
      print.new_plist({title});
      ListWalk walk(env.g, print, records->second, template_keys(env, section), english);
      // Starts at parent 0, the numeric value of the top level key "0_", and at depth 1.
      if (walk.print_tree2(0, 1)) {
        base_kept = true;
        kept += walk.kept();
      } else {
        print.remove(zag_row);
      }
    }
    if (!base_kept) print.remove(dir_row);
  }
  // Puts back the base that was current on entry; a new early return inside the loop would have to
  // do the same.
  env.g.dir_bas = kept_base;
  print.set_order(QStringLiteral("nm"));
  return kept;
}

}  // namespace ism
