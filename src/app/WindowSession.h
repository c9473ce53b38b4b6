// What the program remembers of a workstation's last session, per user of the computer, in
// that user's own configuration (never in the shared installation, which several workstations
// and users share): the main window's place, size and state per installation, and the
// single-instance windows that were open when a login user of that installation last ended the
// program, in the order they were opened, each with the mode that opens it again as it was.
//
// The file is an INI file, by default $XDG_CONFIG_HOME/ism/session.ini:
//
//   [main.<installation>]            place of the main window
//   rect=@Rect(x y w h)              its normal (not maximized) geometry
//   maximized=true|false
//   [windows.<installation>.<USER>]
//   restore=true|false               the user's switch (settings form, GENERAL page)
//   list=name<TAB>mode, ...          the open windows, first opened first
//
// <installation> is the installation root with every character that is not a letter or a digit
// written as "_", so that a path never becomes a group hierarchy.
#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <optional>

namespace ism {

struct SessionWindow {
  QString name;  // the window name of DoSinglForm ("ism", "ref")
  QString mode;  // what it is opened with to come back as it was
  bool operator==(const SessionWindow&) const = default;
};

struct MainPlace {
  QRect rect;  // normal geometry, in the virtual desktop's coordinates
  bool maximized = false;
};

class WindowSession {
 public:
  // file: the INI file; empty means the user's default (see above).
  WindowSession(QString file, const QString& installation_root);

  static QString default_file();

  std::optional<MainPlace> main_place() const;
  void set_main_place(const MainPlace& place);

  // The user's switch: on unless the user turned it off.
  bool restore_windows(const QString& user) const;
  void set_restore_windows(const QString& user, bool on);

  QList<SessionWindow> windows(const QString& user) const;
  void set_windows(const QString& user, const QList<SessionWindow>& windows);

 private:
  QString group(const char* kind, const QString& user = {}) const;
  QString file_;
  QString installation_;
};

// Where a remembered main window goes: its rect when at least a usable part of it (a title bar's
// worth) lies on one of the screens' available areas, cut to that screen's size; otherwise the
// same size (cut to fit) centred on the fallback screen, the one the window opens on.
QRect place_on_screens(const QRect& saved, const QList<QRect>& screens, const QRect& fallback);

}  // namespace ism
