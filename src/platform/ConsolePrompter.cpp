/*
 * Answers the program's prompts on a console: text goes to stderr and typed replies come from
 * stdin. Questions are settled by the mode where it is Yes or No, and otherwise by a typed line.
 * All reading passes through one helper that gives up when stdin is not a terminal, so a piped or
 * redirected run never waits for input.
 */
#include "platform/ConsolePrompter.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace ism {
namespace {

bool is_positive(Button b) { return b == Button::Yes || b == Button::Ok || b == Button::Retry; }

Button positive_of(Buttons bs) {
  switch (bs) {
    case Buttons::Ok:
    case Buttons::OkCancel:
      return Button::Ok;
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
      return Button::Yes;
    case Buttons::RetryCancel:
    case Buttons::AbortRetryIgnore:
      return Button::Retry;
  }
  return Button::Ok;
}

// Picks the button that backs out. YesNoCancel gives Cancel, not No, and a lone Ok button gives Ok
// because there is no other choice.
Button negative_of(Buttons bs) {
  switch (bs) {
    case Buttons::Ok:
      return Button::Ok;
    case Buttons::YesNo:
      return Button::No;
    case Buttons::AbortRetryIgnore:
      return Button::Abort;
    default:
      return Button::Cancel;
  }
}

// nullopt means no terminal or end of input; an empty string means the user just pressed Enter.
// Callers treat the two differently.
std::optional<std::string> read_line() {
  if (!isatty(STDIN_FILENO)) return std::nullopt;
  std::string line;
  if (!std::getline(std::cin, line)) return std::nullopt;
  return line;
}

}  // namespace

void ConsolePrompter::do_message(const QString& text, Icon) {
  std::fprintf(stderr, "%s: %s\n", qUtf8Printable(title()), qUtf8Printable(text));
}

Button ConsolePrompter::do_question(const QString& text, Buttons buttons, Button default_button,
                                    Icon) {
  std::fprintf(stderr, "%s: %s", qUtf8Printable(title()), qUtf8Printable(text));
  Button chosen = default_button;
  if (mode_ == Mode::Yes) {
    chosen = positive_of(buttons);
  } else if (mode_ == Mode::No) {
    chosen = negative_of(buttons);
  } else {
    // Only the first character counts: "yes" and "Y" pick the positive button, and other text,
    // even "ok", picks the negative one. An empty line or no terminal leaves the default button.
    std::fprintf(stderr, " [y/n] ");
    if (auto line = read_line(); line && !line->empty())
      chosen = (line->front() == 'y' || line->front() == 'Y') ? positive_of(buttons)
                                                              : negative_of(buttons);
  }
  // The log shows yes or no whatever the button set, so Retry appears as "yes" and Ignore as "no".
  std::fprintf(stderr, " -> %s\n", is_positive(chosen) ? "yes" : "no");
  return chosen;
}

void ConsolePrompter::status(const QString& text) {
  if (!text.isEmpty()) std::fprintf(stderr, "%s\n", qUtf8Printable(text));
}

bool ConsolePrompter::progress(double fraction, const QString& text) {
  // Adding 0.5 before the cast rounds to the nearest percent: 0.336 prints as 34.
  std::fprintf(stderr, "%3d%% %s\n", static_cast<int>(fraction * 100 + 0.5), qUtf8Printable(text));
  return true;
}

// The typed path is returned unchecked, and the unnamed arguments have no effect. An empty line
// counts as no choice.
std::optional<QString> ConsolePrompter::choose_file(const QString& caption, const QString&,
                                                    const QString&, bool) {
  std::fprintf(stderr, "%s: ", qUtf8Printable(caption));
  if (auto line = read_line(); line && !line->empty()) return QString::fromStdString(*line);
  return std::nullopt;
}

std::optional<QString> ConsolePrompter::choose_folder(const QString& caption,
                                                      const QString& start) {
  return choose_file(caption, start, {}, false);
}

std::optional<QString> ConsolePrompter::input(const QString& caption, const QString& prompt,
                                              const QString& initial, bool) {
  std::fprintf(stderr, "%s %s: ", qUtf8Printable(caption), qUtf8Printable(prompt));
  // Unlike choose_file, an empty line accepts the initial value; only a failed read gives nullopt.
  if (auto line = read_line()) return line->empty() ? initial : QString::fromStdString(*line);
  return std::nullopt;
}

}  // namespace ism
