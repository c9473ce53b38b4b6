// Reading the tables the quality tools look at (HEAD, USERDOCS, the references): shared, read
// only, never written; one held exclusively elsewhere (a reindex) is waited for a moment. Fields
// are read by index, a missing field (index < 0) reads as empty or 0.
#pragma once

#include <QString>
#include <algorithm>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/DataEnv.h"
#include "xbase/Result.h"
#include "xbase/Table.h"

namespace ism::quality {

std::string_view trim_right_bytes(std::string_view s);  // blanks and NULs at the end
std::string_view trim_bytes(std::string_view s);        // and blanks at the start
// The number a stored key begins with ("12_" -> 12), as the trees order parents by it.
qint64 key_number(std::string_view s);

QString text(xbase::Table& t, int field);
double number(xbase::Table& t, int field);  // 0 for a missing field or a value not finite

// The file of a catalogue table (in a year directory for year tables); empty when unknown.
QString table_file(DataEnv& env, const char* logical, const QString& year_path = {});
// "WHAT (PATH) cannot be read: MESSAGE".
QString open_error(const QString& what, const QString& path, const xbase::Error& e);
xbase::Result<std::unique_ptr<xbase::Table>> open_read(const QString& path);

// The order in which a section's elements are walked: depth-first from the children of
// `start_parent`, children by position (`numb`), then record order; each element once, so a parent
// cycle ends the walk. With `unreached_last` the elements no walk reaches (a broken parent) follow
// in the same order. Node has `key_value`, `parent_value`, `numb` and `recno`.
template <class Node>
std::vector<size_t> section_walk(const std::vector<Node>& nodes, qint64 start_parent,
                                 bool unreached_last) {
  std::vector<size_t> order(nodes.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const Node &x = nodes[a], &y = nodes[b];
    if (x.parent_value != y.parent_value) return x.parent_value < y.parent_value;
    if (x.numb != y.numb) return x.numb < y.numb;
    return x.recno < y.recno;
  });
  std::unordered_map<qint64, std::vector<size_t>> children;
  for (size_t i : order) children[nodes[i].parent_value].push_back(i);
  std::vector<bool> visited(nodes.size(), false);
  std::vector<size_t> walk, stack;
  walk.reserve(nodes.size());
  auto push_children = [&](qint64 parent_value) {
    const auto c = children.find(parent_value);
    if (c == children.end()) return;
    for (auto r = c->second.rbegin(); r != c->second.rend(); ++r)
      if (!visited[*r]) stack.push_back(*r);
  };
  push_children(start_parent);
  while (!stack.empty()) {
    const size_t i = stack.back();
    stack.pop_back();
    if (visited[i]) continue;
    visited[i] = true;
    walk.push_back(i);
    push_children(nodes[i].key_value);
  }
  if (unreached_last)
    for (size_t i : order)
      if (!visited[i]) walk.push_back(i);
  return walk;
}

// The lowest parent among a section's elements, where its walk starts when no root is fixed.
template <class Node>
qint64 first_parent(const std::vector<Node>& nodes) {
  qint64 lowest = nodes.front().parent_value;
  for (const Node& n : nodes) lowest = std::min(lowest, n.parent_value);
  return lowest;
}

}  // namespace ism::quality
