#include "execute/capture/capture_pacing.h"

namespace pm {

void pace_capture_pass(Clock& clock, Clock::TimePoint pass_start,
                       std::chrono::microseconds interval) {
  const Clock::Duration left = interval - (clock.now() - pass_start);
  if (left > Clock::Duration::zero()) clock.sleep(left);
}

}  // namespace pm
