// What every procedure of the data layer works with: the globals (directories, the year, the
// program name), the open tables, the prompter for messages and questions, the clock and the
// pause used while waiting for locks. The application builds one; a test builds its own.
#pragma once

#include "data/Pause.h"
#include "data/Workspace.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "settings/Globals.h"

namespace ism {

class ReindexProgress;

struct DataEnv {
  Globals& g;
  Workspace& ws;
  Prompter& prompter;
  const Clock& clock;
  Pause& pause;
  // The reindex window while it is open (it shows the file being processed and the progress).
  ReindexProgress* reindex = nullptr;
};

}  // namespace ism
