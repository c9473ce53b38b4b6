// How logic talks to the user. Logic never shows a widget itself: it calls a Prompter, which the
// program implements with Qt dialogs, the tests with a script of answers and the command-line
// tools with the console. Every message box is titled with the program name set by set_title().
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace ism {

enum class Icon { None, Stop, Question, Exclamation, Information };

enum class Button { None, Ok, Cancel, Yes, No, Retry, Abort, Ignore };

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

class Prompter {
 public:
  virtual ~Prompter() = default;

  // The caption of every message box (the program name).
  void set_title(const QString& title) { title_ = title; }
  const QString& title() const { return title_; }

  // A modal message with one OK button.
  void message(const QString& text, Icon icon = Icon::Information) { do_message(text, icon); }

  // A modal question; returns the button chosen (the default on Enter, Cancel/No on Esc).
  Button question(const QString& text, Buttons buttons, Button default_button,
                  Icon icon = Icon::Question) {
    return do_question(text, buttons, default_button, icon);
  }

  // A transient wait or status text ("Waiting File ..."); an empty text clears it.
  virtual void status(const QString& text) = 0;

  // Polled during waits: true once if the user pressed Esc since the last call.
  virtual bool escape_pressed() = 0;

  // Long work: fraction 0..1 with a caption. Returns false if the user asked to stop.
  virtual bool progress(double fraction, const QString& text) = 0;

  // File and folder choice; nullopt when the user cancels.
  virtual std::optional<QString> choose_file(const QString& caption, const QString& start,
                                             const QString& filter, bool for_saving) = 0;
  virtual std::optional<QString> choose_folder(const QString& caption, const QString& start) = 0;

  // A text or password entry; nullopt when the user cancels.
  virtual std::optional<QString> input(const QString& caption, const QString& prompt,
                                       const QString& initial, bool secret) = 0;

 protected:
  virtual void do_message(const QString& text, Icon icon) = 0;
  virtual Button do_question(const QString& text, Buttons buttons, Button default_button,
                             Icon icon) = 0;

 private:
  QString title_ = QStringLiteral("ISM");
};

}  // namespace ism
