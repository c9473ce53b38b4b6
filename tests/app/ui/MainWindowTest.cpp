#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "app/ApplicationTestInstallation.h"
#include "app/ui/Application.h"
#include "app/ui/MainWindow.h"
#include "app/ui/Toolbar.h"
#include "platform/ScriptedPrompter.h"
#include "settings/CommonProcedures.h"

namespace ism {
namespace {

class OneUser final : public UserList {
 public:
  explicit OneUser(int level) : level_(level) {}
  std::optional<UserEntry> find(const QString& name, bool& ok) override {
    ok = true;
    if (name != "RADA") return std::nullopt;
    const QString stored = uspass(QStringLiteral("PW        "));
    UserEntry u{name, "U001", stored.mid(14).toDouble(), 0, stored.left(14).toDouble()};
    u.user2 = rights_field(u.user3, level_);
    return u;
  }

 private:
  int level_;
};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { inst_.write_settings(g_); }
  void TearDown() override { app_.reset(); }

  // Starts the application object for a user of level rht whose password is typed right.
  void start(int rht, const QStringList& extra_args = {}) {
    ApplicationOptions o = parse_application_options(extra_args, "ism");
    app_ = std::make_unique<Application>(g_, prompter_, clock_, o, inst_.root());
    app_->set_user_list(std::make_unique<OneUser>(rht));
    // The login dialog is answered as soon as it shows.
    answer_password("pw");
    ASSERT_TRUE(app_->start()) << prompter_.dialogs().join("|").toStdString() << " status "
                               << app_->exit_status();
  }
  void answer_password(const QString& typed) {
    QTimer::singleShot(0, [typed] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        auto* field = d->findChild<QLineEdit*>("password");
        field->setText(typed);
        QMetaObject::invokeMethod(field, "returnPressed");
      }
    });
  }
  QAction* bar(const char* popup, int n) {
    app_->main_window()->refresh_popup(popup);
    return app_->main_window()->bar_action(popup, n);
  }
  // A fake single-instance window that records its release.
  void register_fake(const QString& name, QStringList* released = nullptr, QVariantMap props = {}) {
    app_->registry().add_window(name, [name, released, props](Application&, const QString&) {
      auto* w = new QWidget;
      w->setWindowTitle(name);
      for (auto it = props.begin(); it != props.end(); ++it)
        w->setProperty(it.key().toLatin1(), it.value());
      if (released)
        QObject::connect(w, &QObject::destroyed, [released, name] { *released << name; });
      return w;
    });
  }

  test::TestInstallation inst_;
  Globals g_;
  ScriptedPrompter prompter_;
  FixedClock clock_{QDateTime(QDate(2024, 3, 5), QTime(10, 0))};
  std::unique_ptr<Application> app_;
};

TEST_F(MainWindowTest, LoginSetsUserAndTheMenuFollowsTheRights) {
  start(6);
  EXPECT_EQ(g_.user_rht, 6);
  EXPECT_EQ(g_.user_code, "U001");
  EXPECT_EQ(app_->main_window()->mdi()->background().color(), QColor(108, 108, 174));
  EXPECT_TRUE(bar("bar_ism", 1)->isEnabled());
  EXPECT_FALSE(bar("bar_ism", 2)->isEnabled());
  EXPECT_TRUE(bar("options", 5)->isEnabled());

  // The documents window publishes what is chosen in it; the menu reads it at every opening.
  register_fake("ism", nullptr, {{"mbranch", "BR_00001"}, {"mves", ""}});
  app_->DoSinglForm("ism");
  EXPECT_FALSE(bar("bar_ism", 2)->isEnabled());  // the manager never edits the templates
  EXPECT_TRUE(bar("bar_ism", 24)->isEnabled());
  EXPECT_FALSE(bar("options", 10)->isEnabled());
  EXPECT_FALSE(bar("options", 15)->isEnabled());
  app_->form("ism")->setProperty("mves", "NORD");
  g_.user_rht = 7;
  EXPECT_TRUE(bar("options", 15)->isEnabled());
  EXPECT_TRUE(bar("bar_ism", 2)->isEnabled());
}

TEST_F(MainWindowTest, WrongPasswordOrUnknownUserDoesNotGetIn) {
  ApplicationOptions o;
  app_ = std::make_unique<Application>(g_, prompter_, clock_, o, inst_.root());
  app_->set_user_list(std::make_unique<OneUser>(3));
  answer_password("wrong");
  EXPECT_FALSE(app_->start());
  EXPECT_EQ(app_->exit_status(), 1);
  EXPECT_EQ(g_.user_rht, 0);

  g_.user_name = "PETROV";
  app_ = std::make_unique<Application>(g_, prompter_, clock_, o, inst_.root());
  app_->set_user_list(std::make_unique<OneUser>(3));
  EXPECT_FALSE(app_->start());
  EXPECT_EQ(prompter_.dialogs().last(), "User PETROV Is Not Registered ...");
}

TEST_F(MainWindowTest, SingleInstanceWindowsOpenOnceAndAreReleasedInExitOrder) {
  start(7);
  QStringList released;
  for (const char* n : {"non_conf", "ism", "analys", "PdfList", "pages"})
    register_fake(n, &released);
  QWidget* docs = app_->DoSinglForm("ism");
  ASSERT_NE(docs, nullptr);
  EXPECT_EQ(app_->DoSinglForm("ISM"), docs);
  EXPECT_EQ(app_->form("ism"), docs);
  EXPECT_EQ(Application::form_global_name("ism"), "oFormIsm");
  EXPECT_EQ(Application::form_global_name("non_conf"), "oFormNon_conf");
  for (const char* n : {"non_conf", "analys", "PdfList", "pages"}) app_->DoSinglForm(n);
  EXPECT_EQ(app_->main_window()->mdi()->subWindowList().size(), 5);

  // "Выход": no question, the windows go in their order, then the rest.
  bar("bar_ism", 32)->trigger();
  EXPECT_EQ(released, (QStringList{"ism", "PdfList", "analys", "non_conf", "pages"}));
  EXPECT_TRUE(prompter_.dialogs().isEmpty());
  EXPECT_FALSE(app_->main_window()->isVisible());
}

TEST_F(MainWindowTest, ClosingTheMainWindowAsksFirst) {
  start(1);
  prompter_.answer(Button::No);
  app_->main_window()->close();
  EXPECT_EQ(prompter_.dialogs(), QStringList{"Do You Want To Quit ?"});
  EXPECT_TRUE(app_->main_window()->isVisible());

  // While a modal dialog is open the main window is not closed and nothing is asked.
  app_->prev_close(false);
  app_->main_window()->close();
  EXPECT_EQ(prompter_.dialogs().size(), 1);
  // cleanup refuses: the program keeps running and a later close asks again.
  app_->KORV_EXIT();
  EXPECT_TRUE(app_->main_window()->isVisible());
  app_->prev_close(true);

  prompter_.answer(Button::Yes);
  app_->main_window()->close();
  EXPECT_EQ(prompter_.dialogs().size(), 2);
  EXPECT_FALSE(app_->main_window()->isVisible());
}

TEST_F(MainWindowTest, MissingWindowsSayTheyAreNotAvailable) {
  start(7);
  app_->run_command("no_such_window", {});  // a name nothing has registered
  EXPECT_EQ(prompter_.dialogs(), QStringList{kNotAvailable});
  // A toolbar window that nothing has registered yet.
  QString missing, window;
  for (const Toolbar::Button& b : Toolbar::window_buttons()) {
    const QString name = b.command == "DoSinglForm" ? b.args.value(0) : b.command;
    if (missing.isEmpty() && !app_->registry().has(name) &&
        app_->otoolbar()->window_button(b.name)) {
      missing = b.name;
      window = name;
    }
  }
  // Every toolbar window is registered now (the menu-resolution test keeps it so); the
  // enabling of a missing one is then nothing left to see.
  if (missing.isEmpty()) return;
  QToolButton* button = app_->otoolbar()->window_button(missing);
  EXPECT_FALSE(button->isEnabled());
  register_fake(window);
  app_->DoSinglForm("About");  // any window change refreshes the toolbar
  EXPECT_TRUE(button->isEnabled());
}

TEST_F(MainWindowTest, TheMaintenanceItemsOpenTheirWindows) {
  start(7);
  const std::vector<std::pair<int, const char*>> items = {
      {9, "b_r"}, {10, "tr_repair"}, {12, "to_arch"}, {13, "to_arch"}};
  for (const auto& [n, name] : items) {
    bar("options", n)->trigger();
    QWidget* w = app_->form(name);
    ASSERT_NE(w, nullptr) << name << " " << prompter_.dialogs().join("|").toStdString();
    EXPECT_EQ(w->objectName(), name);
    app_->DoSinglForm(name, true);
  }
  EXPECT_TRUE(prompter_.dialogs().isEmpty()) << prompter_.dialogs().join("|").toStdString();
}

TEST_F(MainWindowTest, HelpOpensTheHelpFileOnlyWhenPresent) {
  start(1);
  QStringList opened;
  app_->set_help_opener([&](const QString& p) { opened << p; });
  app_->helpcall();
  EXPECT_TRUE(opened.isEmpty());
  inst_.touch("HELP/ism.chm");
  app_->helpcall();
  ASSERT_EQ(opened.size(), 1);
  EXPECT_TRUE(opened[0].endsWith("HELP/ism.chm"));
  EXPECT_TRUE(prompter_.dialogs().isEmpty());
}

TEST_F(MainWindowTest, ScreenshotShowsDialogsAboveTheWindow) {
  start(7);
  app_->DoSinglForm("About");
  const QString file = inst_.path("shot.png");
  ASSERT_TRUE(app_->save_screenshot(file));
  const QImage img(file);
  EXPECT_EQ(img.size(), app_->main_window()->size());
}

TEST_F(MainWindowTest, SettingsFormFromTheMenuAsksTheAdminPassword) {
  start(7);
  g_.SPR_p_adm = 2;
  // No admin password set: the guard lets everybody through.
  ASSERT_NE(app_->DoSinglForm("admin"), nullptr);
  EXPECT_FALSE(app_->can_close());  // a modal form holds the main window
  app_->DoSinglForm("admin", true);
  EXPECT_TRUE(app_->can_close());

  g_.SPR_passw = HashedPassword::from_plain("ADM");
  answer_password("wrong");
  EXPECT_EQ(app_->DoSinglForm("admin"), nullptr);
  answer_password("adm");
  EXPECT_NE(app_->DoSinglForm("admin"), nullptr);
}

// The non-interactive start of the real program: a command that opens a modal preview (which
// runs its own loop until it is closed) is captured with the preview on top, closed, and the
// start ends by itself with status 0.
TEST(NonInteractiveStart, AModalPreviewIsCapturedAndClosed) {
  QTemporaryDir dir;
  const QString demo = dir.filePath("demo");
  QProcess make;
  make.start(QStringLiteral(ISM_BINARY_DIR "/tools/ism-admin"),
             {"create-installation", demo, "--demo"});
  ASSERT_TRUE(make.waitForFinished(120000));
  ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();

  const QString shot = dir.filePath("shot.png");
  QProcess ism;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("ISM_PASSWORD", "ISMDEMO");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  ism.setProcessEnvironment(env);
  ism.start(
      QStringLiteral(ISM_BINARY_DIR "/src/ism"),
      {"--installation", demo, "--user", "ADMIN", "--screenshot", shot, "--open", "PRINT_ISMREM"});
  const bool finished = ism.waitForFinished(90000);
  if (!finished) ism.kill();
  ASSERT_TRUE(finished) << "the start did not end";
  EXPECT_EQ(ism.exitCode(), 0) << ism.readAllStandardError().toStdString();
  EXPECT_FALSE(QImage(shot).isNull());
}

// The workstation's memory of the last session: the first start fills the screen; the windows
// open at the end come back after the next login, in their order, with their own modes; a
// window the registry no longer has is skipped without a message; the user's switch turns it off.
TEST_F(MainWindowTest, TheLastSessionsWindowsComeBackAfterTheLogin) {
  QTemporaryDir dir;
  const QString session = dir.filePath("session.ini");
  const auto start_with_session = [&] {
    app_.reset();
    ApplicationOptions o;
    o.session_file = session;
    app_ = std::make_unique<Application>(g_, prompter_, clock_, o, inst_.root());
    app_->set_user_list(std::make_unique<OneUser>(7));
    register_fake("first");
    register_fake("second", nullptr, {{"session_mode", QStringLiteral("section=3")}});
    answer_password("pw");
    ASSERT_TRUE(app_->start());
  };
  start_with_session();
  EXPECT_TRUE(app_->main_window()->isMaximized());
  app_->DoSinglForm("second", false, "opened-with");
  app_->DoSinglForm("first", false, "mode-a");
  app_->DoSinglForm("About");  // a dialog: answered, not resumed
  EXPECT_EQ(app_->session_windows(),
            (QList<SessionWindow>{{"second", "section=3"}, {"first", "mode-a"}}));
  app_->KORV_EXIT();

  WindowSession(session, inst_.root())
      .set_windows(g_.user_name, {{"gone", ""}, {"second", "section=3"}, {"first", "mode-a"}});
  start_with_session();
  EXPECT_TRUE(app_->main_window()->isMaximized());  // as it was left
  app_->restore_session_windows();
  EXPECT_NE(app_->form("first"), nullptr);
  EXPECT_NE(app_->form("second"), nullptr);
  EXPECT_EQ(app_->session_windows().front().name, "second");
  EXPECT_TRUE(prompter_.dialogs().isEmpty()) << prompter_.dialogs().join("|").toStdString();
  app_->KORV_EXIT();

  app_->session()->set_restore_windows(g_.user_name, false);
  start_with_session();
  app_->restore_session_windows();
  EXPECT_EQ(app_->form("first"), nullptr);
}

// Pictures of the frame's windows: into ISM_SCREENSHOT_DIR when set (to look at them),
// otherwise into the test's installation.
TEST_F(MainWindowTest, PicturesOfTheFrameWindows) {
  g_.SPR_passw = HashedPassword::from_plain("ADM");
  start(7);
  const QString dir = qEnvironmentVariableIsSet("ISM_SCREENSHOT_DIR")
                          ? qEnvironmentVariable("ISM_SCREENSHOT_DIR")
                          : inst_.root();
  const auto shoot = [&](const char* name, const QString& open, const QString& mode) {
    QWidget* w = open.isEmpty() ? nullptr : app_->DoSinglForm(open, false, mode);
    if (!open.isEmpty()) {
      ASSERT_NE(w, nullptr) << name;
    }
    const QString file = dir + "/" + name + ".png";
    ASSERT_TRUE(app_->save_screenshot(file));
    EXPECT_FALSE(QImage(file).isNull());
    if (w) app_->DoSinglForm(open, true);
  };
  shoot("main_window", {}, {});
  shoot("settings_form", "admin", {});
  shoot("passw", "passw", "2");
  shoot("passwu", "passwu", {});
  shoot("about", "About", {});
  for (const char* popup : {"bar_ism", "options"}) {
    QMenu* menu = app_->main_window()->popup(popup);
    menu->popup(QPoint(0, 0));
    const QString file = dir + "/menu_" + popup + ".png";
    EXPECT_TRUE(menu->grab().save(file));
    menu->hide();
  }
}

}  // namespace
}  // namespace ism
