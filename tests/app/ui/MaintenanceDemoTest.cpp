// The maintenance windows beside a real documents window on the demo installation: the reindex
// window frees the tables the documents window's viewer holds, the archive window picks its
// vessel with the vessels reference's lookup field, and the toolbar's "Страницы" follows the
// pages viewer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "app/ui/Application.h"
#include "app/ui/MainWindow.h"
#include "app/ui/ReindexWindow.h"
#include "app/ui/Toolbar.h"
#include "app/ui/YearArchiveWindow.h"
#include "documents/OperativeFile.h"
#include "documents/OperativeVessels.h"
#include "documents/ui/IsmHost.h"
#include "documents/ui/IsmWindow.h"
#include "documents/ui/TechrepWindow.h"
#include "installation/InitPublic.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/ScriptedPrompter.h"
#include "references/ui/RefCall.h"
#include "settings/AppHost.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"
#include "settings/WindowRegistry.h"
#include "xbase/Table.h"

namespace ism {
namespace {

// Has to name a vessel of the demo installation: the documents window, the reindex list and
// vessel_branch are each asked for it by name, and the tests stop when it is not found.
const QString kVessel = QStringLiteral("КАПИТАН ВОРОНИН");

// The documents window's host: the operative document viewer is a real one.
class DocumentsHost final : public IsmHost {
 public:
  DocumentsHost(Globals& g, Prompter& p, const Clock& c) : g_(g), p_(p), c_(c) {}
  Globals& globals() override { return g_; }
  Prompter& prompter() override { return p_; }
  const Clock& clock() const override { return c_; }
  bool isShip() const override { return false; }
  bool passw(int) override { return false; }
  QWidget* form(const QString& name) const override {
    return name == QLatin1String("techrep") ? techrep.get() : nullptr;
  }
  bool window_available(const QString& name) const override {
    return name == QLatin1String("techrep");
  }
  // Knows the document viewer alone, and any other name gives null. Opening twice returns the same
  // window, and closing destroys it, so techrep is null exactly while the viewer is closed.
  QWidget* DoSinglForm(const QString& name, bool close, const QString&) override {
    if (name != QLatin1String("techrep")) return nullptr;
    if (close) {
      techrep.reset();
      return nullptr;
    }
    // The viewer takes `ism` as it stands at this moment, so the fixture has to set that pointer
    // before anything switches the viewer on.
    if (!techrep) techrep = std::make_unique<TechrepWindow>(g_, p_, ism);
    return techrep.get();
  }
  // The second way to lose the viewer besides DoSinglForm with close set: the window is destroyed
  // at once, and with it whatever it owns.
  void releaseMasFrm(const QStringList& names) override {
    if (names.contains(QStringLiteral("techrep"))) techrep.reset();
  }

  // Not owned: the fixture's ism_ holds the window, and this pointer is not cleared when ism_ is
  // reset.
  IsmWindow* ism = nullptr;
  // Public so that a test can see by a null check whether the viewer is open, without asking the
  // window under test.
  std::unique_ptr<TechrepWindow> techrep;

 private:
  Globals& g_;
  Prompter& p_;
  const Clock& c_;
};

// The maintenance windows' host: the documents window is open.
class MaintenanceHost final : public AppHost {
 public:
  MaintenanceHost(Globals& g, Prompter& p, const Clock& c) : g_(g), p_(p), c_(c) {}
  Globals& globals() override { return g_; }
  Prompter& prompter() override { return p_; }
  const Clock& clock() const override { return c_; }
  bool isShip() const override { return false; }
  bool passw(int) override { return false; }
  QWidget* DoSinglForm(const QString&, bool, const QString&) override { return nullptr; }
  // Gives the maintenance windows their way to the open documents window. Null until the fixture
  // has set `ism`, which is also what the archive test runs with, as it opens no documents window.
  QWidget* form(const QString& name) const override {
    return name == QLatin1String("ism") ? ism : nullptr;
  }
  void releaseMasFrm(const QStringList&) override {}
  WindowRegistry& registry() override { return registry_; }
  void prev_close(bool) override {}
  bool can_close() const override { return true; }
  QWidget* dialog_parent() const override { return nullptr; }
  void helpcall() override {}
  const QMap<QString, QString>& start_options() const override { return options_; }

  QWidget* ism = nullptr;

 private:
  Globals& g_;
  Prompter& p_;
  const Clock& c_;
  WindowRegistry registry_;
  QMap<QString, QString> options_;
};

// One demo installation is made for the whole suite, while Globals, prompter, hosts and windows
// are new for each test. What a test changes on disk is therefore still there for the tests that
// run after it.
class MaintenanceDemoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    root_ = dir_->filePath(QStringLiteral("demo"));
    QProcess p;
    p.start(QStringLiteral(ISM_BINARY_DIR "/tools/ism-admin"),
            {QStringLiteral("create-installation"), root_, QStringLiteral("--demo")});
    // waitForFinished is false after five minutes and also when the program could not be started,
    // so both give -1. SetUp then fails every test on the status and does not let them run on a
    // half-made installation.
    status_ = p.waitForFinished(300000) ? p.exitCode() : -1;
  }
  static void TearDownTestSuite() { delete dir_; }
  void SetUp() override {
    ASSERT_EQ(status_, 0);
    // The settings file is read over the values for a new installation, and init_public follows
    // once g_ is filled.
    settings_new_installation(g_, root_);
    read_settings_file(join_path(root_, QStringLiteral("rada.mem")), g_);
    init_public(g_, prompter_, clock_);
    // Set after init_public so that this value stands whatever the steps before it left there. It
    // is the same 7 that the administrator gets by logging in with a password.
    g_.user_rht = 7;
  }
  void TearDown() override {
    // The viewer was given a pointer to the documents window, so it goes first. Left to the
    // destructors the order would be the reverse, because ism_ is declared after docs_host_ and
    // would be destroyed before it.
    docs_host_.techrep.reset();
    ism_.reset();
  }
  // The documents window on the demo vessel's current year.
  void open_documents_window() {
    ism_ = std::make_unique<IsmWindow>(docs_host_);
    // Both hosts have to know the window before the viewer is opened or a maintenance window asks
    // for it: one passes it on to the viewer, the other returns it from form("ism").
    docs_host_.ism = ism_.get();
    host_.ism = ism_.get();
    ism_->Ref_callTYP()->ref_name()->setText(kVessel);
    ism_->operative_binding().storclas(QStringLiteral("CHECK"));
    ism_->operative_binding().set_year(QDate::currentDate().year());
    // An empty branch means the vessel was not found. The assertion leaves only this helper, so
    // the calling test still runs on after a failure here.
    ASSERT_FALSE(ism_->mbranch().isEmpty());
  }
  // The key of the first live document of kind typ in the year's file.
  QString first_of_kind(const QString& typ) {
    // The table is a local of this helper and is gone when it returns, so the search itself does
    // not keep the year's file open during the reindexing.
    auto t = xbase::Table::open(userdocs_path(g_, g_.cur_year, g_.cur_year_fixt).toStdString(), {});
    if (!t) return {};
    xbase::Table& table = **t;
    const int kind = table.field_index("typ_doc"), key = table.field_index("doc_key");
    // Walks in table order and skips deleted records. Both fields are trimmed because character
    // fields are padded with blanks. No match gives an empty string, as does a file that cannot be
    // opened, and the caller has to check for it.
    for (auto st = table.top(); st.ok() && !table.eof(); st = table.skip(1))
      if (!table.deleted() && QString::fromStdString(*table.get_string(kind)).trimmed() == typ)
        return QString::fromStdString(*table.get_string(key)).trimmed();
    return {};
  }
  // Types a name into a lookup field's box and leaves it.
  static void type_into(RefCall* field, const QString& typed) {
    // Setting the text moves no focus, so the loss of focus is sent by hand. sendEvent delivers it
    // before returning, and the caller can read the outcome at once without showing the window.
    field->ref_name()->setText(typed);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(field->ref_name(), &out);
  }

  static inline QTemporaryDir* dir_ = nullptr;
  static inline QString root_;
  static inline int status_ = -1;
  Globals g_;
  ScriptedPrompter prompter_;
  SystemClock clock_;
  // The hosts keep references to g_, prompter_ and clock_, so they have to stay declared below
  // them.
  DocumentsHost docs_host_{g_, prompter_, clock_};
  MaintenanceHost host_{g_, prompter_, clock_};
  std::unique_ptr<IsmWindow> ism_;
};

TEST_F(MaintenanceDemoTest, ReindexFirstSwitchesOffTheDocumentViewerOfTheChosenVessel) {
  open_documents_window();
  // Opens the viewer by way of the host's DoSinglForm, which is why docs_host_.techrep is filled
  // afterwards. Showing a document of the year next gives the reindexing a viewer that is really
  // in use.
  ism_->operative().set_viewer(true);
  ASSERT_NE(docs_host_.techrep, nullptr);
  const QString document = first_of_kind(QStringLiteral("D"));
  ASSERT_FALSE(document.isEmpty());
  ism_->operative().refresh_oleuser(document);
  ASSERT_EQ(docs_host_.techrep->what_show(), "D");
  const QString userdocs = userdocs_path(g_, g_.cur_year, g_.cur_year_fixt);

  ReindexWindow w(host_);
  // Stays -1 when the vessel is not in the list, and the assertion below then stops the test
  // before a wrong row is chosen.
  int row = -1;
  for (int i = 0; i < w.sources()->count(); ++i)
    if (w.sources()->item(i)->text().trimmed() == kVessel) row = i;
  ASSERT_GE(row, 0);
  w.sources()->setCurrentRow(row);
  // Drops what opening the windows has said, so the dialogs and statuses checked below belong to
  // the run alone.
  prompter_.clear();
  const ReindexReport report = w.start();

  // The viewer is off (its toggle too) before the run: the year's file was free throughout.
  EXPECT_EQ(docs_host_.techrep, nullptr);
  EXPECT_FALSE(ism_->operative().viewer_on());
  EXPECT_FALSE(ism_->operative_binding().controls().Check5->isChecked());
  EXPECT_FALSE(ism_->env().ws.used(QStringLiteral("USERDOCS")));
  EXPECT_EQ(report.outcome, ReindexOutcome::Complete);
  EXPECT_TRUE(report.skipped.isEmpty()) << report.skipped.join(u'|').toStdString();
  bool done = false;
  // Canonical paths are compared because the report may spell the same file differently, for
  // example through a symbolic link in the temporary directory's path.
  for (const QString& p : report.processed)
    done = done || QFileInfo(p).canonicalFilePath() == QFileInfo(userdocs).canonicalFilePath();
  EXPECT_TRUE(done) << report.processed.join(u'|').toStdString();
  for (const QString& s : prompter_.statuses())
    EXPECT_FALSE(s.startsWith("Waiting")) << s.toStdString();
  // The whole list is compared, so a question or an error message shown besides the closing one
  // fails the test too.
  EXPECT_EQ(prompter_.dialogs(), QStringList{"Reindex Is Complete"});
}

TEST_F(MaintenanceDemoTest, TheArchiveWindowTakesItsVesselFromTheVesselsReference) {
  YearArchiveWindow w(host_, YearArchiveMode::Backup);
  // The year the window itself proposes, read once and used for the expected file name below.
  const QString year = QString::number(w.year()->value());
  // No vessel yet: no paths and nothing to start.
  EXPECT_TRUE(w.vessel()->ref_name()->text().trimmed().isEmpty());
  EXPECT_TRUE(w.archive_field()->text().isEmpty());
  EXPECT_FALSE(w.start_button()->isEnabled());

  Workspace ws;
  Pause pause;
  // A data environment separate from the window's own, so the expected branch does not come from
  // the field being tested.
  DataEnv env{g_, ws, prompter_, clock_, pause, nullptr};
  const QString branch = vessel_branch(env, kVessel);
  ASSERT_FALSE(branch.isEmpty());
  struct Case {
    QString typed;
    QString mves, mbranch;
  };
  const Case cases[] = {
      {kVessel, kVessel, branch},
      {QStringLiteral("НЕТ ТАКОГО СУДНА"), QString(), QString()},  // refused: cleared
      {kVessel.toLower(), kVessel, branch},  // another case that fits one vessel
      {QString(), QString(), QString()},     // no vessel
  };
  // One window goes through all cases, so each starts from what the last one left: the refused
  // name has to clear the vessel chosen before it, and the lower-case name has to bring it back.
  for (const Case& c : cases) {
    type_into(w.vessel(), c.typed);
    EXPECT_EQ(w.mVes(), c.mves) << c.typed.toStdString();
    EXPECT_EQ(w.mbranch(), c.mbranch) << c.typed.toStdString();
    if (c.mbranch.isEmpty()) {
      EXPECT_TRUE(w.archive_field()->text().isEmpty()) << c.typed.toStdString();
      EXPECT_FALSE(w.start_button()->isEnabled()) << c.typed.toStdString();
    } else {
      // With the year 2024 the name is "КАПИТАН ВОРОНИН_2024.SUB". The lower-case case expects the
      // same name, so the spelling comes from the reference and not from what was typed.
      EXPECT_EQ(QFileInfo(w.archive_field()->text()).fileName(), kVessel + "_" + year + ".SUB");
      EXPECT_TRUE(w.archive_field()->text().startsWith(g_.dir_recovery.trimmed()));
      EXPECT_TRUE(w.start_button()->isEnabled());  // the demo has this year's tables
    }
  }
}

// "Страницы" on the main window's toolbar, with the program's own windows, as the demo's
// administrator.
TEST_F(MaintenanceDemoTest, TheToolbarPagesBoxFollowsThePagesViewer) {
  // The application goes through its own start-up and log-in, so it gets fresh globals and a
  // prompter of its own in place of those SetUp has prepared.
  Globals g;
  g.user_name = QStringLiteral("ADMIN");
  ScriptedPrompter prompter;
  ApplicationOptions o =
      parse_application_options({QStringLiteral("ADMIN")}, QStringLiteral("ism"));
  auto app = std::make_unique<Application>(g, prompter, clock_, o, root_);
  // Queued before start(), because start() does not return while the password dialog is open: the
  // timer fires in the dialog's own event loop, types the password and emits the signal that Enter
  // would.
  QTimer::singleShot(0, [] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      auto* field = d->findChild<QLineEdit*>(QStringLiteral("password"));
      field->setText(QStringLiteral("ISMDEMO"));
      QMetaObject::invokeMethod(field, "returnPressed");
    }
  });
  ASSERT_TRUE(app->start()) << prompter.dialogs().join(u'|').toStdString();
  QCheckBox* box = app->otoolbar()->check1();
  // The box is tied to the documents window: it has to be unavailable before that window opens and
  // again after it closes.
  EXPECT_FALSE(box->isEnabled());  // no documents window

  auto* docs = qobject_cast<IsmWindow*>(app->DoSinglForm(QStringLiteral("ism")));
  ASSERT_NE(docs, nullptr) << prompter.dialogs().join(u'|').toStdString();
  EXPECT_TRUE(box->isEnabled());
  EXPECT_FALSE(box->isChecked());

  // Clicking the box opens and closes the viewer, and the window's own toggle follows.
  box->click();
  EXPECT_NE(app->form(QStringLiteral("pages")), nullptr);
  EXPECT_TRUE(box->isChecked());
  EXPECT_TRUE(docs->Check1()->isChecked());
  box->click();
  EXPECT_EQ(app->form(QStringLiteral("pages")), nullptr);
  EXPECT_FALSE(docs->Check1()->isChecked());

  // The window's toggle: the box follows.
  docs->Check1()->click();
  EXPECT_NE(app->form(QStringLiteral("pages")), nullptr);
  EXPECT_TRUE(box->isChecked());
  docs->Check1()->click();
  EXPECT_FALSE(box->isChecked());

  // Closing the documents window closes the viewer: the box is off and unavailable.
  box->click();
  ASSERT_NE(app->form(QStringLiteral("pages")), nullptr);
  // The viewer is open at this point, so closing the documents window has to take it along.
  app->DoSinglForm(QStringLiteral("ism"), true);
  EXPECT_EQ(app->form(QStringLiteral("pages")), nullptr);
  EXPECT_FALSE(box->isChecked());
  EXPECT_FALSE(box->isEnabled());
  app->KORV_EXIT();
}

}  // namespace
}  // namespace ism
