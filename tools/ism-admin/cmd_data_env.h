// The data-layer commands' shared set-up: the globals of the installation named by
// --installation (its settings file read over the defaults of a new installation, then
// init_public), the workspace and the console prompter.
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

// nullptr (after printing why) when the installation cannot be used.
std::unique_ptr<DataSession> open_data_session(Context& ctx);

}  // namespace ism::admin
