// When start-up offers a new installation, and what the offer leaves behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "app/ApplicationTestInstallation.h"
#include "installation/Installation.h"
#include "installation/InstallationOffer.h"
#include "platform/Paths.h"
#include "platform/ScriptedPrompter.h"

namespace ism {
namespace {

// Makes the parent directories first, so a case can write below a root that does not exist yet.
// The bytes reach the disk when f is destroyed on return.
void write_file(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// The offer is due when root is missing, empty, or holds just a settings file that leads to no
// installation. Anything else in the directory, a ship, or a start directory elsewhere turns it
// off.
TEST(InstallationOfferDue, OnlyWhenRootHoldsNoInstallation) {
  struct Case {
    const char* name;
    std::function<void(const QString& root, Globals& g)> prepare;
    bool due;
  };
  const std::vector<Case> cases = {
      {"missing directory", [](const QString&, Globals&) {}, true},
      {"empty directory", [](const QString& root, Globals&) { QDir().mkpath(root); }, true},
      {"a settings file that names nothing",
       [](const QString& root, Globals&) {
         write_file(root + "/rada.mem", "SPR_soft = /nowhere\r\n");
       },
       true},
      {"a settings file that cannot be read",
       [](const QString& root, Globals&) { write_file(root + "/RADA.MEM", "\x01\x02"); }, true},
      {"other files beside the settings",
       [](const QString& root, Globals&) {
         // The settings file alone would leave the offer due; it is the foreign notes.txt that
         // must stop it.
         write_file(root + "/rada.mem", "");
         write_file(root + "/notes.txt", "mine");
       },
       false},
      {"a subdirectory", [](const QString& root, Globals&) { QDir().mkpath(root + "/CLASS"); },
       false},
      {"on board", [](const QString&, Globals& g) { g.is_ship = true; }, false},
      {"settings in a start directory elsewhere",
       [](const QString& root, Globals& g) { g.korv_startdir = root + "-elsewhere"; }, false},
  };
  for (const Case& c : cases) {
    QTemporaryDir tmp;
    // The path lies inside the temporary directory but is not created, so the first case has
    // nothing to prepare.
    const QString root = tmp.filePath("ism");
    Globals g;
    c.prepare(root, g);
    EXPECT_EQ(installation_offer_due(g, root), c.due) << c.name;
  }

  // A usable installation is never offered over, whatever else lies in its directory.
  test::TestInstallation usable;
  Globals g;
  usable.write_settings(g);
  // Default globals are passed instead of g, so the answer has to come from what lies under root.
  EXPECT_FALSE(installation_offer_due(Globals{}, usable.root()));
}

TEST(InstallationOfferDue, AnUnusableSettingsFileIsReplacedByTheOffer) {
  QTemporaryDir tmp;
  const QString root = tmp.filePath("ism");
  write_file(root + "/rada.mem", "SPR_soft = /nowhere\r\n");
  ScriptedPrompter prompter;
  FixedClock clock(QDateTime(QDate(2024, 5, 2), QTime(8, 0)));
  // The answers are queued in the order of the questions: the message box, the administrator's
  // name, the password.
  prompter.answer(Button::No);
  prompter.answer_text(QStringLiteral("chief"));
  prompter.answer_text(QStringLiteral("secret"));
  QString administrator;
  ASSERT_EQ(offer_new_installation(root, prompter, clock, &administrator), OfferOutcome::Created)
      << prompter.dialogs().join("|").toStdString();
  // The name typed as "chief" is handed back in capitals.
  EXPECT_EQ(administrator, QStringLiteral("CHIEF"));
  EXPECT_FALSE(installation_offer_due(Globals{}, root)) << "the new settings are usable";
  EXPECT_TRUE(file_exists(root + "/CLASS/shipfile.dbf"));
}

}  // namespace
}  // namespace ism
