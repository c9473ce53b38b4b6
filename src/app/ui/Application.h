// The application object `oKorvald` (class `ism` of the program): it restores the settings,
// builds the main window with its menu and toolbar, identifies the user, and then keeps the
// single-instance windows (DoSinglForm), the modal-dialog guard (prev_close) and the shutdown
// (OnShutdown, KORV_EXIT, cleanup) until the program ends.
//
// Other windows reach it by reference. What the menu conditions need from the documents window
// it reads from that window's properties: `mbranch` and `mves` (texts; empty when nothing is
// chosen) and `template_node_selected` (bool).
#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/ApplicationOptions.h"
#include "app/Menu.h"
#include "app/WindowSession.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "settings/AppHost.h"
#include "settings/Globals.h"
#include "settings/Login.h"
#include "settings/WindowRegistry.h"

namespace ism {

class MainWindow;
class Toolbar;

// The text every bar and button shows whose window or command does not exist yet.
inline constexpr const char* kNotAvailable = "This Function Is Not Available Yet ...";

class Application final : public AppHost {
  Q_OBJECT
 public:
  // installation_root: where the settings file lies when no start directory is configured.
  Application(Globals& g, Prompter& prompter, const Clock& clock, ApplicationOptions options,
              QString installation_root);
  ~Application() override;

  // --- the application object's `do` ------------------------------------------------------
  // Settings ("STOR"), main window with menu and toolbar, login, close handler, then the
  // event loop. Returns the program's exit status. ProgramExit thrown before the event loop
  // runs (the user chose to quit) reaches the caller.
  int do_run();
  // The part of do_run before the event loop; false when the program must end (exit_status()
  // tells how). Tests call it and then drive the windows.
  bool start();
  int exit_status() const { return exit_status_; }

  bool isShip() const override { return g_.is_ship; }

  // Opens window name once, brings it forward when open, or releases it (close = true).
  // mode goes to the window. Returns the window, nullptr when closed or refused.
  QWidget* DoSinglForm(const QString& name, bool close = false, const QString& mode = {}) override;
  // The open single-instance window name (the global "oForm" + name), or nullptr.
  QWidget* form(const QString& name) const override;
  // "oForm" + name with its first letter in upper case ("ism" -> "oFormIsm").
  static QString form_global_name(const QString& name);
  // Releases those of names that are open, in list order.
  void releaseMasFrm(const QStringList& names) override;

  // Modal dialogs call prev_close(false) when they open and prev_close(true) when they close;
  // while any is open the main window cannot be closed.
  void prev_close(bool allow) override;
  bool can_close() const override { return modal_depth_ == 0; }

  // True when the program may end: no modal dialog is open and every single-instance window
  // closed when asked.
  bool cleanup();

  // The close-request handler of the main window: "Do You Want To Quit ?".
  void OnShutdown();
  // The exit procedure: releases the windows in their order, the word-processor tool, the
  // close handler, and ends the program when cleanup allows.
  void KORV_EXIT();
  // Opens "ism.chm" of the HELP directory when it exists; nothing otherwise.
  void helpcall() override;

  // Function passwords (true = refused). In a non-interactive start the password comes from
  // ISM_PASSWORD instead of the dialog.
  bool passw(int guard) override;
  bool passwu(const QString& stored, const QString& name);

  // Runs a menu or toolbar command: "DoSinglForm" (name, mode), a registered command, or a
  // registered window. Anything else reports kNotAvailable. ProgramExit ends the program.
  void run_command(const QString& command, const QStringList& args = {});
  // True when command (with args for "DoSinglForm") is registered.
  bool available(const QString& command, const QStringList& args = {}) const;

  MenuState menu_state() const;

  Globals& globals() override { return g_; }
  Prompter& prompter() override { return prompter_; }
  const Clock& clock() const override { return clock_; }
  const ApplicationOptions& options() const { return options_; }
  const QMap<QString, QString>& start_options() const override { return options_.extra; }
  const QString& installation_root() const { return root_; }
  WindowRegistry& registry() override { return registry_; }
  MainWindow* main_window() const { return main_window_; }
  Toolbar* otoolbar() const;
  QWidget* dialog_parent() const override;

  // The user list of the login; by default USERLIST of the references directory (SPR_klas).
  void set_user_list(std::unique_ptr<UserList> users) { users_ = std::move(users); }
  // The word-processor tool object (oToolVarn), released by KORV_EXIT.
  void set_tool_varn(QObject* tool) { oToolVarn_ = tool; }
  QObject* tool_varn() const { return oToolVarn_; }
  // Replaces opening the help file (tests).
  void set_help_opener(std::function<void(const QString&)> open) { help_opener_ = std::move(open); }
  // Ends the program after the current event with status.
  void end_program(int status);
  bool non_interactive() const { return options_.non_interactive(); }

  // Saves a picture of the main window with its sub-windows and the dialogs above it.
  bool save_screenshot(const QString& file) const;

  // The workstation's memory of the last session (ApplicationOptions::session_file); nullptr
  // when the start keeps none (tests, pictures).
  WindowSession* session() const { return session_.get(); }
  // The single-instance windows open now that can come back in the next session, first opened
  // first, each with the mode that opens it as it is.
  QList<SessionWindow> session_windows() const;
  // After the login: the windows of the user's last session, within the user's rights, in
  // their order; a window that cannot open again is skipped without a message.
  void restore_session_windows();

 signals:
  // A single-instance window opened or closed.
  void forms_changed();

 private:
  bool restore_settings();
  void build_main_window();
  void place_main_window();
  void save_session();
  // Whether the menu would let this user open the window now (windows without a menu item are
  // opened from other windows and may come back).
  bool window_allowed(const QString& name) const;
  bool identify_user();
  bool open_requested_windows();
  void refresh_controls();

  Globals& g_;
  Prompter& prompter_;
  const Clock& clock_;
  ApplicationOptions options_;
  QString root_;
  WindowRegistry registry_;
  std::unique_ptr<UserList> users_;
  MainWindow* main_window_ = nullptr;
  QMap<QString, QPointer<QWidget>> forms_;  // keys lower case
  QStringList open_order_;                  // the keys of forms_ in the order they opened
  QMap<QString, QString> open_modes_;       // the mode each was opened with
  std::unique_ptr<WindowSession> session_;
  QPointer<QObject> oToolVarn_;
  std::function<void(const QString&)> help_opener_;
  int modal_depth_ = 0;
  // The non-interactive start: opens the requested windows and saves the picture once they are
  // drawn, modal dialogs included.
  void take_screenshot_when_drawn();

  int exit_status_ = 0;
  bool ended_ = false;
  bool in_loop_ = false;
};

// Registers every window and command the program has (WindowCatalog.cpp). Called once by the
// application object.
void register_windows(WindowRegistry& registry);

}  // namespace ism
