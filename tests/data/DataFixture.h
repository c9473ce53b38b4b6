// A throw-away installation for data-layer tests: directories in a temporary folder, globals
// pointing at them, a scripted prompter, a fixed clock and a pause that moves the clock
// instead of sleeping (with a hook that runs on every sleep, to play the other workstation).
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <functional>

#include "data/DataEnv.h"
#include "data/Opener.h"
#include "platform/Paths.h"
#include "platform/ScriptedPrompter.h"
#include "settings/Globals.h"
#include "xbase/Table.h"

namespace ism::test {

class SteppingPause final : public Pause {
 public:
  explicit SteppingPause(FixedClock& clock) : clock_(clock) {}
  void sleep_ms(int ms) override {
    ++sleeps;
    clock_.set(clock_.now().addMSecs(ms));
    if (on_sleep) on_sleep(sleeps);
  }
  int sleeps = 0;
  std::function<void(int)> on_sleep;

 private:
  FixedClock& clock_;
};

inline xbase::OpenOptions exclusive_open() {
  xbase::OpenOptions o;
  o.mode = xbase::OpenMode::Exclusive;
  return o;
}

class DataFixture : public ::testing::Test {
 protected:
  DataFixture()
      : clock(QDateTime(QDate(2005, 3, 14), QTime(10, 0))), pause(clock), env{g,        ws,
                                                                              prompter, clock,
                                                                              pause,    nullptr} {
    root = dir.path();
    for (const char* d : {"CLASS", "USER", "COMPANY", "TMP", "new_year", "USER/VES_DATA/2005"})
      QDir(root).mkpath(QLatin1String(d));
    g.SPR_soft = root;
    g.SPR_klas = root + QStringLiteral("/CLASS");
    g.SPR_user = root + QStringLiteral("/USER");
    g.dir_bas = root + QStringLiteral("/COMPANY");
    g.dir_tmp = root + QStringLiteral("/TMP");
    g.cur_year = QStringLiteral("VES_DATA\\2005");
    g.cur_year_fixt = QStringLiteral("2005");
  }

  QString path(const QString& rel) const { return root + u'/' + rel; }

  // Creates a table from "NAME:T:W[:D]" specs.
  void make_table(const QString& rel, std::initializer_list<const char*> specs) {
    std::vector<xbase::FieldSpec> fields;
    for (const char* s : specs) fields.push_back(*xbase::parse_field_spec(s));
    ASSERT_TRUE(xbase::Table::create(path(rel).toStdString(), fields).ok()) << rel.toStdString();
  }

  QTemporaryDir dir;
  QString root;
  Globals g;
  Workspace ws;
  ScriptedPrompter prompter;
  FixedClock clock;
  SteppingPause pause;
  DataEnv env;
};

}  // namespace ism::test
