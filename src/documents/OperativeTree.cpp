/*
 * Turns a flat list of records into the numbered nodes of the operative tree. The records are
 * first grouped by parent key value and sorted, then walked depth first from group 0 with an
 * explicit stack, each placed folder pushing its own group. Document counts go up one level
 * whenever a group is finished, which is also when the folder's caption is completed. Records the
 * walk never reached are reported at the end.
 */
#include "documents/OperativeTree.h"

#include <algorithm>

#include "documents/OperativeKeys.h"

namespace ism {

QString operative_picture(const OperativeRecord& record) {
  namespace p = operative_pictures;
  // Folders are settled first, so the unread picture can only fall to a document.
  if (record.is_folder()) return QLatin1String(record.is_system() ? p::kSystemFolder : p::kFolder);
  if (record.is_unread()) return QLatin1String(p::kUnread);
  const QString kind = record.typ_doc.trimmed();
  if (kind == QLatin1String("I")) return QLatin1String(p::kImage);
  if (kind == QLatin1String("A")) return QLatin1String(p::kPdf);
  return QLatin1String(p::kDocument);
}

QString OperativeProblem::message() const {
  return kind == Kind::DuplicateKey ? QStringLiteral("Key is not unique in the tree")
                                    : QStringLiteral("Parent element not found");
}

int OperativeTree::find(const QString& key) const {
  const auto it = by_key_.constFind(key.trimmed());
  return it == by_key_.cend() ? -1 : it.value();
}

namespace {

bool begins_with(const QString& caption, const QString& name) {
  const QString n = name.trimmed();
  // A blank name must match nothing: startsWith accepts an empty string for every caption, and all
  // folders would then count as mail.
  return !n.isEmpty() && caption.startsWith(n);
}

}  // namespace

OperativeTree OperativeTree::build(const std::vector<OperativeRecord>& records,
                                   const OperativeTreeOptions& options) {
  OperativeTree tree;
  const size_t n = records.size();

  // The parent order: records grouped by the numeric value of their parent key, each group by
  // date (blank first), ties in record order.
  QHash<qint64, std::vector<int>> children;
  children.reserve(static_cast<qsizetype>(n / 8 + 16));
  for (size_t i = 0; i < n; ++i) {
    const OperativeRecord& r = records[i];
    tree.largest_ = std::max(tree.largest_, operative_key_value(r.doc_key));
    children[operative_key_value(r.doc_parent)].push_back(static_cast<int>(i));
  }
  for (auto it = children.begin(); it != children.end(); ++it) {
    std::vector<int>& list = it.value();
    std::stable_sort(list.begin(), list.end(), [&](int a, int b) {
      const OperativeRecord& ra = records[static_cast<size_t>(a)];
      const OperativeRecord& rb = records[static_cast<size_t>(b)];
      // A blank date becomes -1, below the Julian day of any ordinary date, which puts it first.
      const qint64 da = ra.doc_date.isValid() ? ra.doc_date.toJulianDay() : -1;
      const qint64 db = rb.doc_date.isValid() ? rb.doc_date.toJulianDay() : -1;
      if (da != db) return da < db;
      return ra.recno < rb.recno;
    });
  }

  const std::vector<int> none;
  // Frames keep pointers to the lists returned here, so children must not change during the walk.
  // constFind inserts nothing, unlike operator[], and a value without children yields the shared
  // empty list.
  auto group = [&](qint64 value) -> const std::vector<int>& {
    const auto it = children.constFind(value);
    return it == children.cend() ? none : it.value();
  };

  tree.nodes_.reserve(n);
  tree.by_key_.reserve(static_cast<qsizetype>(n));
  std::vector<char> visited(n, 0);
  const QString select = options.key_to_select.trimmed();

  struct Frame {
    const std::vector<int>* list;
    size_t pos;
    int parent;  // node index, -1 for the top level
    int depth;
  };
  std::vector<Frame> stack;
  stack.push_back({&group(0), 0, -1, 1});

  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.pos == f.list->size()) {
      // The level is done: its parent folder shows the count of its subtree.
      const int folder = f.parent;
      stack.pop_back();
      if (folder >= 0) {
        // The count is final here because subfolders close before their parent. With two documents
        // of its own and a subfolder holding three, a folder first sees the subfolder get " (3
        // Docs)" and pass 3 up, then closes itself with 5.
        Node& node = tree.nodes_[static_cast<size_t>(folder)];
        const bool mail = begins_with(node.text, options.name_incoming) ||
                          begins_with(node.text, options.name_outgoing);
        node.text += QStringLiteral(" (") + QString::number(node.count) +
                     (mail ? QStringLiteral(" Msg)") : QStringLiteral(" Docs)"));
        if (node.parent >= 0) tree.nodes_[static_cast<size_t>(node.parent)].count += node.count;
      }
      continue;
    }
    const int i = (*f.list)[f.pos++];
    const OperativeRecord& r = records[static_cast<size_t>(i)];
    // Set before the filter and the duplicate test, so a record dropped by either is not reported
    // as MissingParent as well.
    visited[static_cast<size_t>(i)] = 1;
    if (!options.filter.passes(r)) continue;

    const QString key = r.doc_key.trimmed();
    // The first record met with a key keeps it. A repeated folder is not pushed, so folders that
    // lead back to themselves end here instead of looping.
    if (tree.by_key_.contains(key)) {
      tree.problems_.push_back(
          {OperativeProblem::Kind::DuplicateKey, key, r.doc_parent.trimmed(), r.recno});
      continue;
    }
    const int index = static_cast<int>(tree.nodes_.size());
    const int parent = f.parent;
    const int depth = f.depth;
    Node node;
    node.key = key;
    node.folder = r.is_folder();
    node.typ_doc = r.typ_doc.trimmed();
    node.text = r.doc_note.trimmed();
    if (!node.folder) node.text += u' ' + r.doc_numb.trimmed();
    node.picture = operative_picture(r);
    node.recno = r.recno;
    node.parent = parent;
    node.depth = depth;
    // This reference points into nodes_, so it is finished with before the new node is appended.
    std::vector<int>& siblings =
        parent < 0 ? tree.top_ : tree.nodes_[static_cast<size_t>(parent)].children;
    node.row = static_cast<int>(siblings.size());
    siblings.push_back(index);
    tree.nodes_.push_back(std::move(node));
    tree.by_key_.insert(key, index);
    if (!select.isEmpty() && key == select) tree.selected_ = index;

    if (tree.nodes_.back().folder) {
      // `f` may dangle once the stack grows; everything needed from it was read above.
      stack.push_back({&group(operative_key_value(key)), 0, index, depth + 1});
    } else if (parent >= 0) {
      // Only the direct parent is raised; higher folders receive the number when the levels below
      // them close.
      tree.nodes_[static_cast<size_t>(parent)].count += 1;
    }
  }

  // Besides records with an unknown parent, this catches those filed under a document, which
  // pushes no group, and folders that contain each other without a link to the top level.
  for (size_t i = 0; i < n; ++i) {
    if (visited[i]) continue;
    const OperativeRecord& r = records[i];
    tree.problems_.push_back({OperativeProblem::Kind::MissingParent, r.doc_key.trimmed(),
                              r.doc_parent.trimmed(), r.recno});
  }
  return tree;
}

}  // namespace ism
