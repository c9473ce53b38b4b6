// A tree of the document store (template elements of one section, or the folders and documents
// of an operative file) built from its records, independent of any widget. Records name their
// parent by key; "0_" places a record at the top level.
//
// Contract:
//  - Children of a node are listed by ascending `order` (prj_numb), ties in input order; the
//    caller passes records in record order or in the table's parent order, both give the same
//    tree.
//  - A record whose key repeats one placed before it (in input order), or whose parent is not
//    in the tree, is left out and reported as a TreeProblem; building goes on. The first of two
//    records with the same key wins, as a tree keyed by element key can hold only one.
//  - Nodes are numbered in display order (pre-order): node 0 is the first top-level node, the
//    "node 1" the window selects after building.
//  - Building is linear in the number of records.
#pragma once

#include <QHash>
#include <QString>
#include <vector>

namespace ism {

struct TreeRecord {
  QString key;     // trimmed element key
  QString parent;  // trimmed parent key; "0_" at the top level
  qint64 order = 0;
  qint64 recno = 0;
  QString text;
  QString picture;
  bool folder = false;
};

struct TreeProblem {
  enum class Kind { MissingParent, DuplicateKey };
  Kind kind;
  QString key;
  QString parent;
  qint64 recno = 0;

  // The reason as the tree-structure message states it.
  QString message() const;
};

class DocumentTree {
 public:
  struct Node {
    QString key;
    QString text;
    QString picture;  // the node's own picture key
    bool folder = false;
    qint64 recno = 0;
    int parent = -1;  // node index, -1 at the top level
    int depth = 1;    // 1 at the top level
    int row = 0;      // position among its siblings
    std::vector<int> children;
  };

  static DocumentTree build(std::vector<TreeRecord> records);

  const std::vector<Node>& nodes() const { return nodes_; }
  const Node& node(int index) const { return nodes_[static_cast<size_t>(index)]; }
  int size() const { return static_cast<int>(nodes_.size()); }
  bool empty() const { return nodes_.empty(); }
  const std::vector<int>& top_level() const { return top_; }
  // The node of a key (trimmed), -1 when the tree has none.
  int find(const QString& key) const;
  // Records left out, in input order.
  const std::vector<TreeProblem>& problems() const { return problems_; }
  // The largest numeric key among the records met, placed or not (cnextkey is the key after).
  qint64 largest_key() const { return largest_; }

  // The text shown can change (in-place label editing); nothing else of a node does.
  void set_text(int index, const QString& text) { nodes_[static_cast<size_t>(index)].text = text; }

 private:
  std::vector<Node> nodes_;
  std::vector<int> top_;
  QHash<QString, int> by_key_;
  std::vector<TreeProblem> problems_;
  qint64 largest_ = 0;
};

}  // namespace ism
