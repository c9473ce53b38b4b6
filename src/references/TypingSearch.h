// Search by typing in a reference grid: which keys extend or shorten the search text, which
// move, which press OK, and which the grid handles itself. The search text is shown in the
// read-only box "ПОИСК"; a search that finds nothing keeps both the row and the box text.
#pragma once

#include <QString>
#include <Qt>

namespace ism {

enum class TypingAction {
  Default,   // the grid's own handling (keys with Shift, Alt or Ctrl)
  Search,    // seek `text` as a prefix of the order's key
  Navigate,  // move (`nav`) and clear the search box
  PressOk,   // Enter: OK when it is enabled
  Consume,   // nothing happens
};

enum class TypingNav { Up, Down, PageUp, PageDown, Home, End };

struct TypingDecision {
  TypingAction action = TypingAction::Consume;
  QString text;  // Search: the new search text
  TypingNav nav = TypingNav::Down;
};

// The key code of Backspace in the grid's key handler.
inline constexpr int kBackspaceCode = 127;

// Decides what a key does. key: a Qt::Key; text: the character the key typed (may be
// empty); box: the search box's current text.
TypingDecision typing_key(int key, Qt::KeyboardModifiers modifiers, const QString& text,
                          const QString& box);

// Where the search looks: the table's order key (prefix), or the name field from the top.
class TypingSearchTarget {
 public:
  virtual ~TypingSearchTarget() = default;
  // Moves to the first row whose key begins with text and answers true; on no match the
  // target stays on the row it was on and answers false.
  virtual bool find_prefix(const QString& text) = 0;
};

// Runs a Search decision: the text the search box shows afterwards (the new text when found,
// the old box text otherwise).
QString run_typing_search(TypingSearchTarget& target, const QString& box, const QString& text);

}  // namespace ism
