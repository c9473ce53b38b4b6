// The per-user home directory, chosen once at start: the pattern in "homedir.txt" of SPR_soft
// (code page 866, taken as it is, "{USER}" replaced by the user name) when it names a
// directory that holds files, otherwise the user's home directory. It holds the per-user
// memory file "korv_" + the first three letters of comp_name + ".mem" and the user's resource
// store, two files named after the same letters ("korv_XXX.dbf", "korv_XXX.fpt"), copied from
// the template "korv_res.dbf" / "korv_res.fpt" in SPR_soft when either is missing.
#pragma once

#include <QString>

#include "settings/Globals.h"

namespace ism {

struct HomeDir {
  QString dir;             // with a trailing separator
  QString home_mem;        // dir + "korv_XXX.mem"
  QString resource_store;  // dir + "korv_XXX.dbf" when both files exist, else empty
};

// The three letters of the per-user file names.
QString home_letters(const Globals& g);

// Applies the rule for g.user_name, g.comp_name and g.SPR_soft; copies the resource template.
HomeDir choose_home_dir(const Globals& g);

}  // namespace ism
