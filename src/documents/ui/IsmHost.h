// What the documents window needs from the application object: the globals and the seams, the
// installation's mode, the function passwords and the single-instance windows beside it. The
// program passes the application object (ApplicationIsmHost); window tests pass a host of
// their own, so the window can be driven without a login.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "settings/Globals.h"

class QWidget;

namespace ism {

class AppHost;

class IsmHost {
 public:
  virtual ~IsmHost() = default;
  virtual Globals& globals() = 0;
  virtual Prompter& prompter() = 0;
  virtual const Clock& clock() const = 0;
  virtual bool isShip() const = 0;
  // True when the function password of the guard was refused (no password configured: false).
  virtual bool passw(int guard) = 0;
  // The open single-instance window name, or nullptr.
  virtual QWidget* form(const QString& name) const = 0;
  // True when a single-instance window of that name exists in this program.
  virtual bool window_available(const QString& name) const = 0;
  virtual QWidget* DoSinglForm(const QString& name, bool close, const QString& mode) = 0;
  virtual void releaseMasFrm(const QStringList& names) = 0;
  // The window's state that the menu conditions read has changed.
  virtual void state_changed() {}
  // The help of the active window (F1 on the template tree).
  virtual void helpcall() {}
  // Modal dialogs of the window keep the main window from closing under them.
  virtual void prev_close(bool allow) { (void)allow; }
};

class ApplicationIsmHost final : public IsmHost {
 public:
  explicit ApplicationIsmHost(AppHost& app) : app_(app) {}
  Globals& globals() override;
  Prompter& prompter() override;
  const Clock& clock() const override;
  bool isShip() const override;
  bool passw(int guard) override;
  QWidget* form(const QString& name) const override;
  bool window_available(const QString& name) const override;
  QWidget* DoSinglForm(const QString& name, bool close, const QString& mode) override;
  void releaseMasFrm(const QStringList& names) override;
  void helpcall() override;
  void prev_close(bool allow) override;

 private:
  AppHost& app_;
};

}  // namespace ism
