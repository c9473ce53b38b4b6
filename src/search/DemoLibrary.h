// The demo installation's PDF library: the folder LIBRARY of the installation, filled with a
// few real PDFs written here from the key areas of the ISM Code and their factors (Russian
// and English), in two folders.
//
// REQUIRES: a QGuiApplication (the PDFs are drawn with fonts); env.g is the new installation's.
#pragma once

#include "data/DataEnv.h"
#include "xbase/Result.h"

namespace ism {

xbase::Status fill_demo_library(DataEnv& env);

}  // namespace ism
