/*
 * Mends the keys and parents of a tree table, HEAD of a base or USERDOCS of a branch and year, and
 * builds its index anew. Both repairs open the file exclusively, remove the index, read the live
 * records into Nodes, mend these in memory and have finish write back what is marked. The steps
 * depend on their order: unique keys first, then empty parents, then missing or looping parents. A
 * scope is a list of positions in the node vector, not pointers, because appended nodes can move
 * the vector's storage. TreeRepairCounts collects what the closing message reports.
 */
#include "documents/TreeRepair.h"

#include <QFile>
#include <algorithm>
#include <map>
#include <vector>

#include "data/Catalogue.h"
#include "data/IndexFiles.h"
#include "data/Messages.h"
#include "data/Opener.h"
#include "data/Records.h"
#include "data/Reindex.h"
#include "documents/DocumentKeys.h"
#include "documents/OperativeFolders.h"
#include "platform/Paths.h"
#include "xbase/Table.h"

namespace ism {
namespace {

// One record of the tree as the repair sees it. recno 0: a record the repair appends.
struct Node {
  uint32_t recno = 0;
  // Not trimmed, because repair_head compares it with section_code exactly. A record whose code
  // matches no section enters no scope and stays as it is.
  QString section;  // HEAD: prj_kod as stored; USERDOCS: empty
  QString key;      // trimmed
  QString parent;   // trimmed
  double numb = 0;  // HEAD: prj_numb
  QString order;    // what the parent order sorts by after the parent (numb or date)
  QString note;     // USERDOCS: doc_note trimmed; HEAD: name
  QString typ;      // USERDOCS: typ_doc
  QString syst;     // USERDOCS: doc_syst
  bool folder = false;
  // write_back looks only at these flags for an existing record, so code that alters key, parent
  // or note must set the matching one or the change is lost.
  bool key_changed = false;
  bool parent_changed = false;  // moved to the top: also gets the "after all siblings" marker
  bool note_changed = false;
};

// What differs between the two kinds of tree.
struct TreeKind {
  // For HEAD this is kTopParent, for USERDOCS the key of the root folder, so there moved records
  // land under the root and not beside it.
  QString top_parent;  // where records without a usable parent go
};

// With a reindex display in env the progress goes there, otherwise to the prompter. An empty path
// with fraction 0 is sent at the end of a repair to reset it.
void progress(DataEnv& env, double fraction, const QString& path) {
  if (env.reindex) {
    env.reindex->show_file(path);
    env.reindex->shape_col(fraction);
  } else {
    env.prompter.progress(fraction, path);
  }
}

// The noun comes in the singular with a leading blank, and the verb part supplies the plural s: 1
// gives "1 Empty Key Has Been Repaired", 3 gives "3 Empty Keys Have Been Repaired", the number
// padded to four places.
QString line(int n, const char* what, const char* verb) {
  return QString::number(n).rightJustified(4, u' ') + QLatin1String(what) +
         (n == 1 ? QStringLiteral(" Has") : QStringLiteral("s Have")) + QLatin1String(verb);
}

// A column the table lacks and a value that cannot be read both come back as empty text.
QString text_of(xbase::Table& t, int field) {
  if (field < 0) return {};
  auto s = t.get_string(field);
  return s ? QString::fromStdString(*s).trimmed() : QString();
}

// Only the given scope counts, so in HEAD each section has its own key sequence. An empty scope
// gives 0.
qint64 largest_key(const std::vector<Node>& nodes, const std::vector<size_t>& scope) {
  qint64 largest = 0;
  for (size_t i : scope) largest = std::max(largest, key_value(nodes[i].key));
  return largest;
}

// Blank keys and keys equal to the one before them in key order get the next free key.
void renumber_keys(std::vector<Node>& nodes, const std::vector<size_t>& scope,
                   TreeRepairCounts& counts) {
  std::vector<size_t> order = scope;
  // Equal keys stand together with the lowest record number first, and that record keeps the key;
  // the later ones are renumbered.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (nodes[a].key != nodes[b].key) return nodes[a].key < nodes[b].key;
    return nodes[a].recno < nodes[b].recno;
  });
  qint64 largest = largest_key(nodes, scope);
  QString previous;
  bool first = true;
  for (size_t i : order) {
    Node& n = nodes[i];
    const QString original = n.key;
    const bool blank = original.isEmpty();
    const bool repeated = !first && original == previous;
    // The comparison uses the key as it was before renumbering. With 4, 4, 4 and largest key 9,
    // the second and third both equal the original 4 and get the two keys after 9.
    previous = original;
    first = false;
    if (!blank && !repeated) continue;
    if (blank) {
      ++counts.empty_keys;
    } else {
      ++counts.duplicate_keys;
      // Children name their parent only by key, so they cannot be told apart between duplicates
      // and stay with the first record. The case is counted for the message; a record naming
      // itself as parent is not its own child.
      const bool has_children = std::any_of(scope.begin(), scope.end(), [&](size_t j) {
        return j != i && nodes[j].parent == original;
      });
      if (has_children) ++counts.duplicates_with_children;
    }
    n.key = key_after(largest);
    // Raising largest after each new key keeps two renumbered records from getting the same one.
    largest = key_value(n.key);
    n.key_changed = true;
  }
}

void move_to_top(Node& n, const TreeKind& kind) {
  // The root folder itself can only stand at the top level.
  n.parent = n.key == QLatin1String(kRootKey) ? QString::fromLatin1(kTopParent) : kind.top_parent;
  n.parent_changed = true;
}

// Must run before fix_parents, which would take a blank parent for a missing key and create a
// folder with a blank key.
void fix_empty_parents(std::vector<Node>& nodes, const std::vector<size_t>& scope,
                       const TreeKind& kind, TreeRepairCounts& counts) {
  for (size_t i : scope) {
    if (!nodes[i].parent.isEmpty()) continue;
    move_to_top(nodes[i], kind);
    ++counts.empty_parents;
  }
}

// Missing parents become folders; a parent whose own parent key is not smaller than its key
// goes to the top, which breaks every cycle (some member of a cycle has such a parent key and
// is the parent of another member).
void fix_parents(std::vector<Node>& nodes, std::vector<size_t>& scope, const TreeKind& kind,
                 const Node& folder_template, TreeRepairCounts& counts) {
  std::vector<size_t> order;
  for (size_t i : scope)
    if (nodes[i].parent != QLatin1String(kTopParent)) order.push_back(i);
  // Parents compare as numbers, so 9 comes before 10. This order also decides in which sequence
  // missing folders are created and later appended to the file.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const qint64 pa = key_value(nodes[a].parent), pb = key_value(nodes[b].parent);
    if (pa != pb) return pa < pb;
    if (nodes[a].order != nodes[b].order) return nodes[a].order < nodes[b].order;
    return nodes[a].recno < nodes[b].recno;
  });
  std::map<QString, size_t> by_key;
  // Keys are unique within the scope only after renumber_keys; with duplicates, emplace would keep
  // just the first.
  for (size_t i : scope) by_key.emplace(nodes[i].key, i);
  for (size_t i : order) {
    // Read afresh on each pass, since an earlier pass may have moved this record to the top.
    const QString parent = nodes[i].parent;
    if (parent == QLatin1String(kTopParent)) continue;
    if (auto found = by_key.find(parent); found != by_key.end()) {
      Node& p = nodes[found->second];
      // Example: 3 has parent 5 and 5 has parent 3. Record 5 comes first, its parent 3 is found,
      // and as 5 >= 3 record 3 goes to the top, leaving 5 below it. A record that is its own
      // parent is caught by the equality. The test is stricter than a search for cycles: it also
      // moves a parent that merely stands under a larger key, while a record without children is
      // never moved here.
      if (key_value(p.parent) >= key_value(p.key)) {
        move_to_top(p, kind);
        ++counts.folder_keys;
      }
      continue;
    }
    // The new folder takes the missing key itself, so the records that refer to it need no change.
    // Its caption is that key as well, as no other name is known.
    Node f = folder_template;
    f.key = parent;
    f.note = parent;
    f.parent = kind.top_parent;
    f.parent_changed = true;
    nodes.push_back(f);
    scope.push_back(nodes.size() - 1);
    // Registered at once, so further children of the same missing parent find this folder and do
    // not create another.
    by_key.emplace(parent, nodes.size() - 1);
    ++counts.folder_keys;
  }
}

// A column the table lacks is passed over without a write, so the caller goes on with the other
// fields.
xbase::Status put(xbase::Table& t, const char* field, const xbase::Value& v) {
  const int i = t.field_index(field);
  if (i < 0) return {};
  return t.replace(i, v);
}

xbase::Status put_text(xbase::Table& t, const char* field, const QString& text) {
  return put(t, field, text.toStdString());
}

// An exclusive open without waiting; on failure the open error is shown and nullptr returned.
std::unique_ptr<xbase::Table> open_alone(DataEnv& env, const QString& path, QString* why) {
  xbase::OpenOptions options;
  options.mode = xbase::OpenMode::Exclusive;
  auto t = xbase::Table::open(path.toStdString(), options);
  if (t) return std::move(*t);
  const QString message = QString::fromStdString(t.error().message);
  *why = msg::err_check_open(message, path);
  // The error is shown here, which is why the callers return refused without a message of their
  // own.
  err_check_open(env, message, path);
  return nullptr;
}

// Writes what changed and appends the new records; then builds the index afresh.
xbase::Status write_back(xbase::Table& t, const std::vector<Node>& nodes, bool head,
                         const QList<TagDef>& tags) {
  for (const Node& n : nodes) {
    if (n.recno == 0) {
      // Either call makes the node's record the current one, and the writes below go to that
      // record. A new record gets its key, parent and note whatever its flags say.
      XBASE_TRY(t.append_blank());
    } else if (n.key_changed || n.parent_changed || n.note_changed) {
      XBASE_TRY(t.go(n.recno));
    } else {
      continue;
    }
    if (n.recno == 0 || n.key_changed) XBASE_TRY(put_text(t, head ? "prj_key" : "doc_key", n.key));
    if (n.recno == 0 || n.parent_changed)
      XBASE_TRY(put_text(t, head ? "prj_parent" : "doc_parent", n.parent));
    if (n.recno == 0 || n.note_changed) XBASE_TRY(put_text(t, head ? "name" : "doc_note", n.note));
    if (head) {
      if (n.recno == 0) {
        XBASE_TRY(put_text(t, "prj_kod", n.section));
        XBASE_TRY(put(t, "isfold", true));
      }
      // 9999 puts a moved or recreated element behind siblings with smaller numbers.
      if (n.parent_changed) XBASE_TRY(put(t, "prj_numb", 9999.0));
    } else {
      if (n.recno == 0) {
        XBASE_TRY(put_text(t, "typ_doc", n.typ));
        XBASE_TRY(put_text(t, "doc_syst", n.syst));
      }
      // Moved and recreated folders go after all their siblings. A document keeps its own
      // date (the analysis and the month filter count by it); the root and the system folders
      // keep an empty date, as a new year's folders have.
      if (n.parent_changed && n.folder && n.syst != QLatin1String("S") &&
          n.key != QLatin1String(kRootKey))
        XBASE_TRY(put(t, "doc_date", xbase::Date::from_ymd(2099, 1, 1)));
    }
  }
  // The index is built last, when the keys and parents it is made from have their final values.
  XBASE_TRY(t.flush());
  return index_files::build(t, tags);
}

TreeRepairResult finish(DataEnv& env, xbase::Table& t, const std::vector<Node>& nodes, bool head,
                        const QString& path, const TreeRepairCounts& counts) {
  TreeRepairResult r;
  r.counts = counts;
  const CatalogueEntry* e =
      catalogue::find(head ? QStringLiteral("HEAD") : QStringLiteral("USERDOCS"));
  xbase::Status st = write_back(t, nodes, head, e->tags);
  // Closing counts as part of the repair: an error there is reported as Failed just like one while
  // writing.
  if (st.ok()) st = t.close();
  if (!st.ok()) {
    r.outcome = TreeRepairOutcome::Failed;
    r.message = path + QStringLiteral(": ") + QString::fromStdString(st.error().message);
    env.prompter.message(r.message, Icon::Stop);
    progress(env, 0, QString());
    return r;
  }
  progress(env, 1, path);
  // The user journal records the repair here (TO_JOUR) once it is on this branch.
  r.message = tree_repair_message(counts);
  env.prompter.message(r.message, Icon::Information);
  progress(env, 0, QString());
  return r;
}

TreeRepairResult missing(DataEnv& env, const QString& path) {
  TreeRepairResult r;
  r.outcome = TreeRepairOutcome::Missing;
  r.message = path + QStringLiteral(" Does Not Exist...");
  env.prompter.message(r.message, Icon::Stop);
  return r;
}

// Shows nothing itself; open_alone or read_nodes has already told the user the reason.
TreeRepairResult refused(const QString& why) {
  TreeRepairResult r;
  r.outcome = TreeRepairOutcome::Refused;
  r.message = why;
  return r;
}

// The live records of the table; false when a record cannot be read (the message is shown).
bool read_nodes(DataEnv& env, xbase::Table& t, bool head, const QString& path,
                std::vector<Node>& nodes) {
  auto count = t.record_count();
  if (!count) {
    env.prompter.message(
        path + QStringLiteral(": ") + QString::fromStdString(count.error().message), Icon::Stop);
    return false;
  }
  const int f_kod = t.field_index("prj_kod");
  const int f_key = t.field_index(head ? "prj_key" : "doc_key");
  const int f_parent = t.field_index(head ? "prj_parent" : "doc_parent");
  const int f_numb = t.field_index("prj_numb");
  const int f_fold = t.field_index("isfold");
  const int f_note = t.field_index(head ? "name" : "doc_note");
  const int f_typ = t.field_index("typ_doc");
  const int f_syst = t.field_index("doc_syst");
  const int f_date = t.field_index("doc_date");
  // Goes by record number, which needs no index, as the index file has been removed by now.
  // Deleted records are skipped, so their keys neither count as duplicates nor raise the largest
  // key.
  for (uint32_t r = 1; r <= *count; ++r) {
    xbase::Status st = t.go(r);
    if (!st.ok()) {
      env.prompter.message(path + QStringLiteral(": ") + QString::fromStdString(st.error().message),
                           Icon::Stop);
      return false;
    }
    if (t.deleted()) continue;
    Node n;
    n.recno = r;
    n.key = text_of(t, f_key);
    n.parent = text_of(t, f_parent);
    n.note = text_of(t, f_note);
    if (head) {
      if (f_kod >= 0)
        if (auto s = t.get_string(f_kod)) n.section = QString::fromStdString(*s);
      if (f_numb >= 0)
        if (auto v = t.get_number(f_numb)) n.numb = *v;
      if (f_fold >= 0)
        if (auto v = t.get_logical(f_fold)) n.folder = *v;
      // Padding makes text order equal to number order: 9 becomes three blanks and 9, which sorts
      // before two blanks and 10.
      n.order = QString::number(static_cast<qint64>(n.numb)).rightJustified(4, u' ');
    } else {
      n.typ = text_of(t, f_typ);
      n.syst = text_of(t, f_syst);
      n.folder = n.typ == QLatin1String("F");
      // The stored bytes of a dBASE date are year, month, day, so comparing them as text gives
      // date order, with an empty date first.
      if (f_date >= 0) n.order = QString::fromStdString(std::string(t.field_bytes(f_date)));
    }
    nodes.push_back(std::move(n));
  }
  return true;
}

void remove_index(const QString& path) {
  // The index describes the old keys and is built again by write_back; a table without an index
  // file is left alone.
  if (auto cdx = find_path(index_file_of(path))) QFile::remove(*cdx);
}

// The system folders of a year's file (the step before keys are mended).
class SystemFolders {
 public:
  SystemFolders(std::vector<Node>& nodes, std::vector<size_t>& scope, TreeRepairCounts& counts)
      : nodes_(nodes), scope_(scope), counts_(counts) {}

  // The system folder whose caption begins with name (case-insensitive when asked), or null.
  Node* find(const QString& name, Qt::CaseSensitivity cs = Qt::CaseSensitive) {
    for (size_t i : scope_) {
      Node& n = nodes_[i];
      if (n.typ == QLatin1String("F") && n.syst == QLatin1String("S") &&
          n.note.startsWith(name, cs))
        return &n;
    }
    return nullptr;
  }

  // Appends a system folder with the next free key; returns its key.
  QString add(const QString& name, const QString& parent) {
    Node n;
    // The maximum is taken anew for each folder and includes those just added, so consecutive
    // calls get different keys.
    n.key = key_after(largest_key(nodes_, scope_));
    n.parent = parent;
    n.note = name;
    n.typ = QStringLiteral("F");
    n.syst = QStringLiteral("S");
    n.folder = true;
    nodes_.push_back(n);
    scope_.push_back(nodes_.size() - 1);
    ++counts_.system_folders;
    return n.key;
  }

  void ensure(const QString& name, const QString& parent) {
    if (!find(name)) add(name, parent);
  }

  void ensure_office(const QString& name_office) {
    QString office;
    if (Node* found = find(name_office)) {
      office = found->key;
    } else {
      office = add(name_office, QString::fromLatin1(kTopParent));
      // These three are added only along with a new office folder; an existing office is not
      // checked for them.
      for (const char* sub : {kOrdersFolder, kDirectivesFolder, kOthersFolder})
        add(QString::fromUtf8(sub), office);
    }
    const QString instructions = QString::fromUtf8(kInstructionsFolder);
    if (find(instructions)) return;
    if (Node* others = find(QString::fromUtf8(kOthersFolder), Qt::CaseInsensitive)) {
      // The existing "others" folder becomes the instructions folder and keeps its key, so its
      // documents move with it. A fresh "others" is added below. For a new office this leaves
      // orders, directives, instructions, corrective and others, with six folders counted, as the
      // renaming is not an addition.
      others->note = instructions;
      others->note_changed = true;
    } else {
      add(instructions, office);
    }
    add(QString::fromUtf8(kCorrectiveFolder), office);
    add(QString::fromUtf8(kOthersFolder), office);
  }

 private:
  std::vector<Node>& nodes_;
  std::vector<size_t>& scope_;
  TreeRepairCounts& counts_;
};

}  // namespace

QString tree_repair_message(const TreeRepairCounts& c) {
  // The short text appears only when no counter is set; otherwise each counter above zero adds its
  // line before the closing one.
  if (!c.any()) return QStringLiteral("VesselTree Repair: No Errors Have Been Found ...");
  const QString br = QStringLiteral("\r\n");
  QString text;
  if (c.duplicate_keys) text += line(c.duplicate_keys, " Duplicate Key", " Been Repaired") + br;
  if (c.duplicates_with_children)
    text += QStringLiteral(
                "     (the records under a renumbered duplicate key stay with the "
                "first record of that key)") +
            br;
  if (c.empty_keys) text += line(c.empty_keys, " Empty Key", " Been Repaired") + br;
  if (c.empty_parents) text += line(c.empty_parents, " Empty Parent Key", " Been Repaired") + br;
  if (c.folder_keys) text += line(c.folder_keys, " Folder Key", " Been Repaired") + br;
  if (c.system_folders) text += line(c.system_folders, " System Folder", " Been Added") + br;
  return text + QStringLiteral("VesselTree Repair Has Been Completed ...");
}

QString head_repair_path(const QString& base_dir) {
  return resolve_path(join_path(trim_right(base_dir), QStringLiteral("HEAD.DBF")));
}

QString userdocs_repair_path(const DataEnv& env, const QString& branch, const QString& year) {
  // The result is SPR_user/branch/year/USERDOCS.DBF; backslashes in SPR_user are turned first so
  // that the path has one kind of separator.
  const QString dir = join_path(
      join_path(trim_right(env.g.SPR_user).replace(u'\\', u'/'), branch.trimmed()), year.trimmed());
  return resolve_path(join_path(dir, QStringLiteral("USERDOCS.DBF")));
}

TreeRepairResult repair_head(DataEnv& env, const QString& base_dir) {
  const QString path = head_repair_path(base_dir);
  if (!file_exists(path)) return missing(env, path);
  QString why;
  auto table = open_alone(env, path, &why);
  if (!table) return refused(why);
  remove_index(path);
  progress(env, 0, path);
  std::vector<Node> nodes;
  if (!read_nodes(env, *table, true, path, nodes)) return refused(path);
  TreeRepairCounts counts;
  const TreeKind kind{QString::fromLatin1(kTopParent)};
  for (int s = 1; s <= kMaxSections; ++s) {
    const QString code = section_code(s);
    // Collected anew for each section, because fix_parents appends folders to nodes. Equal keys in
    // different sections are not duplicates, so each section is mended alone.
    std::vector<size_t> scope;
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].section == code) scope.push_back(i);
    if (scope.empty()) continue;
    renumber_keys(nodes, scope, counts);
    fix_empty_parents(nodes, scope, kind, counts);
    progress(env, 0.5, path);
    Node folder;
    // The template carries the section code, without which a recreated parent would belong to no
    // section.
    folder.section = code;
    folder.folder = true;
    fix_parents(nodes, scope, kind, folder, counts);
  }
  return finish(env, *table, nodes, true, path, counts);
}

TreeRepairResult repair_userdocs(DataEnv& env, const QString& branch, const QString& year,
                                 const QString& root_note) {
  const QString path = userdocs_repair_path(env, branch, year);
  if (!file_exists(path)) return missing(env, path);
  QString why;
  auto table = open_alone(env, path, &why);
  if (!table) return refused(why);
  remove_index(path);
  progress(env, 0, path);
  std::vector<Node> nodes;
  if (!read_nodes(env, *table, false, path, nodes)) return refused(path);
  std::vector<size_t> scope(nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) scope[i] = i;
  TreeRepairCounts counts;
  const QString root = QString::fromLatin1(kRootKey);
  const QString top = QString::fromLatin1(kTopParent);

  // The root must exist before fix_parents. There a missing root would be created like any missing
  // parent, with top_parent as its parent, which here is the root itself.
  if (std::none_of(nodes.begin(), nodes.end(), [&](const Node& n) { return n.key == root; })) {
    Node n;
    n.key = root;
    n.parent = top;
    n.typ = QStringLiteral("F");
    n.note = root_note.trimmed();
    n.folder = true;
    nodes.push_back(n);
    scope.push_back(nodes.size() - 1);
    ++counts.folder_keys;
  }
  // System folders are added before the keys are mended, so renumber_keys counts their keys in the
  // largest one and gives out none of them again.
  SystemFolders system(nodes, scope, counts);
  system.ensure(env.g.name_incoming.trimmed(), top);
  system.ensure(env.g.name_outgoing.trimmed(), top);
  system.ensure(env.g.name_ControlDocs.trimmed(), top);
  // Only a ship has the office folder and its subfolders.
  if (env.g.is_ship) system.ensure_office(env.g.name_Office.trimmed());

  const TreeKind kind{root};
  renumber_keys(nodes, scope, counts);
  fix_empty_parents(nodes, scope, kind, counts);
  progress(env, 0.5, path);
  Node folder;
  folder.typ = QStringLiteral("F");
  folder.folder = true;
  fix_parents(nodes, scope, kind, folder, counts);
  return finish(env, *table, nodes, false, path, counts);
}

}  // namespace ism
