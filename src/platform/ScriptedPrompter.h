// A Prompter for tests: answers come from a queue, every text shown is recorded so that tests
// can assert exact messages. An unanswered question takes its default button and is recorded
// as such; an unanswered entry is cancelled.
#pragma once

#include <QList>
#include <deque>

#include "platform/Prompter.h"

namespace ism {

class ScriptedPrompter final : public Prompter {
 public:
  struct Shown {
    enum class Kind { Message, Question, Status, Progress, File, Folder, Input } kind;
    QString text;
    Icon icon = Icon::None;
    QString title;
  };

  // Queue answers, consumed in order by question() / choose_*() / input().
  void answer(Button b) { buttons_.push_back(b); }
  void answer_text(std::optional<QString> t) { texts_.push_back(std::move(t)); }
  // Esc presses reported by the next escape_pressed() calls.
  void press_escape(int times = 1) { escapes_ += times; }
  // Stop long work at the n-th progress call (0 = never).
  void stop_progress_at(int call) { stop_at_ = call; }

  void status(const QString& text) override;
  bool escape_pressed() override;
  bool progress(double fraction, const QString& text) override;
  std::optional<QString> choose_file(const QString& caption, const QString& start,
                                     const QString& filter, bool for_saving) override;
  std::optional<QString> choose_folder(const QString& caption, const QString& start) override;
  std::optional<QString> input(const QString& caption, const QString& prompt,
                               const QString& initial, bool secret) override;

  const QList<Shown>& shown() const { return shown_; }
  // Texts of messages and questions only, in order.
  QStringList dialogs() const;
  QStringList statuses() const;
  QList<double> fractions() const { return fractions_; }
  void clear() {
    shown_.clear();
    fractions_.clear();
  }
  bool answers_left() const { return !buttons_.empty() || !texts_.empty(); }

 protected:
  void do_message(const QString& text, Icon icon) override;
  Button do_question(const QString& text, Buttons buttons, Button default_button,
                     Icon icon) override;

 private:
  std::optional<QString> next_text();

  QList<Shown> shown_;
  QList<double> fractions_;
  std::deque<Button> buttons_;
  std::deque<std::optional<QString>> texts_;
  int escapes_ = 0;
  int stop_at_ = 0;
  int progress_calls_ = 0;
};

}  // namespace ism
