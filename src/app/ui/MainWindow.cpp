#include "app/ui/MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>

#include "app/ui/MenuPictures.h"
#include "app/ui/Toolbar.h"

namespace ism {

namespace {
QString action_key(const QString& popup, int bar) {
  return popup + QLatin1Char('/') + QString::number(bar);
}
}  // namespace

MainWindow::MainWindow(bool is_ship, const QString& pict_dir, StateFn state, DispatchFn dispatch,
                       QWidget* parent)
    : QMainWindow(parent),
      pads_(main_menu(is_ship)),
      state_(std::move(state)),
      dispatch_(std::move(dispatch)) {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowIcon(program_icon());
  mdi_ = new QMdiArea(this);
  mdi_->setObjectName(QStringLiteral("mdi"));
  mdi_->setBackground(QColor(108, 108, 174));
  setCentralWidget(mdi_);

  toolbar_ = new Toolbar(pict_dir, this);
  addToolBar(Qt::TopToolBarArea, toolbar_);
  build_menu(pict_dir);
}

void MainWindow::build_menu(const QString& pict_dir) {
  menuBar()->clear();
  QFont popup_font(QStringLiteral("arial"));
  popup_font.setPointSize(8);
  for (const MenuPad& pad : pads_) {
    QMenu* menu = menuBar()->addMenu(pad.prompt);
    menu->setObjectName(pad.popup);
    menu->setFont(popup_font);
    popups_.insert(pad.popup, menu);
    for (const MenuBar& bar : pad.bars) {
      if (bar.is_separator()) {
        menu->addSeparator();
        continue;
      }
      QAction* a =
          menu->addAction(menu_picture(bar.picture, pict_dir), access_key_prompt(bar.prompt));
      a->setObjectName(pad.popup + QLatin1Char('_') + QString::number(bar.bar));
      if (!bar.key.isEmpty()) {
        a->setShortcut(QKeySequence(bar.key));
        a->setShortcutContext(Qt::ApplicationShortcut);
      }
      const MenuAction action = bar.action;
      connect(a, &QAction::triggered, this, [this, action] {
        if (dispatch_) dispatch_(action);
      });
      actions_.insert(action_key(pad.popup, bar.bar), a);
    }
    const QString name = pad.popup;
    connect(menu, &QMenu::aboutToShow, this, [this, name] { refresh_popup(name); });
  }
}

void MainWindow::refresh_popup(const QString& name) {
  const MenuState st = state_ ? state_() : MenuState{};
  for (const MenuPad& pad : pads_) {
    if (pad.popup != name) continue;
    for (const MenuBar& bar : pad.bars) {
      if (QAction* a = bar_action(pad.popup, bar.bar)) a->setEnabled(menu_enabled(bar.when, st));
    }
  }
}

void MainWindow::refresh_all() {
  for (const MenuPad& pad : pads_) refresh_popup(pad.popup);
}

QAction* MainWindow::bar_action(const QString& popup, int bar) const {
  return actions_.value(action_key(popup, bar), nullptr);
}

QMenu* MainWindow::popup(const QString& name) const { return popups_.value(name, nullptr); }

void MainWindow::close_now() {
  closing_now_ = true;
  close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (closing_now_ || !on_close_) {
    event->accept();
    return;
  }
  // The handler decides; when it ends the program it calls close_now(), which cannot close
  // the window again from inside this event, so the event is accepted here.
  const CloseFn handler = on_close_;
  handler();
  if (closing_now_)
    event->accept();
  else
    event->ignore();
}

}  // namespace ism
