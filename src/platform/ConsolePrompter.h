// A Prompter for the command-line tools: messages go to stderr, questions take the answer
// fixed by --yes / --no (or ask on the terminal when neither is given and stdin is a terminal;
// otherwise the default button).
#pragma once

#include "platform/Prompter.h"

namespace ism {

class ConsolePrompter final : public Prompter {
 public:
  enum class Mode { Ask, Yes, No };
  explicit ConsolePrompter(Mode mode = Mode::Ask) : mode_(mode) {}
  void set_mode(Mode mode) { mode_ = mode; }
  Mode mode() const { return mode_; }

  void status(const QString& text) override;
  bool escape_pressed() override { return false; }
  bool progress(double fraction, const QString& text) override;
  std::optional<QString> choose_file(const QString& caption, const QString& start,
                                     const QString& filter, bool for_saving) override;
  std::optional<QString> choose_folder(const QString& caption, const QString& start) override;
  std::optional<QString> input(const QString& caption, const QString& prompt,
                               const QString& initial, bool secret) override;

 protected:
  void do_message(const QString& text, Icon icon) override;
  Button do_question(const QString& text, Buttons buttons, Button default_button,
                     Icon icon) override;

 private:
  Mode mode_;
};

}  // namespace ism
