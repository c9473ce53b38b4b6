#include "references/TypingSearch.h"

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
  switch (key) {
    case Qt::Key_Up:
      d.action = TypingAction::Navigate;
      d.nav = TypingNav::Up;
      return d;
    case Qt::Key_Down:
      d.action = TypingAction::Navigate;
      d.nav = TypingNav::Down;
      return d;
    case Qt::Key_PageUp:
      d.action = TypingAction::Navigate;
      d.nav = TypingNav::PageUp;
      return d;
    case Qt::Key_PageDown:
      d.action = TypingAction::Navigate;
      d.nav = TypingNav::PageDown;
      return d;
    case Qt::Key_Home:
      d.action = TypingAction::Navigate;
      d.nav = TypingNav::Home;
      return d;
    case Qt::Key_End:
      d.action = TypingAction::Navigate;
      d.nav = TypingNav::End;
      return d;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      d.action = TypingAction::PressOk;
      return d;
    case Qt::Key_Backspace:
    case kBackspaceCode: {
      d.action = TypingAction::Search;
      const QString trimmed = box.trimmed();
      d.text = trimmed.left(trimmed.size() - 1);
      return d;
    }
    default:
      break;
  }
  if (text.size() == 1 && searchable(text.at(0))) {
    d.action = TypingAction::Search;
    d.text = (box.trimmed() + text).toUpper();
    return d;
  }
  d.action = TypingAction::Consume;
  return d;
}

QString run_typing_search(TypingSearchTarget& target, const QString& box, const QString& text) {
  return target.find_prefix(text) ? text : box;
}

}  // namespace ism
