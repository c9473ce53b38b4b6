// The pictures of menu bars and toolbar buttons. An installation may keep its own files in the
// pictures directory (SPR_pict) under the names the menu table gives; when a file is missing
// the program draws its own picture of that name, so a menu never shows a blank.
#pragma once

#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>

namespace ism {

// The picture named file ("init_16.bmp"): the file in pict_dir when present (name matched
// without regard to case), otherwise the built-in drawing.
QIcon menu_picture(const QString& file, const QString& pict_dir);

// The built-in 16 by 16 drawing of a picture name; every name has one.
QImage draw_menu_picture(const QString& file);

// Every picture name the menus and the toolbar use.
QStringList menu_picture_names();

// The program's window icon ("rada.ico").
QIcon program_icon();

}  // namespace ism
