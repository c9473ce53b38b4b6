#include "app/ui/Application.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDialog>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <memory>

#include "app/AdminForm.h"
#include "app/LoginPassword.h"
#include "app/LoginUserList.h"
#include "app/ui/AdminDialog.h"
#include "app/ui/MainWindow.h"
#include "app/ui/PasswordDialog.h"
#include "app/ui/Screenshot.h"
#include "app/ui/Toolbar.h"
#include "documents/ui/IsmWindow.h"
#include "installation/InstallationOffer.h"
#include "platform/DocumentRenderer.h"
#include "platform/Paths.h"
#include "platform/ProgramExit.h"
#include "search/DemoLibrary.h"
#include "search/LibraryPlaces.h"

namespace ism {

namespace {

// How long a screenshot start waits for pages still being rendered.
constexpr int kRenderWaitMs = 60000;

// The single-instance windows KORV_EXIT releases, in this order.
const QStringList kExitOrder{QStringLiteral("ISM"), QStringLiteral("PDFLIST"),
                             QStringLiteral("ANALYS"), QStringLiteral("NON_CONF")};

void report_error(const QString& text) { std::fprintf(stderr, "ism: %s\n", qUtf8Printable(text)); }

}  // namespace

Application::Application(Globals& g, Prompter& prompter, const Clock& clock,
                         ApplicationOptions options, QString installation_root)
    : g_(g),
      prompter_(prompter),
      clock_(clock),
      options_(std::move(options)),
      root_(std::move(installation_root)) {
  g_.is_ship = options_.is_ship;
  // The program ends through KORV_EXIT only: closing the settings form before the main window
  // shows, or the last dialog, must not end the event loop.
  QApplication::setQuitOnLastWindowClosed(false);
  register_windows(registry_);
  if (!options_.session_file.isEmpty())
    session_ = std::make_unique<WindowSession>(options_.session_file, root_);
}

Application::~Application() {
  for (const QPointer<QWidget>& w : std::as_const(forms_))
    if (w) w->disconnect(this);
  delete main_window_;
}

QString Application::form_global_name(const QString& name) {
  if (name.isEmpty()) return QStringLiteral("oForm");
  return QStringLiteral("oForm") + name.left(1).toUpper() + name.mid(1);
}

Toolbar* Application::otoolbar() const { return main_window_ ? main_window_->toolbar() : nullptr; }

QWidget* Application::dialog_parent() const {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return main_window_;
}

// --- do ---------------------------------------------------------------------------------------

bool Application::restore_settings() {
  const bool offer = installation_offer_due(g_, root_);
  if (offer && (!non_interactive() || options_.yes)) {
    // Whoever makes the installation logs in as its administrator unless a user was named.
    QString administrator;
    if (offer_new_installation(root_, prompter_, clock_, &administrator, fill_demo_library) ==
            OfferOutcome::Created &&
        !options_.user_given)
      g_.user_name = administrator;
  }
  AdminForm form(g_, prompter_, clock_, root_);
  if (!form.stor()) return true;
  if (non_interactive()) {
    if (offer && !options_.yes)
      report_error(QStringLiteral("no installation in %1 (--yes makes the demo installation there)")
                       .arg(root_));
    else
      report_error(QStringLiteral("the settings of %1 are not usable").arg(form.fil_mem()));
    exit_status_ = 1;
    return false;
  }
  // The settings need correction: the form, without a password, until SAVE or CANCEL find
  // usable directories.
  AdminDialog dialog(*this, QStringLiteral("STOR"), main_window_);
  prev_close(false);
  dialog.exec();
  prev_close(true);
  if (dialog.quit_status()) throw ProgramExit{*dialog.quit_status()};
  return true;
}

void Application::build_main_window() {
  main_window_ = new MainWindow(
      g_.is_ship, g_.SPR_pict, [this] { return menu_state(); },
      [this](const MenuAction& a) { run_command(a.command, a.args); });
  main_window_->setWindowTitle(g_.prg_name);
  connect(main_window_->toolbar(), &Toolbar::command_requested, this,
          [this](const QString& c, const QStringList& a) { run_command(c, a); });
  // "Страницы": the pages viewer of the documents window, as its own "VIEW Window" toggle.
  connect(main_window_->toolbar()->check1(), &QCheckBox::toggled, this, [this](bool on) {
    // Without the documents window there is nothing to switch: it closes its viewer itself.
    if (auto* docs = qobject_cast<IsmWindow*>(form(QStringLiteral("ism"))))
      docs->set_pages_viewer(on);
    refresh_controls();
  });
  refresh_controls();
  place_main_window();
}

void Application::place_main_window() {
  // Without a session memory (pictures, tests) the window has its designed size.
  if (!session_) {
    main_window_->resize(1024, 700);
    main_window_->show();
    return;
  }
  // The first start on a workstation fills the screen; later ones come back as they were, on
  // a screen that still shows them, else on the screen the window opens on.
  const std::optional<MainPlace> place = session_->main_place();
  if (!place) {
    main_window_->showMaximized();
    return;
  }
  QList<QRect> screens;
  for (QScreen* s : QGuiApplication::screens()) screens << s->availableGeometry();
  QScreen* here =
      main_window_->screen() ? main_window_->screen() : QGuiApplication::primaryScreen();
  const QRect fallback = here ? here->availableGeometry() : QRect(0, 0, 1024, 700);
  main_window_->setGeometry(place_on_screens(place->rect, screens, fallback));
  if (place->maximized)
    main_window_->showMaximized();
  else
    main_window_->show();
}

void Application::save_session() {
  if (!session_ || !main_window_) return;
  session_->set_main_place({main_window_->normalGeometry(), main_window_->isMaximized()});
  if (!g_.user_name.trimmed().isEmpty()) session_->set_windows(g_.user_name, session_windows());
}

QList<SessionWindow> Application::session_windows() const {
  QList<SessionWindow> out;
  for (const QString& key : open_order_) {
    QWidget* w = form(key);
    // Modal forms (the settings form, password dialogs) are answered, not resumed.
    if (!w || qobject_cast<QDialog*>(w)) continue;
    const QVariant own = w->property("session_mode");
    out.append({key, own.isValid() ? own.toString() : open_modes_.value(key)});
  }
  return out;
}

bool Application::window_allowed(const QString& name) const {
  if (!registry_.window(name)) return false;
  const MenuState state = menu_state();
  bool has_bar = false;
  for (const MenuPad& pad : main_menu(g_.is_ship)) {
    for (const MenuBar& bar : pad.bars) {
      if (bar.action.command != QLatin1String("DoSinglForm") || bar.action.args.isEmpty() ||
          bar.action.args.front().compare(name, Qt::CaseInsensitive) != 0)
        continue;
      has_bar = true;
      if (menu_enabled(bar.when, state)) return true;
    }
  }
  return !has_bar;
}

void Application::restore_session_windows() {
  if (!session_ || !session_->restore_windows(g_.user_name)) return;
  for (const SessionWindow& w : session_->windows(g_.user_name)) {
    if (!window_allowed(w.name)) continue;
    // A window that cannot come back (its vessel deleted, its year archived) stays closed, and
    // what it would have said is not shown.
    DoSinglForm(w.name, false, w.mode);
  }
}

bool Application::identify_user() {
  if (!users_) users_ = std::make_unique<TableUserList>(g_.SPR_klas);
  const LoginOutcome out = login_user(
      *users_, g_.user_name, blank_user_password(g_.SPR_uskey.toUtf8()),
      [this](const QString& stored, const QString& name) { return passwu(stored, name); });
  if (!out.granted()) {
    if (!out.message.isEmpty()) prompter_.message(out.message, Icon::Stop);
    if (non_interactive())
      report_error(out.message.isEmpty() ? QStringLiteral("the password is not correct")
                                         : out.message);
    exit_status_ = 1;
    return false;
  }
  g_.user_code = out.user_code;
  g_.user_rht = out.user_rht;
  g_.korv_editlibr = korv_editlibr_for(g_);
  return true;
}

bool Application::start() {
  prompter_.set_title(g_.prg_name);
  if (!restore_settings()) return false;
  prompter_.set_title(g_.prg_name);
  build_main_window();
  if (!identify_user()) return false;
  main_window_->set_close_handler([this] { OnShutdown(); });
  refresh_controls();
  return true;
}

bool Application::open_requested_windows() {
  bool ok = true;
  for (const OpenRequest& r : options_.open) {
    if (ended_) break;  // the picture was taken while a modal dialog of an earlier one was up
    if (registry_.window(r.name)) {
      if (!DoSinglForm(r.name, false, r.argument)) {
        report_error(QStringLiteral("the window %1 did not open").arg(r.name));
        ok = false;
      }
    } else if (registry_.command(r.name)) {
      run_command(r.name, r.argument.isEmpty() ? QStringList{} : QStringList{r.argument});
    } else {
      report_error(QStringLiteral("no window named %1").arg(r.name));
      ok = false;
    }
  }
  return ok;
}

int Application::do_run() {
  if (!start()) return exit_status_;
  if (!non_interactive()) {
    // Windows named on the command line take the place of the last session's.
    if (!options_.open.isEmpty())
      open_requested_windows();
    else
      restore_session_windows();
  }
  if (non_interactive()) {
    // Open the windows once the event loop runs, wait until they are drawn, take the picture.
    // A window may open a modal dialog that runs its own loop (a report preview) and returns
    // only when it is closed: the watch below runs inside that loop too, takes the picture with
    // the dialog on top and closes it. A window that never comes up ends the start with an error.
    QTimer::singleShot(0, this, [this] { take_screenshot_when_drawn(); });
  }
  if (ended_) return exit_status_;
  in_loop_ = true;
  const int status = QApplication::exec();
  in_loop_ = false;
  return ended_ ? exit_status_ : status;
}

void Application::take_screenshot_when_drawn() {
  constexpr int kDrawnAfterMs = 400;
  constexpr int kPollMs = 100;
  const int limit_ms = qEnvironmentVariableIntValue("ISM_SCREENSHOT_TIMEOUT_MS") > 0
                           ? qEnvironmentVariableIntValue("ISM_SCREENSHOT_TIMEOUT_MS")
                           : 60000;
  struct Watch {
    bool returned = false;  // open_requested_windows came back
    bool opened = true;
    bool done = false;
    QElapsedTimer since_start, since_ready;
  };
  auto watch = std::make_shared<Watch>();
  watch->since_start.start();
  auto* poll = new QTimer(this);
  poll->setInterval(kPollMs);
  connect(poll, &QTimer::timeout, this, [this, watch, poll, limit_ms] {
    if (watch->done) return;
    const bool modal_up = QApplication::activeModalWidget() != nullptr;
    if (watch->returned || modal_up) {
      if (!watch->since_ready.isValid()) watch->since_ready.start();
      if (watch->since_ready.elapsed() < kDrawnAfterMs) return;
      // Pages still being rendered are waited for, up to a limit, so the picture shows them.
      if (DocumentRenderer::pending_anywhere() > 0 && watch->since_ready.elapsed() < kRenderWaitMs)
        return;
      watch->done = true;
      poll->stop();
      poll->deleteLater();
      const bool saved = save_screenshot(options_.screenshot);
      if (!saved) report_error(QStringLiteral("can't write %1").arg(options_.screenshot));
      const int status = watch->opened && saved ? 0 : 1;
      // Close the modal dialogs from the top, so that each one's loop ends.
      for (int guard = 0; guard < 32; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) break;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
          dialog->reject();
        else
          modal->close();
      }
      // The closed dialogs' loops end only when this slot has returned; a dialog that a window
      // owns must not be deleted with that window while its exec() is still on the stack.
      QTimer::singleShot(0, this, [this, status] {
        releaseMasFrm(QStringList(forms_.keys()));
        end_program(status);
      });
      return;
    }
    if (watch->since_start.elapsed() > limit_ms) {
      watch->done = true;
      poll->stop();
      report_error(
          QStringLiteral("the requested windows did not come up within %1 s").arg(limit_ms / 1000));
      releaseMasFrm(QStringList(forms_.keys()));
      end_program(1);
    }
  });
  poll->start();
  watch->opened = open_requested_windows();
  watch->returned = true;
}

// --- single-instance windows -----------------------------------------------------------------

QWidget* Application::form(const QString& name) const {
  const auto it = forms_.constFind(name.toLower());
  return it == forms_.cend() ? nullptr : it.value().data();
}

QWidget* Application::DoSinglForm(const QString& name, bool close, const QString& mode) {
  const QString key = name.toLower();
  if (close) {
    releaseMasFrm({name});
    return nullptr;
  }
  if (QWidget* open = form(key)) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(open->parentWidget()))
      main_window_->mdi()->setActiveSubWindow(sub);
    open->raise();
    open->activateWindow();
    return open;
  }
  const WindowFactory* make = registry_.window(key);
  if (!make) {
    prompter_.message(QString::fromUtf8(kNotAvailable), Icon::Information);
    return nullptr;
  }
  QWidget* w = (*make)(*this, mode);
  if (!w) return nullptr;
  w->setAttribute(Qt::WA_DeleteOnClose);
  forms_.insert(key, w);
  open_order_.removeAll(key);
  open_order_.append(key);
  open_modes_.insert(key, mode);
  connect(w, &QObject::destroyed, this, [this, key] {
    forms_.remove(key);
    open_order_.removeAll(key);
    if (key == QLatin1String("ism") && otoolbar()) otoolbar()->reset_documents_controls();
    refresh_controls();
    emit forms_changed();
  });
  if (auto* dialog = qobject_cast<QDialog*>(w)) {
    // A modal form: the main window cannot be closed while it is open.
    prev_close(false);
    connect(dialog, &QObject::destroyed, this, [this] { prev_close(true); });
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    if (main_window_) {
      const QRect r = main_window_->geometry();
      dialog->move(r.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
    }
  } else {
    QMdiSubWindow* sub = main_window_->mdi()->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(w->windowTitle());
    sub->show();
  }
  refresh_controls();
  emit forms_changed();
  return w;
}

void Application::releaseMasFrm(const QStringList& names) {
  for (const QString& name : names) {
    QPointer<QWidget> w = form(name);
    if (!w) continue;
    forms_.remove(name.toLower());
    QWidget* holder = w;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) holder = sub;
    delete holder;
  }
}

void Application::prev_close(bool allow) {
  if (allow) {
    if (modal_depth_ > 0) --modal_depth_;
  } else {
    ++modal_depth_;
  }
}

bool Application::cleanup() {
  if (!can_close()) return false;
  for (const QString& key : forms_.keys()) {
    QPointer<QWidget> w = forms_.value(key);
    if (!w) continue;
    QWidget* holder = w;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) holder = sub;
    // A window may refuse to close (unsaved work it asks about).
    if (!holder->close()) return false;
    forms_.remove(key);
    delete holder;
  }
  return true;
}

// --- shutdown ------------------------------------------------------------------------------

void Application::OnShutdown() {
  if (!can_close()) return;
  if (prompter_.question(QStringLiteral("Do You Want To Quit ?"), Buttons::YesNo, Button::Yes,
                         Icon::Question) != Button::Yes)
    return;
  if (main_window_) main_window_->clear_close_handler();
  KORV_EXIT();
}

void Application::KORV_EXIT() {
  save_session();
  releaseMasFrm(kExitOrder);
  delete oToolVarn_.data();
  if (main_window_) main_window_->clear_close_handler();
  if (!cleanup()) {
    // The program goes on: a later close request must ask again.
    if (main_window_) main_window_->set_close_handler([this] { OnShutdown(); });
    return;
  }
  end_program(exit_status_);
}

void Application::end_program(int status) {
  exit_status_ = status;
  ended_ = true;
  if (main_window_) main_window_->close_now();
  // Only a running loop is told to end: an exit asked for outside it would end the next
  // modal dialog's loop at once.
  if (in_loop_) QCoreApplication::exit(status);
}

void Application::helpcall() {
  const QString path =
      join_path(join_path(g_.SPR_soft, QStringLiteral("HELP")), QStringLiteral("ism.chm"));
  const std::optional<QString> found = find_path(path);
  if (!found || !file_exists(*found)) return;
  if (help_opener_) {
    help_opener_(*found);
    return;
  }
  QDesktopServices::openUrl(QUrl::fromLocalFile(*found));
}

// --- passwords ------------------------------------------------------------------------------

bool Application::passw(int guard) {
  const HashedPassword* password = passw_password(g_, guard);
  if (!password) return false;
  if (non_interactive()) return !password->verify(non_interactive_password());
  PasswordDialog dialog(
      passw_caption(guard), QString::fromUtf8(kPasswWrongCaption),
      [password](const QString& typed) { return password->verify(typed); }, dialog_parent());
  prev_close(false);
  dialog.exec();
  prev_close(true);
  return dialog.refused();
}

bool Application::passwu(const QString& stored, const QString& name) {
  const QByteArray key = g_.SPR_uskey.toUtf8();
  if (non_interactive()) return !passwu_matches(stored, non_interactive_password(), key);
  PasswordDialog dialog(
      passwu_caption(name), QString::fromUtf8(kPasswuWrongCaption),
      [stored, key](const QString& typed) { return passwu_matches(stored, typed, key); },
      dialog_parent());
  dialog.setObjectName(QStringLiteral("passwu"));
  prev_close(false);
  dialog.exec();
  prev_close(true);
  return dialog.refused();
}

// --- commands and menu state ------------------------------------------------------------------

bool Application::available(const QString& command, const QStringList& args) const {
  if (command == QLatin1String("DoSinglForm"))
    return !args.isEmpty() && registry_.window(args.front()) != nullptr;
  return registry_.has(command);
}

void Application::run_command(const QString& command, const QStringList& args) {
  try {
    if (command == QLatin1String("DoSinglForm")) {
      DoSinglForm(args.value(0), false, args.value(1));
    } else if (const CommandFn* fn = registry_.command(command)) {
      (*fn)(*this, args);
    } else if (registry_.window(command)) {
      DoSinglForm(command, false, args.value(0));
    } else {
      prompter_.message(QString::fromUtf8(kNotAvailable), Icon::Information);
    }
  } catch (const ProgramExit& e) {
    releaseMasFrm(kExitOrder);
    end_program(e.status);
  }
}

MenuState Application::menu_state() const {
  MenuState st;
  st.user_rht = g_.user_rht;
  st.editlibr = g_.korv_editlibr.trimmed() == QLatin1String("YES");
  if (QWidget* docs = form(QStringLiteral("ism"))) {
    st.documents_open = true;
    st.branch_chosen = !docs->property("mbranch").toString().trimmed().isEmpty();
    st.vessel_chosen = !docs->property("mves").toString().trimmed().isEmpty();
    st.pages_ready = form(QStringLiteral("pages")) != nullptr &&
                     docs->property("template_node_selected").toBool();
  }
  return st;
}

void Application::refresh_controls() {
  if (!main_window_) return;
  Toolbar* bar = main_window_->toolbar();
  bar->update_buttons([this](const QString& c, const QStringList& a) { return available(c, a); });
  // "Страницы" shows whether the pages viewer is open, however it was opened or closed.
  QCheckBox* pages = bar->check1();
  const QSignalBlocker block(pages);
  pages->setEnabled(form(QStringLiteral("ism")) != nullptr);
  pages->setChecked(form(QStringLiteral("pages")) != nullptr);
}

bool Application::save_screenshot(const QString& file) const {
  return main_window_ && save_window_picture(main_window_, file);
}

}  // namespace ism
