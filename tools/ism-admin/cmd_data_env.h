// The data-layer commands' shared set-up: the globals of the installation named by
// --installation (its settings file read over the defaults of a new installation, then
// init_public), the user of --user, the workspace and the console prompter.
#pragma once

#include <memory>

#include "Command.h"
#include "data/DataEnv.h"
#include "settings/Globals.h"

namespace ism::admin {

struct DataSession {
  Globals g;
  Workspace ws;
  SystemClock clock;
  Pause pause;
  std::unique_ptr<DataEnv> env;
};

// Takes the user of --user (or the installation's administrator) from the user list into
// user_name, user_code and user_rht. False (after printing why) when a named user is not in
// the list or the list cannot be read; without --user, a missing list names nobody.
bool identify_user(const Context& ctx, Globals& g);

// nullptr (after printing why) when the installation cannot be used.
std::unique_ptr<DataSession> open_data_session(Context& ctx);

}  // namespace ism::admin
