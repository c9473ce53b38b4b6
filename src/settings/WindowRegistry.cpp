/*
 * Keeps windows and commands in two separate maps under lower-cased names, so one name may stand
 * in both.
 */
#include "settings/WindowRegistry.h"

namespace ism {

void WindowRegistry::add_window(const QString& name, WindowFactory make) {
  // Registering a name again, in whatever case, replaces the earlier factory.
  windows_.insert(name.toLower(), std::move(make));
}

void WindowRegistry::add_command(const QString& name, CommandFn run) {
  commands_.insert(name.toLower(), std::move(run));
}

const WindowFactory* WindowRegistry::window(const QString& name) const {
  const auto it = windows_.constFind(name.toLower());
  // Points into the map: the caller doesn't own it and must not keep it beyond the registry.
  return it == windows_.cend() ? nullptr : &it.value();
}

const CommandFn* WindowRegistry::command(const QString& name) const {
  const auto it = commands_.constFind(name.toLower());
  return it == commands_.cend() ? nullptr : &it.value();
}

QStringList WindowRegistry::window_names() const { return windows_.keys(); }
QStringList WindowRegistry::command_names() const { return commands_.keys(); }

}  // namespace ism
