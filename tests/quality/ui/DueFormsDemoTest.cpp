// The demo installation dates the first vessel's documents from the day it is made: whatever
// that day, КАПИТАН ВОРОНИН has forms overdue, due and ahead on it, in the office and on board.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <set>

#include "data/DataEnv.h"
#include "documents/ui/IsmHost.h"
#include "documents/ui/IsmWindow.h"
#include "installation/Installation.h"
#include "platform/ScriptedPrompter.h"
#include "quality/DueForms.h"
#include "quality/ui/DueFormsWindow.h"
#include "references/ui/RefCall.h"
#include "settings/AppHost.h"
#include "settings/WindowRegistry.h"

namespace ism {
namespace {

// Lets the demo installation's data be read without real waiting.
class NoPause final : public Pause {
 public:
  void sleep_ms(int) override {}
};

TEST(DueFormsDemo, TheFirstVesselHasFormsInEveryStateOnAnyDay) {
  const QString kVessel = QStringLiteral("КАПИТАН ВОРОНИН");
  struct Day {
    QDate day;
    bool on_board;
  };
  // The days around the turn of the year matter because a form's last or next date can then fall
  // in a different year from the day itself. Five days are tried in the office and two on board.
  const Day days[] = {{QDate(2025, 1, 1), false},   {QDate(2025, 1, 4), false},
                      {QDate(2025, 1, 10), false},  {QDate(2025, 3, 1), false},
                      {QDate(2024, 12, 31), false}, {QDate(2025, 1, 2), true},
                      {QDate(2025, 8, 15), true}};
  // Each day gets its own directory, installation and workspace, so nothing dated for one day can
  // help the next one pass.
  for (const Day& d : days) {
    SCOPED_TRACE(d.day.toString(Qt::ISODate).toStdString() + (d.on_board ? " on board" : ""));
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    // The same day feeds the clock the demo is created with and, below, the request. If the two
    // differed, the distance from the documents to the day asked about would shift and the states
    // with it.
    FixedClock clock(QDateTime(d.day, QTime(9, 0)));
    Installation inst(prompter, clock);
    InstallationOptions o;
    o.root = dir.filePath(QStringLiteral("demo"));
    o.demo = true;
    // Naming a ship makes this an installation on board; left unset, it stays one for the office.
    if (d.on_board) o.ship = kVessel;
    ASSERT_TRUE(inst.create(o).ok());
    Workspace ws;
    NoPause pause;
    DataEnv env{inst.globals(), ws, prompter, clock, pause, nullptr};
    DueRequest request;
    request.day = d.day;
    // Only the vessel with this exact name is asked about. The check for one match keeps an empty
    // request from passing as a result without forms.
    for (const DueVessel& v : due_vessels(env))
      if (v.name == kVessel) request.vessels.push_back(v);
    ASSERT_EQ(request.vessels.size(), 1u);
    const DueResult r = collect_due_forms(env, request);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    // A set of names, since the test asks only that each state occurs and not how many forms have
    // it. Forms filled on an event are required as well as the three dated states.
    std::set<QString> states;
    for (const DueForm& f : r.forms) states.insert(due_state_name(f.verdict.state));
    for (const char* s : {"overdue", "due", "ahead", "event"})
      EXPECT_TRUE(states.count(QString::fromLatin1(s))) << s;
  }
}

// A host whose documents window is a real one, made when first asked for.
class DocumentsHost final : public AppHost {
 public:
  DocumentsHost(Globals& g, Prompter& p, const Clock& c) : g_(g), p_(p), c_(c) {}
  // The window is created without a parent, so the host has to delete it. If it was never asked
  // for, the pointer is null and the delete does nothing.
  ~DocumentsHost() override { delete ism_; }
  Globals& globals() override { return g_; }
  Prompter& prompter() override { return p_; }
  const Clock& clock() const override { return c_; }
  bool isShip() const override { return false; }
  bool passw(int) override { return false; }
  // Creates the window on the first request for "ism" and returns the same one afterwards. Any
  // other name gives null, which a caller has to take as no window.
  QWidget* DoSinglForm(const QString& name, bool, const QString&) override {
    if (name != QLatin1String("ism")) return nullptr;
    if (!ism_) ism_ = new IsmWindow(std::make_unique<ApplicationIsmHost>(*this));
    return ism_;
  }
  // Unlike DoSinglForm, this never creates the window: before the first request it returns null
  // even for "ism".
  QWidget* form(const QString& name) const override {
    return name == QLatin1String("ism") ? ism_ : nullptr;
  }
  void releaseMasFrm(const QStringList&) override {}
  WindowRegistry& registry() override { return registry_; }
  void prev_close(bool) override {}
  bool can_close() const override { return true; }
  QWidget* dialog_parent() const override { return nullptr; }
  void helpcall() override {}
  const QMap<QString, QString>& start_options() const override { return options_; }
  // Public so that the test can look at the window the host made.
  IsmWindow* ism_ = nullptr;

 private:
  Globals& g_;
  Prompter& p_;
  const Clock& c_;
  WindowRegistry registry_;
  QMap<QString, QString> options_;
};

// A double click on a row of any base selects that form in the documents window's template
// tree, its base and section chosen.
TEST(DueFormsDemo, ADoubleClickGoesToTheFormInTheDocumentsWindow) {
  QTemporaryDir dir;
  ScriptedPrompter prompter;
  FixedClock clock(QDateTime(QDate(2025, 6, 1), QTime(9, 0)));
  Installation inst(prompter, clock);
  InstallationOptions o;
  o.root = dir.filePath(QStringLiteral("demo"));
  o.demo = true;
  ASSERT_TRUE(inst.create(o).ok());
  // The host is declared before the window that uses it and is therefore destroyed after it; the
  // installation, prompter and clock it refers to stand earlier still.
  DocumentsHost host(inst.globals(), prompter, clock);
  DueFormsWindow w(host);
  w.vessel()->ref_name()->setText(QStringLiteral("КАПИТАН ВОРОНИН"));
  // Narrowing the list to one vessel matters for the search below, which expects each name exactly
  // once; with all vessels shown the same form could be listed under several.
  w.all_vessels()->setChecked(false);
  for (const char* name : {"Проверка навигационного оборудования", "Учение по охране судна",
                           "Ежемесячный отчёт капитана"}) {
    SCOPED_TRACE(name);
    // The search has to be recursive, as forms sit below group rows and a plain search would see
    // the top level only.
    const auto items =
        w.table()->findItems(QString::fromUtf8(name), Qt::MatchExactly | Qt::MatchRecursive, 0);
    ASSERT_EQ(items.size(), 1);
    const DueForm* f = w.form_of(items.front());
    ASSERT_NE(f, nullptr);
    // From the second name on the documents window already exists, so each pass also checks that
    // it moves from the previous form to the new one.
    ASSERT_TRUE(w.go_to_element(items.front()));
    ASSERT_NE(host.ism_, nullptr);
    EXPECT_EQ(host.ism_->current_section(), f->section);
    // The key is trimmed before comparing because a field value may carry trailing blanks.
    EXPECT_EQ(host.ism_->mkod_fix().trimmed(), f->key);
    // The choice of base is read from the globals: dir_bas must now be the directory of the form's
    // own base.
    EXPECT_EQ(host.globals().dir_bas, host.globals().base_dir(f->base));
  }
}

}  // namespace
}  // namespace ism
