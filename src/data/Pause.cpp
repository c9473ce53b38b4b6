/*
 * Waits in short sleeps until the given clock reaches a deadline or Esc is pressed.
 */
#include "data/Pause.h"

#include <QThread>

#include "platform/Clock.h"
#include "platform/Prompter.h"

namespace ism {

void Pause::sleep_ms(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }

bool wait_for_escape(Prompter& prompter, const Clock& clock, Pause& pause, double seconds) {
  constexpr int kStepMs = 50;
  const QDateTime until = clock.now().addMSecs(static_cast<qint64>(seconds * 1000));
  for (;;) {
    // Polled before the deadline is tested, so even zero seconds checks Esc once.
    if (prompter.escape_pressed()) return true;
    if (clock.now() >= until) return false;
    pause.sleep_ms(kStepMs);
  }
}

}  // namespace ism
