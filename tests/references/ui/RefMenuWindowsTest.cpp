// The reference windows as the running program opens them: the two items of the main menu and
// the toolbar's list of reference books, each clicked through to its window and closed again.
// ISM_REF_SHOTS=DIR keeps a picture of each.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

#include "app/ui/Application.h"
#include "app/ui/MainWindow.h"
#include "app/ui/Toolbar.h"
#include "installation/Installation.h"
#include "platform/ScriptedPrompter.h"
#include "references/ui/RefList.h"
#include "references/ui/ViewKls.h"
#include "settings/CommonProcedures.h"

namespace ism {
namespace {

class Admin final : public UserList {
 public:
  std::optional<UserEntry> find(const QString& name, bool& ok) override {
    ok = true;
    if (name != "RADA") return std::nullopt;
    const QString stored = uspass(QStringLiteral("PW        "));
    UserEntry u{name, "U001", stored.mid(14).toDouble(), 0, stored.left(14).toDouble()};
    u.user2 = rights_field(u.user3, 7);
    return u;
  }
};

// What a window looked like while it was up.
struct Seen {
  QString title;
  bool ok_enabled = false;
  bool edit_page = false;
  bool main_window_held = false;  // the main window could not be closed under it
};

class RefMenuWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString root = dir_.filePath("ism");
    InstallationOptions o;
    o.root = root;
    o.admin_password = "PW";
    ASSERT_TRUE(Installation(prompter_, clock_).create(o).ok());
    app_ = std::make_unique<Application>(g_, prompter_, clock_,
                                         parse_application_options({}, "ism"), root);
    app_->set_user_list(std::make_unique<Admin>());
    when_modal([](QWidget* d) {
      auto* field = d->findChild<QLineEdit*>("password");
      field->setText("pw");
      QMetaObject::invokeMethod(field, "returnPressed");
    });
    ASSERT_TRUE(app_->start()) << prompter_.dialogs().join("|").toStdString();
  }
  void TearDown() override { app_.reset(); }

  void when_modal(std::function<void(QWidget*)> act) {
    QTimer::singleShot(0, [act] {
      if (QWidget* w = QApplication::activeModalWidget()) act(w);
    });
  }
  // Looks at the reference window that comes up next, keeps its picture, and leaves it by
  // Cancel. (Shared: a window that never comes up leaves the look pending.)
  std::shared_ptr<Seen> look_and_cancel(const std::string& shot) {
    auto seen = std::make_shared<Seen>();
    when_modal([this, seen, shot](QWidget* w) {
      auto* v = qobject_cast<ViewKls*>(w);
      if (!v) return;
      seen->title = v->windowTitle();
      seen->ok_enabled = v->ok_button()->isEnabled();
      seen->edit_page = v->page_frame()->isTabEnabled(1);
      seen->main_window_held = !app_->can_close();
      const QString dir = qEnvironmentVariable("ISM_REF_SHOTS");
      if (!dir.isEmpty()) app_->save_screenshot(dir + '/' + QString::fromStdString(shot) + ".png");
      v->cancel_button()->click();
    });
    return seen;
  }
  QAction* bar(const char* popup, int n) {
    app_->main_window()->refresh_popup(popup);
    return app_->main_window()->bar_action(popup, n);
  }

  QTemporaryDir dir_;
  Globals g_;
  ScriptedPrompter prompter_;
  FixedClock clock_{QDateTime(QDate(2024, 3, 5), QTime(10, 0))};
  std::unique_ptr<Application> app_;
};

TEST_F(RefMenuWindowsTest, MenuItemsOpenTheUsersAndTheDepartmentsForBrowsing) {
  struct Case {
    int item;
    const char* title;
    bool edit_page;  // the administrator in the office edits both
  };
  const Case cases[] = {{2, "Список Пользователей", true}, {4, "Список Подразделений", true}};
  for (const Case& c : cases) {
    QAction* action = bar("options", c.item);
    ASSERT_NE(action, nullptr) << c.title;
    EXPECT_EQ(action->text().remove('&'), QString::fromUtf8(c.title));
    const auto seen = look_and_cancel(c.title);
    action->trigger();
    EXPECT_EQ(seen->title, QString::fromUtf8(c.title));
    EXPECT_FALSE(seen->ok_enabled) << c.title;  // browsing: nothing to choose
    EXPECT_EQ(seen->edit_page, c.edit_page) << c.title;
    EXPECT_TRUE(seen->main_window_held) << c.title;
    EXPECT_TRUE(app_->can_close()) << c.title;  // given back when the window went
  }
  EXPECT_TRUE(prompter_.dialogs().isEmpty()) << prompter_.dialogs().join('|').toStdString();
}

TEST_F(RefMenuWindowsTest, ToolbarListOpensEachReferenceBook) {
  QToolButton* button = app_->otoolbar()->window_button("ref_list");
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isEnabled());
  QStringList titles;
  int listed = 0;
  when_modal([&](QWidget* w) {
    auto* list = qobject_cast<RefList*>(w);
    if (!list) return;
    listed = list->list()->rowCount();
    for (int row = 0; row < listed; ++row) {
      list->list()->setCurrentCell(row, 0);
      const auto seen = look_and_cancel("ref_list_" + std::to_string(row));
      list->findChild<QPushButton*>("view")->click();
      titles << seen->title;
    }
    list->findChild<QPushButton*>("close")->click();
  });
  button->click();
  EXPECT_EQ(listed, 5);
  EXPECT_EQ(titles, (QStringList{"Список Подразделений", "Список Пользователей", "Ключевые Области",
                                 "Факторы Ключевых Областей", "Positions"}));
  EXPECT_TRUE(app_->can_close());
  EXPECT_TRUE(prompter_.dialogs().isEmpty()) << prompter_.dialogs().join('|').toStdString();
}

}  // namespace
}  // namespace ism
