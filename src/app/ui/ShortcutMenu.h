// `edtshort`: the shortcut menu of text controls: the font choice and the clipboard commands.
#pragma once

#include <QFont>
#include <QPoint>
#include <functional>

class QMenu;
class QWidget;

namespace ism {

// Builds the shortcut menu for control (a QLineEdit or QPlainTextEdit; others get the font
// choice only). The caller owns the menu.
QMenu* build_edtshort(QWidget* control, QWidget* parent = nullptr);

// Pops the menu up at pos (global) for control.
void edtshort(QWidget* control, const QPoint& pos);

// The font choice: asks for a font starting from the control's; a cancelled choice changes
// nothing. Otherwise the control takes the chosen family, size, bold and italic.
// choose replaces the standard font dialog in tests.
using FontChooser = std::function<bool(const QFont& initial, QFont& chosen)>;
void edtshort_font(QWidget* control, const FontChooser& choose = {});

}  // namespace ism
