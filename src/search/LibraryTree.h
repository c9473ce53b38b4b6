// The tree of a library as the window shows it: every live row in the order of the tag
// LIB_PARENT (parent number, then name), so that within a folder the elements follow in name
// order. A row whose folder is missing cannot be shown and is left out (tree problems).
#pragma once

#include <vector>

#include "documents/DocumentTree.h"
#include "search/Library.h"

namespace ism {

// REQUIRES: rows in the order Library::rows() gives.
DocumentTree library_tree(const std::vector<LibraryRow>& rows);

// The tree's nodes in the order in which they were added (the order of rows), for
// the search box and the find-in-tree dialog.
std::vector<int> library_addition_order(const DocumentTree& tree,
                                        const std::vector<LibraryRow>& rows);

// The first node, in the order of addition, whose text begins with typed (without regard to
// case, trailing blanks
// ignored); -1 when none does or typed is empty.
int library_prefix_node(const DocumentTree& tree, const std::vector<int>& addition_order,
                        const QString& typed);

}  // namespace ism
