// "End the program at once": thrown by logic that must stop the whole program (the user quits
// while waiting for a lock, a fatal start-up condition). Caught in main, which then runs the
// normal shutdown. The only exception the program uses.
#pragma once

namespace ism {

struct ProgramExit {
  int status = 0;
};

}  // namespace ism
