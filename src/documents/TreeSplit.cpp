/*
 * Changes the two stored tree heights in place: a step keeps their sum, while a rebalance spreads
 * the difference from the window height.
 */
#include "documents/TreeSplit.h"

namespace ism {

void TreeSplit::rebalance(int window_height) {
  const int available = window_height - kFixedHeight;
  // With heights 100 and 100 in a window of 614, half is (400 - 200) / 2 = 100, giving 200 each.
  const int half = (available - template_height - operative_height) / 2;
  if (template_height + half >= kMinTree)
    template_height += half;
  else
    operative_height += half;
  if (operative_height + half >= kMinTree)
    operative_height += half;
  else
    template_height += half;
}

void TreeSplit::move(int direction, int window_height) {
  if (direction == 0) {
    rebalance(window_height);
  } else if (direction > 0) {
    if (template_height > kStepFloor) {
      template_height -= kStep;
      operative_height += kStep;
    }
  } else if (operative_height > kStepFloor) {
    operative_height -= kStep;
    template_height += kStep;
  }
}

}  // namespace ism
