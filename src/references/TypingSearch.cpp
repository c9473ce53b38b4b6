/*
 * Maps a key press to a decision and leaves carrying it out to the caller. The tests run in order:
 * modifiers, movement keys, Enter and Backspace, then typed characters; whatever is left is
 * consumed.
 */
#include "references/TypingSearch.h"

#include <utility>

namespace ism {

namespace {

bool searchable(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('.'); }

}  // namespace

TypingDecision typing_key(int key, Qt::KeyboardModifiers modifiers, const QString& text,
                          const QString& box) {
  TypingDecision d;
  if (modifiers & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier)) {
    d.action = TypingAction::Default;
    return d;
  }
  static constexpr std::pair<int, TypingNav> kNavigation[] = {
      {Qt::Key_Up, TypingNav::Up},         {Qt::Key_Down, TypingNav::Down},
      {Qt::Key_PageUp, TypingNav::PageUp}, {Qt::Key_PageDown, TypingNav::PageDown},
      {Qt::Key_Home, TypingNav::Home},     {Qt::Key_End, TypingNav::End},
  };
  for (const auto& [nav_key, nav] : kNavigation) {
    if (key == nav_key) {
      d.action = TypingAction::Navigate;
      d.nav = nav;
      return d;
    }
  }
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      d.action = TypingAction::PressOk;
      return d;
    case Qt::Key_Backspace:
    case kBackspaceCode: {
      d.action = TypingAction::Search;
      // "AB" becomes "A". For an empty box left(-1) returns the whole string, which is empty too.
      const QString trimmed = box.trimmed();
      d.text = trimmed.left(trimmed.size() - 1);
      return d;
    }
    default:
      break;
  }
  if (text.size() == 1 && searchable(text.at(0))) {
    d.action = TypingAction::Search;
    // The joined text is upper-cased: box "AB" and typed "c" give "ABC".
    d.text = (box.trimmed() + text).toUpper();
    return d;
  }
  d.action = TypingAction::Consume;
  return d;
}

QString run_typing_search(TypingSearchTarget& target, const QString& box, const QString& text) {
  // box must still be the text from before the key, since it is the fallback.
  return target.find_prefix(text) ? text : box;
}

}  // namespace ism
