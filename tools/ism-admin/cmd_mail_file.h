// The mail centre's file commands (mail-archive, mail-unarchive, mail-delete): the package's
// row in the list it lies in, then the window's action on it.
#pragma once

#include "Command.h"
#include "settings/Globals.h"

namespace ism::admin {

int mail_file_command(Context& ctx, const Globals& g, const QString& file, const char* command);

}  // namespace ism::admin
