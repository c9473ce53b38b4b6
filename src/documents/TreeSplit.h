// How the documents window shares its height between the template tree and the operative tree
// (the splitter Spinner2). The window height less the controls between and around the trees
// (kFixedHeight) is shared by the two trees; neither is made smaller than kMinTree by a
// rebalance, and a step moves kStep pixels only from a tree higher than kStepFloor.
#pragma once

namespace ism {

struct TreeSplit {
  static constexpr int kFixedHeight = 214;
  static constexpr int kMinTree = 40;
  static constexpr int kStep = 20;
  static constexpr int kStepFloor = 60;
  // Distance of the operative tree's top from the template tree's bottom edge.
  static constexpr int kOperativeTreeOffset = 127;

  int template_height = 0;
  int operative_height = 0;

  // direction > 0: up (the template tree gives a step), < 0: down (the operative tree gives),
  // 0: rebalance to the window height.
  void move(int direction, int window_height);
  void rebalance(int window_height);
};

}  // namespace ism
