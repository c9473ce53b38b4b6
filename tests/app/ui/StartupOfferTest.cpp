// Start-up without an installation: the program offers one before the settings are restored;
// the demo's administrator logs in when no user was named; Cancel leads to the settings form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include "app/ui/AdminDialog.h"
#include "app/ui/Application.h"
#include "app/ui/MainWindow.h"
#include "installation/InstallationOffer.h"
#include "platform/Paths.h"
#include "platform/ProgramExit.h"
#include "platform/ScriptedPrompter.h"

namespace ism {
namespace {

// The end of the question. The text before it names the directory, so the tests either put the
// full sentence together with root() or look for this ending.
const QString kOffer = QStringLiteral(" ... Create The Demo Installation ? (No: An Empty One)");

class StartupOfferTest : public ::testing::Test {
 protected:
  // Only a name inside the temporary directory: nothing creates it here, so each test begins
  // without an installation.
  QString root() const { return tmp_.filePath(QStringLiteral("ism")); }
  // Builds the application without starting it, which leaves room to queue answers and timers
  // before start().
  std::unique_ptr<Application> make(const QStringList& args = {}) {
    return std::make_unique<Application>(g_, prompter_, clock_,
                                         parse_application_options(args, "ism"), root());
  }

  QTemporaryDir tmp_;
  Globals g_;
  ScriptedPrompter prompter_;
  FixedClock clock_{QDateTime(QDate(2024, 3, 5), QTime(10, 0))};
};

TEST_F(StartupOfferTest, YesMakesTheDemoAndItsAdministratorLogsIn) {
  auto app = make();
  prompter_.answer(Button::Yes);
  QString password_caption;
  // Has to be queued before start(), which blocks in the password dialog. The lambda runs inside
  // that call, so the locals it captures by reference are still alive.
  QTimer::singleShot(0, [&] {
    if (auto* d = QApplication::activeModalWidget()) {
      password_caption = d->objectName();
      auto* field = d->findChild<QLineEdit*>("password");
      field->setText(QStringLiteral("ISMDEMO"));
      QMetaObject::invokeMethod(field, "returnPressed");
    }
  });
  ASSERT_TRUE(app->start()) << prompter_.dialogs().join("|").toStdString();
  // value(0) gives an empty string when no dialog was shown, so the comparison fails cleanly where
  // an index would be out of range.
  EXPECT_EQ(prompter_.dialogs().value(0), QStringLiteral("No Installation In ") + root() + kOffer);
  EXPECT_EQ(password_caption, QStringLiteral("passwu"));
  EXPECT_EQ(g_.user_name, QStringLiteral("ADMIN"));
  EXPECT_EQ(g_.user_rht, 7);
  EXPECT_TRUE(app->main_window()->isVisible());
  EXPECT_TRUE(file_exists(QDir(root()).filePath(QStringLiteral("rada.mem"))));
  EXPECT_EQ(QDir::cleanPath(g_.SPR_soft.trimmed()), QDir::cleanPath(root()));
}

TEST_F(StartupOfferTest, ANamedUserStaysTheUser) {
  // The entry program has set the user from the command line.
  g_.user_name = QStringLiteral("GUEST");
  auto app = make({QStringLiteral("GUEST")});
  prompter_.answer(Button::Yes);
  QTimer::singleShot(0, [] {
    if (auto* d = QApplication::activeModalWidget()) {
      auto* field = d->findChild<QLineEdit*>("password");
      field->setText(QStringLiteral("GUEST"));
      QMetaObject::invokeMethod(field, "returnPressed");
    }
  });
  ASSERT_TRUE(app->start()) << prompter_.dialogs().join("|").toStdString();
  EXPECT_EQ(g_.user_name, QStringLiteral("GUEST"));
  // ADMIN would have 7 here, so the 1 shows that the demo's administrator has not taken the named
  // user's place.
  EXPECT_EQ(g_.user_rht, 1);
}

TEST_F(StartupOfferTest, CancelMakesNothingAndShowsTheSettingsForm) {
  auto app = make();
  // The answers are used up in the order they are queued: Cancel goes to the offer, Yes to the
  // question whether to quit.
  prompter_.answer(Button::Cancel);
  prompter_.answer(Button::Yes);  // "Program Directories Are Not Correct ... Quit ? "
  bool form_shown = false;
  QTimer::singleShot(0, [&] {
    // The cast tells the settings form from any other modal dialog, so form_shown proves which one
    // was up.
    if (auto* d = qobject_cast<AdminDialog*>(QApplication::activeModalWidget())) {
      form_shown = true;
      d->press_cancel();
    }
  });
  EXPECT_THROW(app->start(), ProgramExit);
  EXPECT_TRUE(form_shown);
  EXPECT_EQ(prompter_.dialogs().value(0), QStringLiteral("No Installation In ") + root() + kOffer);
  // Neither the settings file nor a table may exist, since cancelling the offer must not leave a
  // partly made installation.
  EXPECT_FALSE(file_exists(QDir(root()).filePath(QStringLiteral("rada.mem"))));
  EXPECT_FALSE(file_exists(QDir(root()).filePath(QStringLiteral("CLASS/shipfile.dbf"))));
}

TEST_F(StartupOfferTest, AUsableInstallationIsNotOfferedOver) {
  {
    // The block ends the first application before g_ is replaced below. Its refused log-in still
    // leaves the demo installation on disk, which is what the second start has to find.
    auto first = make();
    prompter_.answer(Button::Yes);
    QTimer::singleShot(0, [] {
      if (auto* d = QApplication::activeModalWidget()) d->close();
    });
    EXPECT_FALSE(first->start());  // the password dialog closed: refused
  }
  // Forgets the first run's offer, so the check at the end sees only the dialogs of the second
  // start. Fresh globals make that start resemble a new run of the program.
  prompter_.clear();
  g_ = Globals{};
  auto again = make();
  QTimer::singleShot(0, [] {
    if (auto* d = QApplication::activeModalWidget()) d->close();
  });
  EXPECT_FALSE(again->start());
  for (const QString& shown : prompter_.dialogs()) EXPECT_FALSE(shown.endsWith(kOffer));
}

}  // namespace
}  // namespace ism
