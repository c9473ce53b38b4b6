// Waiting while a lock is held elsewhere: sleeping in small steps and watching for Esc. The
// sleep is a seam so that tests can move an injected clock instead of really waiting.
#pragma once

namespace ism {

class Clock;
class Prompter;

class Pause {
 public:
  virtual ~Pause() = default;
  virtual void sleep_ms(int ms);  // really sleeps
};

// Waits up to `seconds` on the clock, polling the prompter for Esc every 50 ms. Returns true
// as soon as Esc was pressed.
bool wait_for_escape(Prompter& prompter, const Clock& clock, Pause& pause, double seconds);

}  // namespace ism
