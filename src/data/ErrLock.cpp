/*
 * Decides what follows a failed step: the kind of error and the configured wait choose between
 * giving up, pausing before a repeat, and asking the user. With a wait of zero or less, handle
 * shows a status once, pauses while watching for Esc and returns true; with a positive wait, a
 * Retry or Cancel question gives the answer. The shown_ flag links the calls on one object and
 * tells the destructor whether to clear the status.
 */
#include "data/ErrLock.h"

#include <cerrno>

#include "data/Messages.h"
#include "platform/ProgramExit.h"

namespace ism {
namespace {

enum class Case { InUse, Other };

Case classify(const xbase::Error& e) {
  if (e.kind == xbase::ErrorKind::InUse) return Case::InUse;
  if (e.kind == xbase::ErrorKind::Io && (e.code == EACCES || e.code == EPERM)) return Case::InUse;
  return Case::Other;
}

}  // namespace

int error_number(const xbase::Error& error) {
  // The offset sets kinds apart from ordinary system error numbers: kind 3 without a code gives
  // 1003.
  return error.code != 0 ? error.code : 1000 + static_cast<int>(error.kind);
}

void ask_quit(DataEnv& env) {
  if (env.prompter.question(msg::want_quit(), Buttons::YesNo, Button::No, Icon::Question) ==
      Button::Yes)
    throw ProgramExit{0};
}

ErrLock::ErrLock(DataEnv& env, double wait, LockTarget target, QString path)
    : env_(env), wait_(wait), target_(target), path_(std::move(path)) {}

ErrLock::~ErrLock() {
  if (shown_) env_.prompter.status(QString());
}

bool ErrLock::handle(const xbase::Error& error) {
  // Damage does not go away by trying again: only a lock or an access may be waited for.
  if (error.kind == xbase::ErrorKind::Corrupt) {
    env_.prompter.status(
        msg::error_with_number(QString::fromStdString(error.message), error_number(error)));
    shown_ = true;
    return false;
  }
  // Denied access is worded as a file matter even when the step was locking a record.
  const bool file = target_ == LockTarget::File ||
                    (error.kind == xbase::ErrorKind::Io && classify(error) == Case::InUse);
  if (classify(error) == Case::InUse) {
    if (wait_ <= 0) {
      if (!shown_) {
        env_.prompter.status(file ? msg::waiting_file(path_) : msg::waiting_record());
        shown_ = true;
      }
      // ask_quit either throws or returns, so anything short of ending the program repeats the
      // step.
      if (wait_for_escape(env_.prompter, env_.clock, env_.pause, 1.0)) ask_quit(env_);
      return true;
    }
    const QString text = file ? msg::file_cant_be_locked(path_) : msg::record_cant_be_locked();
    return env_.prompter.question(text, Buttons::RetryCancel, Button::Retry, Icon::Stop) ==
           Button::Retry;
  }
  const QString message = QString::fromStdString(error.message);
  const int number = error_number(error);
  if (wait_ <= 0) {
    bool escape = false;
    if (!shown_) {
      env_.prompter.status(msg::waiting_error(message, number));
      shown_ = true;
      escape = wait_for_escape(env_.prompter, env_.clock, env_.pause, 2.0);
    } else {
      // Not a lock: retrying at once would only spin. Pause between attempts and keep
      // watching for Esc.
      escape = wait_for_escape(env_.prompter, env_.clock, env_.pause, 1.0);
    }
    if (escape) ask_quit(env_);
    return true;
  }
  return env_.prompter.question(msg::error_with_number(message, number), Buttons::RetryCancel,
                                Button::Retry, Icon::Stop) == Button::Retry;
}

}  // namespace ism
