// What a subsystem needs of the application frame that hosts it: the globals (with the
// logged-in user) and the seams, the installation's mode, the function passwords, the
// single-instance windows by name and the registry that names them, the modal-dialog guard of
// the main window and the start options. The application object (app/ui/Application)
// implements it; subsystems include this header instead of the frame's, so that every include
// points downwards.
#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "settings/Globals.h"

class QWidget;

namespace ism {

class WindowRegistry;

class AppHost : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~AppHost() override = default;

  virtual Globals& globals() = 0;
  virtual Prompter& prompter() = 0;
  virtual const Clock& clock() const = 0;
  virtual bool isShip() const = 0;

  // Function passwords (true = refused).
  virtual bool passw(int guard) = 0;

  // Opens window name once, brings it forward when open, or releases it (close = true).
  virtual QWidget* DoSinglForm(const QString& name, bool close = false,
                               const QString& mode = {}) = 0;
  // The open single-instance window name, or nullptr.
  virtual QWidget* form(const QString& name) const = 0;
  // Releases those of names that are open, in list order.
  virtual void releaseMasFrm(const QStringList& names) = 0;
  // The windows and commands the program has.
  virtual WindowRegistry& registry() = 0;

  // Modal dialogs call prev_close(false) when they open and prev_close(true) when they close.
  virtual void prev_close(bool allow) = 0;
  virtual bool can_close() const = 0;
  // The parent of modal dialogs (the main window, or nullptr).
  virtual QWidget* dialog_parent() const = 0;

  // Opens the help of the installation.
  virtual void helpcall() = 0;

  // The extra start options ("--base 2" -> {"base", "2"}).
  virtual const QMap<QString, QString>& start_options() const = 0;
};

}  // namespace ism
