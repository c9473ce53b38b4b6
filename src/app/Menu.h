// The main menu as data: the three pads with every bar's prompt, picture, key, enabling condition
// and action, and the pure evaluation of the conditions for a given state. The window builds its
// menus from this table and asks menu_enabled() each time a popup opens, so the rights rules are
// tested here without a display.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <string_view>

namespace ism {

// What the enabling conditions look at, gathered by the application object when a popup opens.
struct MenuState {
  int user_rht = 0;             // rights level of the user logged in, 0..7
  bool documents_open = false;  // the documents window (oFormIsm) is open
  bool branch_chosen = false;   // its mbranch is not empty
  bool vessel_chosen = false;   // its mves is not empty
  bool pages_ready = false;     // a template node is selected and the pages window is open
  bool editlibr = false;        // korv_editlibr is "YES"
};

// The "enabled when" column: every listed requirement must hold.
//   W documents window open; B W and a branch chosen; V B and a vessel chosen; N documents window
//   not open; S W, a template node selected and the pages window open; R>=n rights at least n;
//   R!=6 rights other than the manager's; L korv_editlibr is "YES".
struct MenuCondition {
  bool w = false;
  bool b = false;
  bool v = false;
  bool n = false;
  bool s = false;
  bool l = false;
  bool not_manager = false;
  int min_rht = 0;

  // Parses the blank-separated tokens above ("W R>=2 R!=6"); an empty text means always.
  // REQUIRES: only the tokens above (an unknown token is a programming error and asserts).
  static MenuCondition parse(std::string_view text);
  // The same tokens back, in a fixed order (for messages and test names).
  QString text() const;
};

bool menu_enabled(const MenuCondition& when, const MenuState& state);

// What a bar does: a command name the application object dispatches, with its arguments.
// "DoSinglForm" opens a single-instance window (arguments: name, mode); names with a window
// prefix ("oFormIsm.rename_doc") call that window's method; others are commands and forms.
struct MenuAction {
  QString command;
  QStringList args;
};

struct MenuBar {
  int bar = 0;
  QString prompt;   // empty for a separator
  QString picture;  // file name in the pictures directory
  QString key;      // shortcut as shown ("Ctrl+Q"), empty when none
  MenuCondition when;
  MenuAction action;

  bool is_separator() const { return prompt.isEmpty(); }
};

struct MenuPad {
  QString prompt;  // "Оперативная информация"
  QString popup;   // "bar_ism"
  QList<MenuBar> bars;
};

// The three pads in their order. The vessel or office variant of bars 26 to 28 is chosen here,
// once, when the menu is built.
QList<MenuPad> main_menu(bool is_ship);

// The bar of a popup, or nullptr.
const MenuBar* find_bar(const QList<MenuPad>& pads, const QString& popup, int bar);

// The shortcut menu of text controls (edtshort). Prompts keep the "\<" access-key marker.
struct ShortcutItem {
  QString prompt;
  QString message;
  QString key;
  QString action;  // "font", "cut", "copy", "paste", "clear"; empty for the separator
};
QList<ShortcutItem> edtshort_menu();

// "\<Font..." -> "&Font..." for the toolkit.
QString access_key_prompt(const QString& prompt);

}  // namespace ism
