// The program's main window: the three menu pads built from the menu table, the toolbar and the
// area that holds the single-instance windows (background RGB 108, 108, 174). The window holds
// no rule: it asks its state function each time a popup opens and hands every chosen bar to its
// dispatcher. A request to close it goes to the close handler (OnShutdown).
#pragma once

#include <QHash>
#include <QMainWindow>
#include <functional>

#include "app/Menu.h"

class QAction;
class QMdiArea;
class QMenu;

namespace ism {

class Toolbar;

class MainWindow final : public QMainWindow {
  Q_OBJECT
 public:
  using StateFn = std::function<MenuState()>;
  using DispatchFn = std::function<void(const MenuAction&)>;
  using CloseFn = std::function<void()>;

  MainWindow(bool is_ship, const QString& pict_dir, StateFn state, DispatchFn dispatch,
             QWidget* parent = nullptr);

  QMdiArea* mdi() const { return mdi_; }
  Toolbar* toolbar() const { return toolbar_; }

  // The close handler; none installed: the window closes when asked.
  void set_close_handler(CloseFn handler) { on_close_ = std::move(handler); }
  void clear_close_handler() { on_close_ = nullptr; }
  // Closes the window without asking the handler (the end of KORV_EXIT).
  void close_now();

  // The action of a bar ("bar_ism", 1), nullptr when the menu has no such bar.
  QAction* bar_action(const QString& popup, int bar) const;
  QMenu* popup(const QString& name) const;
  // Evaluates the conditions of one popup now (also done whenever it opens).
  void refresh_popup(const QString& name);
  void refresh_all();

  const QList<MenuPad>& pads() const { return pads_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void build_menu(const QString& pict_dir);

  QList<MenuPad> pads_;
  StateFn state_;
  DispatchFn dispatch_;
  CloseFn on_close_;
  bool closing_now_ = false;
  QMdiArea* mdi_;
  Toolbar* toolbar_;
  QHash<QString, QMenu*> popups_;
  QHash<QString, QAction*> actions_;  // "popup/bar"
};

}  // namespace ism
