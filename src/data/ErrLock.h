// err_lock: what happens after a step that touches a file or a lock has failed. A step is
// retried until it succeeds, or until the user gives it up (Cancel, with a positive wait) or
// ends the program (Esc and Yes, which throws ProgramExit). With wait 0 the engine tries a
// lock once and the waiting goes on here, with a transient message; with a positive wait the
// engine retries for that many seconds and then the user is asked.
//
// A damaged file (Corrupt) is never retried: its message is shown and the step given up.
// Engine errors map onto the cases as follows: InUse is "in use by another workstation" (file
// or record, as the step says); an Io error with EACCES or EPERM is "access denied" (a file
// case); everything else is shown with the engine's message and its number, which is the
// operating system's error number when there is one and 1000 + the error kind otherwise.
#pragma once

#include <QString>

#include "data/DataEnv.h"
#include "xbase/Result.h"

namespace ism {

enum class LockTarget { File, Record };

int error_number(const xbase::Error& error);

class ErrLock {
 public:
  // `path` names the file for the file messages.
  ErrLock(DataEnv& env, double wait, LockTarget target, QString path);
  ~ErrLock();  // removes the waiting message if one was shown
  ErrLock(const ErrLock&) = delete;
  ErrLock& operator=(const ErrLock&) = delete;

  // Decides after a failed step: true repeats it, false gives it up.
  // Throws ProgramExit when the user ends the program.
  bool handle(const xbase::Error& error);

  // Runs step until it succeeds or handle() gives up; returns the last status.
  template <typename Step>
  xbase::Status run(Step&& step) {
    for (;;) {
      xbase::Status st = step();
      if (st.ok() || !handle(st.error())) return st;
    }
  }

  bool message_shown() const { return shown_; }

 private:
  DataEnv& env_;
  double wait_;
  LockTarget target_;
  QString path_;
  bool shown_ = false;
};

// "Do You Want To Quit ?": Yes throws ProgramExit.
void ask_quit(DataEnv& env);

}  // namespace ism
