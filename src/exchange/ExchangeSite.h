// Where an exchange runs: the installation's data layer (its own workspace, so that tables of
// the documents window stay as they are), the vessel the exchange concerns and its branch
// directory ("VES_DATA" on board, the vessel's dir_br in the office), and what the frame offers
// around it: closing the document view before the vessel's files are archived, refreshing the
// operative tree afterwards, progress of long work.
//
// Refusals come back as values (ExchangeResult) for the caller to show: a window shows them as
// a stop message, the command line prints them and exits 1. Questions, waits and the messages
// of a finished operation go through the prompter while the work runs.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "archive/ArchiveJob.h"
#include "data/DataEnv.h"
#include "data/Pause.h"
#include "data/Workspace.h"

namespace ism {

inline constexpr const char* kShipBranchDir = "VES_DATA";

struct ExchangeHooks {
  // Turns the document view of the documents window off (its viewer holds the vessel's files).
  std::function<void()> close_view;
  // Rebuilds the documents window's operative tree on the node of key (empty: keep selection).
  std::function<void(const QString& key)> refresh_oleuser;
};

struct ExchangeResult {
  bool ok = false;
  // Why it was refused, for the caller to show; empty when the user cancelled a question.
  QString message;
  QString path;   // the package made, when there is one
  int count = 0;  // documents copied, exported or imported

  static ExchangeResult refused(QString text) { return {false, std::move(text), {}, 0}; }
  static ExchangeResult cancelled() { return {}; }
};

class ExchangeSite {
 public:
  // vessel: the vessel's name as the reference holds it; branch: its branch directory.
  ExchangeSite(Globals& g, Prompter& prompter, const Clock& clock, QString vessel, QString branch,
               ExchangeHooks hooks = {});
  ExchangeSite(const ExchangeSite&) = delete;
  ExchangeSite& operator=(const ExchangeSite&) = delete;

  DataEnv& env() { return env_; }
  Globals& g() { return env_.g; }
  Prompter& prompter() { return env_.prompter; }
  bool on_board() const { return env_.g.is_ship; }
  const QString& vessel() const { return vessel_; }  // trimmed
  const QString& branch() const { return branch_; }
  const ExchangeHooks& hooks() const { return hooks_; }

  // The current calendar year, four digits.
  QString current_year() const;
  QDate today() const;
  // SPR_soft \ branch: the vessel data directory.
  QString vessel_dir() const;
  // The relative path the opener resolves a year's tables with: branch \ year.
  QString year_path(const QString& year) const;
  // SPR_user \ branch \ year.
  QString year_dir(const QString& year) const;
  // True when the year's USERDOCS exists.
  bool has_year(const QString& year) const;

  // Progress of long work through the prompter, passed on only when it has moved by a step
  // (or reached the end), so that thousands of records do not flood the display.
  bool progress(double fraction, const QString& text);

  // The wait for the archiver: the caller's plan from the table of waits, unless a shorter
  // limit has been set (tests of a hanging archiver).
  WaitPlan wait(const WaitPlan& plan) const { return wait_override_ ? *wait_override_ : plan; }
  void set_wait_override(std::optional<WaitPlan> plan) { wait_override_ = plan; }

  void close_view() const;
  void refresh(const QString& key) const;

 private:
  Workspace ws_;
  Pause pause_;
  DataEnv env_;
  QString vessel_;
  QString branch_;
  ExchangeHooks hooks_;
  int shown_percent_ = -1;
  std::optional<WaitPlan> wait_override_;
};

// The vessel of the installation on board (SPR_city) and, in the office, the branch directory
// of a vessel named in the vessel reference; empty when there is no such vessel.
QString office_vessel_branch(DataEnv& env, const QString& vessel);
// The names of the vessel reference (trimmed), in record order.
QStringList office_vessels(DataEnv& env);

}  // namespace ism
