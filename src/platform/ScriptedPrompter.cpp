/*
 * Plays back prepared answers and keeps a log of what would have been shown. Each prompt first
 * appends to shown_, then takes its answer from the front of a queue: questions use buttons_,
 * while file, folder and text prompts share texts_. Nothing here blocks or opens a window.
 */
#include "platform/ScriptedPrompter.h"

namespace ism {

void ScriptedPrompter::do_message(const QString& text, Icon icon) {
  shown_.append({Shown::Kind::Message, text, icon, title()});
}

Button ScriptedPrompter::do_question(const QString& text, Buttons, Button default_button,
                                     Icon icon) {
  shown_.append({Shown::Kind::Question, text, icon, title()});
  // An empty queue returns the caller's default and leaves no mark in the log that it was used.
  if (buttons_.empty()) return default_button;
  Button b = buttons_.front();
  buttons_.pop_front();
  return b;
}

void ScriptedPrompter::status(const QString& text) {
  shown_.append({Shown::Kind::Status, text, Icon::None, {}});
}

bool ScriptedPrompter::escape_pressed() {
  if (escapes_ <= 0) return false;
  --escapes_;
  return true;
}

bool ScriptedPrompter::progress(double fraction, const QString& text) {
  shown_.append({Shown::Kind::Progress, text, Icon::None, {}});
  fractions_.append(fraction);
  ++progress_calls_;
  // With stop_at_ 3, calls 1 and 2 return true, call 3 and later ones return false. The count runs
  // over the prompter's lifetime; clear() does not reset it.
  return stop_at_ == 0 || progress_calls_ < stop_at_;
}

// A queued nullopt and an empty queue look the same to the caller: both mean cancelled.
std::optional<QString> ScriptedPrompter::next_text() {
  if (texts_.empty()) return std::nullopt;
  auto t = texts_.front();
  texts_.pop_front();
  return t;
}

std::optional<QString> ScriptedPrompter::choose_file(const QString& caption, const QString&,
                                                     const QString&, bool) {
  shown_.append({Shown::Kind::File, caption, Icon::None, {}});
  return next_text();
}

std::optional<QString> ScriptedPrompter::choose_folder(const QString& caption, const QString&) {
  shown_.append({Shown::Kind::Folder, caption, Icon::None, {}});
  return next_text();
}

std::optional<QString> ScriptedPrompter::input(const QString& caption, const QString&,
                                               const QString&, bool) {
  shown_.append({Shown::Kind::Input, caption, Icon::None, {}});
  return next_text();
}

QStringList ScriptedPrompter::dialogs() const {
  QStringList out;
  for (const auto& s : shown_)
    if (s.kind == Shown::Kind::Message || s.kind == Shown::Kind::Question) out << s.text;
  return out;
}

QStringList ScriptedPrompter::statuses() const {
  QStringList out;
  for (const auto& s : shown_)
    if (s.kind == Shown::Kind::Status) out << s.text;
  return out;
}

}  // namespace ism
