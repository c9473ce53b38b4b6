// The mail centre's file commands (mail-archive, mail-unarchive, mail-delete): the package's
// row in the list it lies in, then the window's action on it.
#pragma once

#include "Command.h"
#include "cmd_data_env.h"

namespace ism::admin {

int mail_file_command(Context& ctx, DataSession& s, const QString& file, const char* command);

}  // namespace ism::admin
