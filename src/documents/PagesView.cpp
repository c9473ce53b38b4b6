/*
 * Turns the HEAD records of a section and its page table into what the pages viewer shows.
 * read_page_elements loads the section once into a plain vector; pages_view and calc_folders2 then
 * work on that vector alone, without touching the tables, to give the caption, orientation and
 * page numbers. The page itself goes another way: read_page fetches its record, and page_content
 * or ini_image turns the stored bytes into a document to draw or a picture file on disk.
 */
#include "documents/PagesView.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <functional>

#include "data/FieldValues.h"
#include "data/Opener.h"
#include "data/TableState.h"
#include "documents/DocumentKeys.h"
#include "xbase/Table.h"

namespace ism {
namespace {

using field_values::text;
using field_values::number;
using field_values::logical;

// A field whose raw bytes are all NUL, blank or '0' counts as empty, and get_bytes is not called
// for it. One other byte is enough to read it: "0000000012" is read because of its '1'. A field
// number below 0, a column the table lacks, also gives no bytes.
QByteArray bytes(xbase::Table& t, int field) {
  if (field < 0) return {};
  for (char c : t.field_bytes(field))
    if (c != '\0' && c != ' ' && c != '0') {
      auto v = t.get_bytes(field);
      return v ? QByteArray::fromStdString(*v) : QByteArray();
    }
  return {};
}
QDate date(xbase::Table& t, int field) {
  if (field < 0) return {};
  auto v = t.get_date(field);
  if (!v || v->empty()) return {};
  int y = 0, m = 0, d = 0;
  v->to_ymd(y, m, d);
  return QDate(y, m, d);
}

}  // namespace

std::optional<std::vector<PageElement>> read_page_elements(DataEnv& env, int section) {
  const QString head = QStringLiteral("HEAD");
  // The state has to be taken before the opener runs, since was_open() decides whether opening is
  // needed at all.
  TableState state(env, head);
  if (!state.was_open() && opn_basa(env, head).isEmpty()) return std::nullopt;
  OpenTable* t = env.ws.find(head);
  if (!t) return std::nullopt;
  (void)t->set_order({});
  xbase::Table& table = t->table();
  const int kod = table.field_index("prj_kod"), key = table.field_index("prj_key"),
            parent = table.field_index("prj_parent"), numb = table.field_index("prj_numb"),
            name = table.field_index("name"), name_lat = table.field_index("name_lat"),
            isred = table.field_index("isred"), pages = table.field_index("pages"),
            vert_hor = table.field_index("vert_hor"), n4 = table.field_index("n4"),
            n5 = table.field_index("n5"), checkn = table.field_index("checkn"),
            checkdate = table.field_index("checkdate");
  const QString code = section_code(section);
  std::vector<PageElement> out;
  for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip(1)) {
    if (table.deleted() || text(table, kod) != code) continue;
    PageElement e;
    e.key = text(table, key).trimmed();
    e.parent = text(table, parent).trimmed();
    e.numb = static_cast<int>(number(table, numb));
    e.name = text(table, name);
    e.name_lat = text(table, name_lat);
    e.isred = logical(table, isred);
    // A negative count is taken as 0, so that it cannot lower the sums in calc_folders2.
    e.pages = std::max(0, static_cast<int>(number(table, pages)));
    e.vert_hor = static_cast<int>(number(table, vert_hor));
    e.n4 = static_cast<int>(number(table, n4));
    e.n5 = static_cast<int>(number(table, n5));
    e.checkn = text(table, checkn).trimmed();
    e.checkdate = date(table, checkdate);
    e.recno = static_cast<qint64>(table.recno());
    out.push_back(std::move(e));
  }
  return out;
}

// Walks the tree depth first and adds up pages, with start_proc growing until the selected element
// is met. With A (2 pages), its child B (3) and then C (4) at the top level, selecting C gives
// start_proc 5 and tot_proc 9; selecting B gives 2 and 9. The selected element's own pages are not
// in start_proc, because reached is set before the addition.
PageNumbering calc_folders2(const std::vector<PageElement>& elements, const QString& selected) {
  QHash<QString, std::vector<int>> children;
  for (int i = 0; i < static_cast<int>(elements.size()); ++i)
    children[elements[i].parent].push_back(i);
  for (auto& list : children)
    std::stable_sort(list.begin(), list.end(),
                     [&](int a, int b) { return elements[a].numb < elements[b].numb; });
  PageNumbering out;
  bool reached = false;
  std::vector<bool> seen(elements.size(), false);
  const QString wanted = selected.trimmed();
  // Iterative, so that a very deep section cannot exhaust the stack.
  std::vector<int> stack;
  auto push_children = [&](const QString& parent) {
    const auto it = children.constFind(parent);
    if (it == children.constEnd()) return;
    // Pushed in reverse, so the child with the lowest numb is popped first, and its own children
    // come off the stack before its next sibling.
    for (auto c = it->rbegin(); c != it->rend(); ++c) stack.push_back(*c);
  };
  push_children(QStringLiteral("0_"));
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    if (seen[i]) continue;
    seen[i] = true;
    const PageElement& e = elements[i];
    if (e.key == wanted) reached = true;
    if (!reached) out.start_proc += e.pages;
    out.tot_proc += e.pages;
    push_children(e.key);
  }
  // Without a match every visited page went into start_proc, which would then equal the total.
  if (!reached) out.start_proc = 0;
  return out;
}

QSize PagesView::page_area() const { return vert_hor == 2 ? QSize(1030, 700) : QSize(700, 1200); }

PagesView pages_view(const Globals& g, const std::vector<PageElement>& elements, const QString& key,
                     bool english) {
  PagesView v;
  QHash<QString, int> by_key;
  // When two records share a key the first in record order stands for it, both as the selected
  // element and as a parent in the caption.
  for (int i = 0; i < static_cast<int>(elements.size()); ++i)
    if (!by_key.contains(elements[i].key)) by_key.insert(elements[i].key, i);
  const auto it = by_key.constFind(key.trimmed());
  if (it == by_key.constEnd()) return v;
  const PageElement& e = elements[*it];
  v.found = true;
  v.what_show = e.isred ? QStringLiteral("IMAGES") : QStringLiteral("DOCUMS");
  v.maxpage = e.pages;
  v.vert_hor = e.vert_hor == 2 ? 2 : 1;
  v.checkn = e.checkn;
  v.checkdate = e.checkdate;
  auto name_of = [&](const PageElement& x) { return (english ? x.name_lat : x.name).trimmed(); };
  v.caption = name_of(e);
  const PageElement* cur = &e;
  for (int level = 0; level < 3; ++level) {
    if (key_value(cur->parent) <= 1) break;
    const auto p = by_key.constFind(cur->parent);
    if (p == by_key.constEnd()) break;
    cur = &elements[*p];
    v.caption += QStringLiteral(" \\ ") + name_of(*cur);
  }
  v.numbering = calc_folders2(elements, e.key);
  // n4 and n5 are positions counted from 1, hence the - 1; 0 or a number past the end of the list
  // adds nothing to the caption.
  if (e.n4 >= 1 && e.n4 <= g.aTempl_who.size())
    v.caption += QStringLiteral(" [ ") + g.aTempl_who[e.n4 - 1].trimmed();
  if (e.n5 >= 1 && e.n5 <= g.aTempl_when.size())
    v.caption +=
        QStringLiteral(" - ") + g.aTempl_when[e.n5 - 1].shown.trimmed() + QStringLiteral(" ]");
  return v;
}

PageRecord read_page(DataEnv& env, int section, const QString& key, int page) {
  PageRecord out;
  const QString name = page_table(section);
  TableState state(env, name);
  if (!state.was_open() && opn_basa(env, name).isEmpty()) return out;
  OpenTable* t = env.ws.find(name);
  if (!t) return out;
  (void)t->set_order({});
  xbase::Table& table = t->table();
  const int kod = table.field_index("prj_kod"), k = table.field_index("prj_key"),
            num = table.field_index("num_page"), head = table.field_index("kod_head"),
            ext = table.field_index("fil_ext"), doc_m = table.field_index("doc_m"),
            doc_g = table.field_index("doc_g"), vh = table.field_index("vert_hor");
  const QString code = section_code(section), wanted = key.trimmed();
  for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip(1)) {
    // The first live record that matches section, key and page number wins, as the loop breaks
    // there. The key is compared trimmed, the section code as stored.
    if (table.deleted() || text(table, kod) != code || text(table, k).trimmed() != wanted ||
        static_cast<int>(number(table, num)) != page)
      continue;
    out.found = true;
    out.kod_head = text(table, head);
    out.fil_ext = text(table, ext).trimmed();
    out.picture = bytes(table, doc_m);
    out.document = bytes(table, doc_g);
    out.vert_hor = static_cast<int>(number(table, vh)) == 2 ? 2 : 1;
    out.recno = static_cast<qint64>(table.recno());
    break;
  }
  return out;
}

// The side that exceeds its limit by the larger ratio sets the scale: 2400 x 900 has ratios 2 and
// 1 and becomes 1200 x 450, while 1000 x 1800 becomes 500 x 900. Smaller pictures are not
// enlarged. The side divided by is the one over its limit, so it cannot be zero.
QSize fit_picture(QSize natural) {
  if (natural.width() <= 1200 && natural.height() <= 900) return natural;
  if (natural.width() / 1200.0 > natural.height() / 900.0)
    return QSize(1200, qRound(natural.height() * 1200.0 / natural.width()));
  return QSize(qRound(natural.width() * 900.0 / natural.height()), 900);
}

bool ini_image(const PageRecord& page, const QString& base_path, QString* print_ext,
               QString* print_file) {
  if (!page.kod_head.startsWith(QLatin1String("IMAG"))) return false;
  const QString ext = page.fil_ext.isEmpty() ? QStringLiteral(".JPG") : page.fil_ext;
  // The extension and base name are given for a picture page even when it has no bytes and the
  // result is false. Either pointer may be null.
  if (print_ext) *print_ext = ext;
  if (print_file) *print_file = QFileInfo(base_path).fileName();
  if (page.picture.isEmpty()) return false;
  QFile f(base_path + ext);
  return f.open(QIODevice::WriteOnly) && f.write(page.picture) == page.picture.size();
}

// The caller's images flag picks the field, not the record's kod_head. A picture is wrapped as it
// is with its extension, while a document has to be decoded from its stored form first, and that
// decoding is the one source of error here.
PageContent page_content(const PageRecord& page, bool images) {
  PageContent out;
  if (!page.found) {
    out.placeholder = true;
    return out;
  }
  if (images) {
    if (page.picture.isEmpty()) {
      out.placeholder = true;
      return out;
    }
    out.document = bare_document(page.picture, page.fil_ext);
    return out;
  }
  if (page.document.isEmpty()) {
    out.placeholder = true;
    return out;
  }
  DecodedField field = decode_general_field(page.document);
  if (!field.ok()) {
    out.error = field.error;
    return out;
  }
  out.document = std::move(field.document);
  return out;
}

}  // namespace ism
