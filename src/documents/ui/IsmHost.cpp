/*
 * Passes the requests of the documents window on to the application object, adding no state or
 * rules of its own. It holds only a reference, so the application object must outlive it.
 */
#include "documents/ui/IsmHost.h"

#include "settings/AppHost.h"
#include "settings/WindowRegistry.h"

namespace ism {

Globals& ApplicationIsmHost::globals() { return app_.globals(); }
Prompter& ApplicationIsmHost::prompter() { return app_.prompter(); }
const Clock& ApplicationIsmHost::clock() const { return app_.clock(); }
bool ApplicationIsmHost::isShip() const { return app_.isShip(); }
bool ApplicationIsmHost::passw(int guard) { return app_.passw(guard); }
void ApplicationIsmHost::prev_close(bool allow) { app_.prev_close(allow); }

QWidget* ApplicationIsmHost::form(const QString& name) const { return app_.form(name); }
// Asks the registry whether the name is known, whether or not the window is open; form() is the
// call that finds an open one.
bool ApplicationIsmHost::window_available(const QString& name) const {
  return app_.registry().window(name) != nullptr;
}
QWidget* ApplicationIsmHost::DoSinglForm(const QString& name, bool close, const QString& mode) {
  return app_.DoSinglForm(name, close, mode);
}
void ApplicationIsmHost::releaseMasFrm(const QStringList& names) { app_.releaseMasFrm(names); }
void ApplicationIsmHost::helpcall() { app_.helpcall(); }

}  // namespace ism
