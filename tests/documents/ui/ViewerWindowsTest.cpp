// The pages viewer and the operative document viewer beside the documents window, on the demo
// installation, with the real renderer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

#include "data/Pause.h"
#include "documents/OperativeVessels.h"
#include "documents/TechrepView.h"
#include "documents/ui/IsmHost.h"
#include "documents/ui/IsmWindow.h"
#include "documents/ui/PageDisplay.h"
#include "documents/ui/PagesWindow.h"
#include "documents/ui/TechrepWindow.h"
#include "installation/InitPublic.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/ScriptedPrompter.h"
#include "references/ui/RefCall.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"
#include "xbase/Table.h"

namespace ism {
namespace {

// Stands in for the application around the windows: an office, not a ship, where password
// questions fail and no further window can be opened. A viewer can be found by name once a test
// has put it into the map.
class DemoHost final : public IsmHost {
 public:
  Globals& globals() override { return g; }
  Prompter& prompter() override { return p; }
  const Clock& clock() const override { return c; }
  bool isShip() const override { return false; }
  bool passw(int) override { return false; }
  // A name that was not inserted gives null, which means that the window is not open.
  QWidget* form(const QString& name) const override { return forms.value(name); }
  bool window_available(const QString&) const override { return false; }
  QWidget* DoSinglForm(const QString&, bool, const QString&) override { return nullptr; }
  void releaseMasFrm(const QStringList&) override {}

  Globals g;
  ScriptedPrompter p;
  SystemClock c;
  // Plain pointers, not owned. They must be taken out before the windows they point to are
  // destroyed.
  QMap<QString, QWidget*> forms;
};

// Runs the event loop until the condition holds or the time is up, so that work finished elsewhere
// can reach the windows. The condition is asked once more at the end, so success at the last
// moment still counts.
bool wait_for(const std::function<bool()>& done, int ms = 60000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 50);
  return done();
}

class ViewerWindowsTest : public ::testing::Test {
 protected:
  // The demo installation is made once, as that takes a whole run of the admin program. The tests
  // share its files, so what one writes the next one finds.
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    root_ = dir_->filePath("demo");
    QProcess p;
    p.start(QStringLiteral(ISM_ADMIN_EXE), {"create-installation", root_, "--demo"});
    // A timeout or a failed start leaves -1, otherwise the exit code; SetUp stops each test unless
    // it is 0.
    status_ = p.waitForFinished(300000) ? p.exitCode() : -1;
  }
  static void TearDownTestSuite() { delete dir_; }
  void SetUp() override {
    ASSERT_EQ(status_, 0);
    // The globals must be complete before the window is built from the host. The settings file is
    // read after the installation's settings, and the user's rights are set after init_public, so
    // that the value 7 stands.
    settings_new_installation(host_.g, root_);
    read_settings_file(join_path(root_, "rada.mem"), host_.g);
    init_public(host_.g, host_.p, host_.c);
    host_.g.user_rht = 7;
    ism_ = std::make_unique<IsmWindow>(host_);
  }
  void TearDown() override {
    // The map is emptied first, so the host cannot hand out a window that is being destroyed. The
    // viewers go before the documents window they were built with.
    host_.forms.clear();
    techrep_.reset();
    pages_.reset();
    ism_.reset();
  }
  static inline QTemporaryDir* dir_ = nullptr;
  static inline QString root_;
  static inline int status_ = -1;
  DemoHost host_;
  std::unique_ptr<IsmWindow> ism_;
  std::unique_ptr<PagesWindow> pages_;
  std::unique_ptr<TechrepWindow> techrep_;
};

TEST_F(ViewerWindowsTest, PagesFollowTheSelectionWithSectionNumberingAndRenderedPages) {
  // Selected before the viewer exists: the viewer has to pick up the current selection when it
  // opens.
  ASSERT_TRUE(ism_->select_template_key("3_"));
  pages_ = std::make_unique<PagesWindow>(host_.g, host_.p, ism_.get());
  host_.forms.insert("pages", pages_.get());
  EXPECT_EQ(pages_->what_show(), "DOCUMS");
  EXPECT_TRUE(pages_->caption().startsWith("Политика в области безопасности"));
  EXPECT_EQ(pages_->maxpage(), 2);
  EXPECT_EQ(pages_->shown_page_number(), "1");
  EXPECT_FALSE(pages_->ComPrev()->isEnabled());
  EXPECT_TRUE(pages_->ComNext()->isEnabled());
  const QString total = pages_->shown_total();
  // Nothing waits inside the window: the page arrives later.
  EXPECT_TRUE(pages_->page_pending());
  ASSERT_TRUE(wait_for([&] { return !pages_->page_pending(); }));
  EXPECT_TRUE(pages_->display()->has_image());

  pages_->go_next();
  // Page number and buttons change at once, before the picture of page 2 has arrived. Page 2 is
  // the last, so there is no next.
  EXPECT_EQ(pages_->Txpages()->value(), 2);
  EXPECT_EQ(pages_->shown_page_number(), "2");
  EXPECT_EQ(pages_->shown_total(), total);  // the numbering is kept
  EXPECT_FALSE(pages_->ComNext()->isEnabled());
  ASSERT_TRUE(wait_for([&] { return !pages_->page_pending(); }));
  EXPECT_TRUE(pages_->display()->has_image());

  // A picture element: shown as stored, numbered after the pages before it.
  ism_->click_template_node("5_");
  EXPECT_EQ(pages_->what_show(), "IMAGES");
  EXPECT_EQ(pages_->Txpages()->value(), 1);
  // Unlike a document page, a stored picture is there as soon as the node is clicked.
  EXPECT_FALSE(pages_->page_pending());
  EXPECT_TRUE(pages_->display()->has_image());
  // The number shown is the count of pages before the element plus the page within it, here page
  // 1. That count exceeds 2, the length of the document shown earlier.
  EXPECT_EQ(pages_->shown_page_number(), QString::number(pages_->start_proc() + 1));
  EXPECT_GT(pages_->start_proc(), 2);
  PageRecord page;
  page.kod_head = "IMAG";
  // The opening bytes of a JPEG file; the extension .JPG has to come from them, as the record
  // names none.
  page.picture = "\xFF\xD8\xFF";
  QString ext, file;
  EXPECT_TRUE(pages_->ini_image(page, &ext, &file));
  EXPECT_TRUE(QFile::exists(pages_->fil_doc() + ".JPG"));
}

TEST_F(ViewerWindowsTest, TechrepShowsTheSelectedDocumentAndClearsItsReceivedMark) {
  const QString vessel = "КАПИТАН ВОРОНИН";
  ism_->Ref_callTYP()->ref_name()->setText(vessel);
  // The text was set without leaving the box, so the check is called directly. It comes before the
  // year, which needs a chosen vessel.
  ism_->operative_binding().storclas("CHECK");
  ism_->operative_binding().set_year(QDate::currentDate().year());
  ASSERT_FALSE(host_.g.cur_year.isEmpty());
  // The first received document of the year.
  QString received;
  {
    // The table is open only inside this block, so it is closed again before the viewer reads and
    // changes the same record.
    auto t = xbase::Table::open(
        userdocs_path(host_.g, host_.g.cur_year, host_.g.cur_year_fixt).toStdString(), {});
    ASSERT_TRUE(t);
    xbase::Table& table = **t;
    // Ends at the first record marked R, at the end of the table or at a read error. Values are
    // trimmed before they are compared, as fields are padded with blanks.
    for (auto st = table.top(); st.ok() && !table.eof() && received.isEmpty(); st = table.skip(1))
      if (QString::fromStdString(*table.get_string(table.field_index("condition"))).trimmed() ==
          "R")
        received =
            QString::fromStdString(*table.get_string(table.field_index("doc_key"))).trimmed();
  }
  ASSERT_FALSE(received.isEmpty());
  techrep_ = std::make_unique<TechrepWindow>(host_.g, host_.p, ism_.get());
  // Registered before the selection changes, so that the host can find the viewer by name.
  host_.forms.insert("techrep", techrep_.get());
  EXPECT_EQ(techrep_->windowTitle(), "Ship's Documents " + vessel + " " + host_.g.cur_year_fixt);
  ism_->operative().refresh_oleuser(received);
  EXPECT_EQ(techrep_->shown().doc_key, received);
  EXPECT_EQ(techrep_->what_show(), "D");
  // No page pending would also fit a viewer that has no pages at all, so at least one must be
  // shown as well.
  ASSERT_TRUE(
      wait_for([&] { return techrep_->pages_pending() == 0 && techrep_->pages_shown() > 0; }));
  // Read back from the table: showing the document has emptied the R found above.
  EXPECT_TRUE(read_shown_document(ism_->env(), received).condition.isEmpty());
  // The node shows its kind again once the tree has been rebuilt.
  ASSERT_TRUE(wait_for(
      [&] {
        // The node is looked up in each round, because a rebuilt tree may number it differently
        // or, for a moment, not hold it.
        const int node = ism_->operative().model().tree().find(received);
        return node >= 0 &&
               !ism_->operative().model().tree().node(node).picture.contains("vessel1");
      },
      5000));

  // A folder without a picture shows the placeholder picture.
  ism_->operative().refresh_oleuser("2_");
  EXPECT_EQ(techrep_->what_show(), "F");
  EXPECT_TRUE(techrep_->Oleimage1()->has_image());
}

}  // namespace
}  // namespace ism
