// The sub-window of a viewer that another window's toggle opens and closes: it gets no close
// box of its own (minimise and maximise stay).
#pragma once

class QMdiSubWindow;
class QWidget;

namespace ism {

// The MDI sub-window that holds `viewer`, its close box taken away; nullptr when the viewer is
// not in an MDI area.
QMdiSubWindow* toggled_sub_window(QWidget* viewer);

}  // namespace ism
