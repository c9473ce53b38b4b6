// The operative tree of one branch and year (refresh_oleuser2), built from the USERDOCS records
// independent of any widget or table: the caption of every node with its document count, its
// picture key, the node to select, and the records that cannot be placed.
//
// Contract:
//  - Children of a parent are the records whose parent key has the parent's numeric key value
//    ("0_" and blank: the top level), in the table's parent order: ascending doc_date (blank
//    dates first), ties in record order. The tree is walked from the top level down, as the
//    window adds its nodes, so a record is placed only under a folder that was placed itself.
//  - A document (not "F") that fails the month filter is left out; folders always stay.
//  - A document's caption is its trimmed name, a blank and its trimmed number; a folder's is its
//    trimmed name followed by " (n Msg)" for the incoming and outgoing folders and " (n Docs)"
//    for every other folder, n being the documents of its whole subtree that are shown.
//  - A record whose key is already in the tree, or that is never reached from the top level
//    (its parent is not a placed folder), is left out and listed in problems(), in the order met.
//  - Nodes are numbered in display order (pre-order); node 0 is the window's "node 1".
//  - Building is O(n log n) in the number of records; deep trees do not recurse.
#pragma once

#include <QHash>
#include <QString>
#include <vector>

#include "documents/MonthFilter.h"
#include "documents/OperativeRecord.h"

namespace ism {

// Picture keys of the operative tree's image list.
namespace operative_pictures {
inline constexpr const char* kUnread = "vessel1";
inline constexpr const char* kImage = "image";
inline constexpr const char* kPdf = "image2";
inline constexpr const char* kDocument = "vessel";
inline constexpr const char* kSystemFolder = "sysfolder";
inline constexpr const char* kFolder = "folder";
inline constexpr const char* kCurrent = "current";
}  // namespace operative_pictures

// The picture key of a record's node: "vessel1" for a document not yet viewed, whatever its
// kind; otherwise by kind and system mark.
QString operative_picture(const OperativeRecord& record);

struct OperativeTreeOptions {
  MonthFilter filter;
  QString key_to_select;  // compared trimmed; empty selects nothing
  QString name_incoming;  // captions that make a folder count " Msg)"
  QString name_outgoing;
};

struct OperativeProblem {
  enum class Kind { MissingParent, DuplicateKey };
  Kind kind = Kind::MissingParent;
  QString key;
  QString parent;
  qint64 recno = 0;

  // The reason as the tree-structure message states it.
  QString message() const;
};

class OperativeTree {
 public:
  struct Node {
    QString key;      // trimmed doc_key
    QString text;     // the caption shown, with the count for folders
    QString picture;  // the node's own picture key
    QString typ_doc;  // trimmed kind
    bool folder = false;
    qint64 recno = 0;
    int parent = -1;  // node index, -1 at the top level
    int depth = 1;    // 1 at the top level
    int row = 0;      // position among its siblings
    int count = 0;    // folders: documents shown in the subtree
    std::vector<int> children;
  };

  static OperativeTree build(const std::vector<OperativeRecord>& records,
                             const OperativeTreeOptions& options);

  const std::vector<Node>& nodes() const { return nodes_; }
  const Node& node(int index) const { return nodes_[static_cast<size_t>(index)]; }
  int size() const { return static_cast<int>(nodes_.size()); }
  bool empty() const { return nodes_.empty(); }
  const std::vector<int>& top_level() const { return top_; }
  // The node of a key (trimmed), -1 when the tree has none.
  int find(const QString& key) const;
  // The node of the key to select, -1 when it is not in the tree.
  int selected() const { return selected_; }
  const std::vector<OperativeProblem>& problems() const { return problems_; }
  // The largest numeric key among all records (cnextkey2 is the key after it).
  qint64 largest_key() const { return largest_; }

 private:
  std::vector<Node> nodes_;
  std::vector<int> top_;
  QHash<QString, int> by_key_;
  std::vector<OperativeProblem> problems_;
  int selected_ = -1;
  qint64 largest_ = 0;
};

}  // namespace ism
