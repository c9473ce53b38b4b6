// The demo installation dates the first vessel's documents from the day it is made: whatever
// that day, КАПИТАН ВОРОНИН has forms overdue, due and ahead on it, in the office and on board.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <set>

#include "data/DataEnv.h"
#include "installation/Installation.h"
#include "platform/ScriptedPrompter.h"
#include "quality/DueForms.h"

namespace ism {
namespace {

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
  const Day days[] = {{QDate(2025, 1, 1), false}, {QDate(2025, 1, 4), false},
                      {QDate(2025, 1, 10), false}, {QDate(2025, 3, 1), false},
                      {QDate(2024, 12, 31), false}, {QDate(2025, 1, 2), true},
                      {QDate(2025, 8, 15), true}};
  for (const Day& d : days) {
    SCOPED_TRACE(d.day.toString(Qt::ISODate).toStdString() + (d.on_board ? " on board" : ""));
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    FixedClock clock(QDateTime(d.day, QTime(9, 0)));
    Installation inst(prompter, clock);
    InstallationOptions o;
    o.root = dir.filePath(QStringLiteral("demo"));
    o.demo = true;
    if (d.on_board) o.ship = kVessel;
    ASSERT_TRUE(inst.create(o).ok());
    Workspace ws;
    NoPause pause;
    DataEnv env{inst.globals(), ws, prompter, clock, pause, nullptr};
    DueRequest request;
    request.day = d.day;
    for (const DueVessel& v : due_vessels(env))
      if (v.name == kVessel) request.vessels.push_back(v);
    ASSERT_EQ(request.vessels.size(), 1u);
    const DueResult r = collect_due_forms(env, request);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    std::set<QString> states;
    for (const DueForm& f : r.forms) states.insert(due_state_name(f.verdict.state));
    for (const char* s : {"overdue", "due", "ahead", "event"})
      EXPECT_TRUE(states.count(QString::fromLatin1(s))) << s;
  }
}

}  // namespace
}  // namespace ism
