// Where libraries live: a library may be in any folder; the installation's own is the folder
// LIBRARY inside it (SPR_soft), and the setting SPR_libr remembers the folders opened in the
// library window, one a line. The full-text search covers all of them.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "search/Library.h"
#include "settings/Globals.h"

namespace ism {

inline constexpr char kDefaultLibraryFolder[] = "LIBRARY";

QString default_library_dir(const Globals& g);
// The installation's library first, then the remembered ones, each once; only folders that
// hold a library.
QStringList known_libraries(const Globals& g);
// Adds dir to SPR_libr unless it is the installation's library or already there. True when the
// setting changed (the caller saves the settings).
bool remember_library(Globals& g, const QString& dir);

// korv_editlibr after a user logged in: "YES" for managers and administrators (the rights of
// the keyword list), empty otherwise; it enables the menu item "Библиотека PDF".
QString korv_editlibr_for(const Globals& g);

// The folder a new element goes into: "1_" when nothing is selected, the selected element when
// it is a folder, otherwise the folder of the selected document.
QString library_add_parent(const std::vector<LibraryRow>& rows, const QString& selected_key);

}  // namespace ism
