/*
 * Swaps the window flags of a viewer's MDI sub-window, only when they still need it, so repeated
 * calls leave it alone.
 */
#include "widgets/ToggledSubWindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace ism {

QMdiSubWindow* toggled_sub_window(QWidget* viewer) {
  auto* sub = qobject_cast<QMdiSubWindow*>(viewer->parentWidget());
  if (!sub || !sub->mdiArea()) return nullptr;
  if (sub->windowFlags().testFlag(Qt::WindowCloseButtonHint) ||
      !sub->windowFlags().testFlag(Qt::CustomizeWindowHint)) {
    sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowMinMaxButtonsHint);
    // setWindowFlags() hides the widget, so it must be shown again.
    sub->show();
  }
  return sub;
}

}  // namespace ism
