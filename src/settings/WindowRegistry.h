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
#include <type_traits>

class QWidget;

namespace ism {

class AppHost;

// Builds a single-instance window for DoSinglForm. mode is DoSinglForm's mode argument ("ADM",
// "FIND", a reference code). Return nullptr when the window refuses to open (a password was
// refused, the installation does not allow it). A QDialog is shown as a modal top-level
// window; any other widget becomes a sub-window of the main window.
using WindowFactory = std::function<QWidget*(AppHost& app, const QString& mode)>;

// Runs a command: a modal form, a procedure, a method of an open window.
using CommandFn = std::function<void(AppHost& app, const QStringList& args)>;

// The class of the first parameter of a lambda (only in decltype).
template <class R, class C, class H, class... A>
H host_parameter(R (C::*)(H&, A...) const);

class WindowRegistry {
 public:
  void add_window(const QString& name, WindowFactory make);
  void add_command(const QString& name, CommandFn run);

  // A window or command of the frame that takes the frame's class (derived from AppHost).
  template <class F>
  requires(!std::is_convertible_v<F, WindowFactory>) void add_window(const QString& name, F make) {
    using Host = decltype(host_parameter(&F::operator()));
    add_window(name, WindowFactory([make = std::move(make)](AppHost& host, const QString& mode) {
                 return make(static_cast<Host&>(host), mode);
               }));
  }
  template <class F>
  requires(!std::is_convertible_v<F, CommandFn>) void add_command(const QString& name, F run) {
    using Host = decltype(host_parameter(&F::operator()));
    add_command(name, CommandFn([run = std::move(run)](AppHost& host, const QStringList& args) {
                  run(static_cast<Host&>(host), args);
                }));
  }

  const WindowFactory* window(const QString& name) const;
  const CommandFn* command(const QString& name) const;
  bool has(const QString& name) const { return window(name) || command(name); }

  QStringList window_names() const;
  QStringList command_names() const;

 private:
  QMap<QString, WindowFactory> windows_;  // keys lower case
  QMap<QString, CommandFn> commands_;
};

}  // namespace ism
