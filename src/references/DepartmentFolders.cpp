/*
 * Builds department folder trees as flat lists of rows linked by parent keys, either from
 * templates or from another department's rows. For templates, Builder adds a folder first, then
 * whatever belongs below it, and takes the folder back if nothing remained there. That works only
 * because an empty folder is still the last row at that moment, which also keeps the numbering
 * free of gaps.
 */
#include "references/DepartmentFolders.h"

#include <algorithm>

namespace ism {

namespace {

// Compares keys by their leading digits: "12_" gives 12, while "0_" and an empty key both give 0,
// so an element with a blank parent counts as top level.
int key_value(const QString& key) {
  int n = 0;
  for (QChar c : key.trimmed()) {
    if (!c.isDigit()) break;
    n = n * 10 + c.digitValue();
  }
  return n;
}

QString key_text(int n) { return QString::number(n) + QLatin1Char('_'); }

// Rows and numbers move together: next_ is one more than the number of rows, and add and take_back
// must change both.
class Builder {
 public:
  explicit Builder(QList<FolderRow>& rows) : rows_(rows) {}

  int add(const QString& parent, const QString& text) {
    const int key = next_++;
    rows_.append({key_text(key), parent, text, {}});
    return key;
  }
  // Takes back the last folder added (it had nothing below it).
  void take_back() {
    rows_.removeLast();
    --next_;
  }
  // If add returned 5, next_ is 6 and the answer is false; one folder kept below makes next_ 7 and
  // the answer true.
  bool added_since(int key) const { return next_ > key + 1; }

  // print_tree2: the elements of one manual below parent_element, in template order.
  void level(const QList<TemplateElement>& manual, const QString& parent_element,
             int parent_folder) {
    QList<const TemplateElement*> children;
    const int parent_value = key_value(parent_element);
    for (const TemplateElement& e : manual)
      if (key_value(e.prj_parent) == parent_value) children.append(&e);
    // Stable, so elements with equal prj_numb keep their record order.
    std::stable_sort(children.begin(), children.end(),
                     [](const TemplateElement* a, const TemplateElement* b) {
                       return a->prj_numb < b->prj_numb;
                     });
    for (const TemplateElement* e : children) {
      // A key that is its own parent would never end; such a row is left out.
      if (key_value(e->prj_key) == parent_value) continue;
      const int folder = add(key_text(parent_folder), e->name.trimmed());
      // The limit ends loops that run through several elements, which the check above does not
      // catch. At depth 64 the folder is still added, but nothing is looked up below it.
      if (depth_ < kMaxDepth) {
        ++depth_;
        level(manual, e->prj_key, folder);
        --depth_;
      }
      // Decided after the recursion, so empty branches vanish from the bottom up: if 6 is the only
      // child of 5 and both have n5 0, 6 is taken back first, then 5.
      if (!added_since(folder) && e->n5 == 0) take_back();
    }
  }

 private:
  static constexpr int kMaxDepth = 64;
  QList<FolderRow>& rows_;
  int next_ = 1;
  int depth_ = 0;
};

}  // namespace

QList<FolderRow> template_folders(const QString& shipname, const QList<TemplateBaseTree>& bases) {
  QList<FolderRow> rows;
  Builder b(rows);
  const int root = b.add(QStringLiteral("0_"), shipname);
  for (const TemplateBaseTree& base : bases) {
    const int base_folder = b.add(key_text(root), base.caption);
    for (int manual = 1; manual <= 12; ++manual) {
      if (manual > base.manual_names.size()) break;
      // The code must match in full width: manual 3 is "   3", manual 12 is "  12".
      const QString code = QString::number(manual).rightJustified(4, QLatin1Char(' '));
      QList<TemplateElement> elements;
      for (const TemplateElement& e : base.head)
        if (e.prj_kod == code) elements.append(e);
      if (elements.isEmpty()) continue;
      const int folder = b.add(key_text(base_folder), base.manual_names.at(manual - 1));
      b.level(elements, QStringLiteral("0_"), folder);
      if (!b.added_since(folder)) b.take_back();
    }
  }
  return rows;
}

QList<FolderRow> copied_folders(const QString& shipname, const QList<FolderRow>& source) {
  QList<FolderRow> rows = source;
  // Both fields are trimmed first, so values padded with spaces still match.
  for (FolderRow& r : rows)
    if (r.doc_parent.trimmed() == QLatin1String("0_") && r.doc_syst.trimmed().isEmpty())
      r.doc_note = shipname;
  return rows;
}

// The second question is asked only after Yes, and both default to the answer that leaves the
// folders alone.
bool confirm_replace_year(Prompter& prompter, const QString& shipname) {
  const QString name = shipname.trimmed();
  if (prompter.question(
          QStringLiteral("Do You Want To Replace Folders for ") + name + QStringLiteral(" ?"),
          Buttons::YesNo, Button::No, Icon::Question) != Button::Yes)
    return false;
  return prompter.question(QStringLiteral("Attention! All Documents for ") + name +
                               QStringLiteral("\n Will be Replaced"),
                           Buttons::OkCancel, Button::Cancel, Icon::Exclamation) == Button::Ok;
}

}  // namespace ism
