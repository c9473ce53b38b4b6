#include "widgets/ScreenArea.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>

namespace ism {

namespace {

const QWidget* main_window() {
  for (const QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<const QMainWindow*>(w) && w->isVisible()) return w;
  return nullptr;
}

}  // namespace

QRect screen_area(const QWidget* near) {
  const QWidget* anchor = near ? near->window() : nullptr;
  // A top-level window of its own that is not shown yet sits on the primary screen: the main
  // window's screen is the one meant.
  if (!anchor || (!anchor->isVisible() && !anchor->parentWidget())) anchor = main_window();
  if (!anchor && near) anchor = near->window();
  const QScreen* screen = anchor ? anchor->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

}  // namespace ism
