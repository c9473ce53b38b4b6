// The names the application object can open: single-instance windows for DoSinglForm (and for
// `ism --open NAME`), and commands (modal forms and procedures that menu bars and toolbar
// buttons start). Every subsystem adds its windows in register_windows() (WindowCatalog.cpp);
// a name that nothing has registered yet reports that the function is not available.
// Names are compared without regard to case ("ISM" and "ism" are the documents window).
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace ism {

class Application;

// Builds a single-instance window for DoSinglForm. mode is DoSinglForm's mode argument ("ADM",
// "FIND", a reference code). Return nullptr when the window refuses to open (a password was
// refused, the installation does not allow it). A QDialog is shown as a modal top-level
// window; any other widget becomes a sub-window of the main window.
using WindowFactory = std::function<QWidget*(Application& app, const QString& mode)>;

// Runs a command: a modal form, a procedure, a method of an open window.
using CommandFn = std::function<void(Application& app, const QStringList& args)>;

class WindowRegistry {
 public:
  void add_window(const QString& name, WindowFactory make);
  void add_command(const QString& name, CommandFn run);

  const WindowFactory* window(const QString& name) const;
  const CommandFn* command(const QString& name) const;
  bool has(const QString& name) const { return window(name) || command(name); }

  QStringList window_names() const;
  QStringList command_names() const;

 private:
  QMap<QString, WindowFactory> windows_;  // keys lower case
  QMap<QString, CommandFn> commands_;
};

// Registers every window and command the program has. Called once by the application object.
void register_windows(WindowRegistry& registry);

}  // namespace ism
