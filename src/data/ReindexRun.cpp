/*
 * Turns a reindex request into a list of table files and works through them one by one, reporting
 * which were processed, skipped and repaired. run_reindex collects the jobs with add_jobs, from
 * the shared directories or from those of one branch, and hands them to Run::go. For each job
 * test_alone first obtains the table for exclusive use; do_job then removes the index file,
 * repairs or packs the table and builds the index again. A stop is kept in stop_, which ends the
 * loop and makes the outcome Cancelled. reindex_sources lists the branches a request can name.
 */
#include "data/ReindexRun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>

#include "data/Catalogue.h"
#include "data/ErrLock.h"
#include "data/IndexFiles.h"
#include "data/Messages.h"
#include "data/Opener.h"
#include "data/Records.h"
#include "data/Reindex.h"
#include "platform/Paths.h"
#include "xbase/Table.h"

namespace ism {
namespace {

// The tables of a step, by logical name, in the order they are done.
const QStringList& class_tables() {
  static const QStringList names = {QStringLiteral("FIND_KEY"), QStringLiteral("FIND_DOC"),
                                    QStringLiteral("VESSEL"),   QStringLiteral("USERLIST"),
                                    QStringLiteral("ISM_REM"),  QStringLiteral("ISM_TYP")};
  return names;
}

// Number 1 carries no digit in its name: the list is HEAD, DOCUM12 down to DOCUM2, DOCUM, then the
// TEMPLAT names in the same way, 25 in all.
QStringList base_tables() {
  QStringList names{QStringLiteral("HEAD")};
  for (int i = 12; i >= 1; --i)
    names << (i == 1 ? QStringLiteral("DOCUM") : QStringLiteral("DOCUM%1").arg(i));
  for (int i = 12; i >= 1; --i)
    names << (i == 1 ? QStringLiteral("TEMPLAT") : QStringLiteral("TEMPLAT%1").arg(i));
  return names;
}

const QStringList& year_tables() {
  static const QStringList names = {QStringLiteral("USERDOCS"), QStringLiteral("USERBMP"),
                                    QStringLiteral("USERJOUR"), QStringLiteral("NONCONF"),
                                    QStringLiteral("PERSON")};
  return names;
}

// One table to do, found before the run so that the progress bar knows the whole.
struct Job {
  QString path;
  // Not null in a job made by add_jobs, which leaves out names the catalogue does not know; do_job
  // relies on this.
  const CatalogueEntry* entry = nullptr;
  bool repair = false;
};

// Alone lets do_job go on, Skip puts the table in the skipped list and continues with the next
// job, Stop ends the whole run.
enum class Access { Alone, Skip, Stop };

// Catalogue directories may be stored with trailing blanks and backslashes; the blanks must go
// before anything is joined to the path.
QString native(QString p) {
  p = trim_right(p);
  p.replace(u'\\', u'/');
  return p;
}

// Serves a single run. It keeps the request by reference, so the request must outlive it, and
// stop_ is not reset, so another go after a stop would end at once.
class Run {
 public:
  Run(DataEnv& env, const ReindexRequest& request) : env_(env), request_(request) {}

  ReindexReport go(const std::vector<Job>& jobs) {
    for (size_t i = 0; i < jobs.size(); ++i) {
      if (stopped()) break;
      // The bar shows the share done before this table: four jobs give 0, 0.25, 0.5 and 0.75. An
      // empty list never reaches the division.
      show(jobs[i].path, static_cast<double>(i) / static_cast<double>(jobs.size()));
      do_job(jobs[i]);
      if (stop_) break;
    }
    // The empty path resets the reindex window; without a window show ignores it.
    show(QString(), 0);
    report_.outcome = stop_ ? ReindexOutcome::Cancelled : ReindexOutcome::Complete;
    // The user journal records the run here (TO_JOUR) once it is on this branch.
    env_.prompter.message(stop_ ? reindex_cancelled_message() : reindex_complete_message(),
                          stop_ ? Icon::Stop : Icon::Information);
    return report_;
  }

 private:
  // Once stop_ is set the callback is not asked again, so a stop cannot be withdrawn. A request
  // without a callback is never cancelled this way.
  bool stopped() {
    if (!stop_ && request_.cancelled && request_.cancelled()) stop_ = true;
    return stop_;
  }

  void show(const QString& path, double fraction) {
    if (env_.reindex) {
      env_.reindex->show_file(path);
      env_.reindex->shape_col(fraction);
    } else if (!path.isEmpty()) {
      env_.prompter.progress(fraction, path);
    }
  }

  // Waits until the table can be opened alone, or the user skips it or stops the run. A table
  // that is damaged rather than in use is repaired when the run repairs, else skipped with the
  // open error.
  Access test_alone(const Job& job) {
    const qint64 started = env_.clock.now().toMSecsSinceEpoch();
    bool waiting = false;
    for (;;) {
      xbase::OpenOptions options;
      options.mode = xbase::OpenMode::Exclusive;
      auto t = xbase::Table::open(job.path.toStdString(), options);
      // The table opened for the test is released when t leaves scope, which lets do_job open it
      // exclusively again.
      if (t) {
        if (waiting) env_.prompter.status(QString());
        return Access::Alone;
      }
      if (t.error().kind != xbase::ErrorKind::InUse) {
        if (waiting) env_.prompter.status(QString());
        // A damaged table may still be readable by rep_table, which opens it in its own way, so
        // the failed open does not rule it out here.
        if (job.repair) return Access::Alone;
        err_check_open(env_, QString::fromStdString(t.error().message), job.path);
        return Access::Skip;
      }
      if (!waiting) {
        env_.prompter.status(msg::waiting_file(job.path));
        waiting = true;
      }
      const bool escape = wait_for_escape(env_.prompter, env_.clock, env_.pause, 1.0);
      if (stopped()) return Access::Stop;
      const double waited = (env_.clock.now().toMSecsSinceEpoch() - started) / 1000.0;
      // With ask_after_seconds at 10, a wait of 4 seconds leads to another attempt, while Esc or a
      // wait of 10 seconds brings up the question.
      if (!escape && waited < request_.ask_after_seconds) continue;
      switch (env_.prompter.question(reindex_locked_question(job.path), Buttons::AbortRetryIgnore,
                                     Button::Ignore, Icon::Question)) {
        case Button::Retry:
          // Starting over takes a new start time, so the full ask_after_seconds pass again before
          // the next question.
          return test_alone(job);
        case Button::Abort:
          env_.prompter.status(QString());
          return Access::Stop;
        default:
          env_.prompter.status(QString());
          return Access::Skip;
      }
    }
  }

  void do_job(const Job& job) {
    switch (test_alone(job)) {
      case Access::Stop:
        // The table the run stopped at has not been changed and appears in none of the report's
        // lists.
        stop_ = true;
        return;
      case Access::Skip:
        report_.skipped << job.path;
        return;
      case Access::Alone:
        break;
    }
    if (auto cdx = find_path(index_file_of(job.path))) QFile::remove(*cdx);
    // A repair that returns false only keeps the table out of the repaired list; the steps below
    // are carried out all the same.
    if (job.repair && rep_table(env_, job.path)) report_.repaired << job.path;
    xbase::OpenOptions options;
    options.mode = xbase::OpenMode::Exclusive;
    auto t = xbase::Table::open(job.path.toStdString(), options);
    // The open error is carried on as a Status, so each following step runs only while all before
    // it succeeded, and the first error is the one reported.
    xbase::Status st = t ? xbase::Status{} : xbase::Status{t.error()};
    // Packing first, so that the index is built once, over the records that stay.
    if (st.ok() && !job.repair) st = (*t)->pack();
    if (st.ok() && job.entry->has_index()) st = index_files::build(**t, job.entry->tags);
    if (st.ok()) st = (*t)->close();
    if (!st.ok()) {
      err_check_open(env_, QString::fromStdString(st.error().message), job.path);
      // Failures land in the same list as the tables the user chose to skip, and the run goes on
      // with the next job.
      report_.skipped << job.path;
      return;
    }
    report_.processed << job.path;
  }

  DataEnv& env_;
  const ReindexRequest& request_;
  ReindexReport report_;
  bool stop_ = false;
};

// Appends, so the order of the calls is the order of the work. Unknown names and absent files are
// left out silently and count neither in the report nor in the progress.
void add_jobs(std::vector<Job>& jobs, const QString& dir, const QStringList& names, bool repair) {
  for (const QString& name : names) {
    const CatalogueEntry* e = catalogue::find(name);
    if (!e) continue;
    const QString path = resolve_path(join_path(dir, e->file));
    if (!file_exists(path)) continue;
    jobs.push_back(Job{path, e, repair});
  }
}

}  // namespace

QString reindex_complete_message() { return QStringLiteral("Reindex Is Complete"); }
QString reindex_cancelled_message() { return QStringLiteral("Reindex Has Been Stopped ..."); }
QString reindex_locked_question(const QString& path) {
  return QStringLiteral("File ") + path.trimmed() +
         QStringLiteral(" Is Used On Another Workstation.\r\n") +
         QStringLiteral("Retry - Go On Waiting, Ignore - Skip This File, Abort - Stop Reindex");
}

std::vector<ReindexSource> reindex_sources(DataEnv& env) {
  // The empty branch of this first entry is what run_reindex takes for the manuals.
  std::vector<ReindexSource> list{{QStringLiteral("Руководства"), QString()}};
  if (env.g.is_ship) {
    list.push_back({QStringLiteral("Документы Подразделения"), QStringLiteral("VES_DATA")});
    return list;
  }
  const CatalogueEntry* e = catalogue::find(QStringLiteral("VESSEL"));
  const QString path = table_path(env, *e, {});
  if (!file_exists(path)) return list;
  // Read and closed at once: the reference is among the tables the window reindexes.
  xbase::OpenOptions options;
  options.read_only = true;
  auto t = xbase::Table::open(path.toStdString(), options);
  // A vessel reference that cannot be read is no error here: the list simply keeps what it has so
  // far.
  if (!t) return list;
  xbase::Table& table = **t;
  const int f_name = table.field_index("shipname");
  const int f_dir = table.field_index("dir_br");
  if (f_name < 0 || f_dir < 0) return list;
  for (xbase::Status st = table.top(); st.ok() && !table.eof(); st = table.skip()) {
    auto dir = table.get_string(f_dir);
    auto name = table.get_string(f_name);
    if (!dir || !name) continue;
    const QString branch = QString::fromStdString(*dir).trimmed();
    // A vessel without a directory would look like the manuals to run_reindex, so it must not get
    // into the list.
    if (branch.isEmpty()) continue;
    list.push_back({QString::fromStdString(*name).trimmed(), branch});
  }
  return list;
}

QStringList branch_years(const DataEnv& env, const QString& branch) {
  const QString base = resolve_path(join_path(native(env.g.SPR_user), branch.trimmed()));
  static const QRegularExpression four_digits(QStringLiteral("^\\d{4}$"));
  QStringList years;
  for (const QString& name : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (!four_digits.match(name).hasMatch()) continue;
    const QDir year(join_path(base, name));
    if (!year.entryList({QStringLiteral("*.dbf"), QStringLiteral("*.DBF")}, QDir::Files).isEmpty())
      years << name;
  }
  // Names of four digits sort as text just as they do as numbers, so this gives 2024, 2023, 2022.
  std::sort(years.begin(), years.end(), std::greater<>());
  return years;
}

ReindexReport run_reindex(DataEnv& env, const ReindexRequest& request) {
  std::vector<Job> jobs;
  // Only the year tables of a branch take request.repair; the references and the five bases are
  // added with false whatever the request says.
  if (request.branch.isEmpty()) {
    if (request.classes) add_jobs(jobs, native(env.g.SPR_klas), class_tables(), false);
    if (request.bases)
      for (int b = 1; b <= 5; ++b) add_jobs(jobs, native(env.g.base_dir(b)), base_tables(), false);
  } else {
    const QString branch_dir = join_path(native(env.g.SPR_soft), request.branch.trimmed());
    if (request.classes)
      add_jobs(jobs, resolve_path(join_path(branch_dir, QStringLiteral("CLASS"))), class_tables(),
               false);
    const QString user_dir =
        resolve_path(join_path(native(env.g.SPR_user), request.branch.trimmed()));
    for (const QString& year : branch_years(env, request.branch)) {
      // With from_year 2022 the years 2022 and later stay; 0 lets all of them through.
      if (request.from_year > 0 && year.toInt() < request.from_year) continue;
      add_jobs(jobs, join_path(user_dir, year), year_tables(), request.repair);
    }
  }
  Run run(env, request);
  // An empty job list also goes through here and ends with the completion message.
  return run.go(jobs);
}

}  // namespace ism
