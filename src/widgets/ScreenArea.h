// The screen area a window derives its place and size from: the available area of the screen
// the program's main window is on (not always the primary screen: a user may have moved the
// program to a second monitor).
#pragma once

#include <QRect>

class QWidget;

namespace ism {

// near: the window being placed or its owner; when it is not yet on a screen of its own (a
// window not shown yet, a dialog without a parent) the main window decides. Without any
// screen (no display) a 1024 x 768 area.
QRect screen_area(const QWidget* near = nullptr);

}  // namespace ism
