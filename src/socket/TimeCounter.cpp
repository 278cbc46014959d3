/*
 * Counts a wait down by one for each delivered tick and latches a flag at zero, which Start leaves
 * as it was.
 */
#include "socket/TimeCounter.h"

namespace nx {

TTimeCounter::TTimeCounter() {
  timer_.SetEnabled(false);
  timer_.SetInterval(1000);
  timer_.SetOnTimer([this] { Tick(); });
}

void TTimeCounter::Start() {
  remaining_ = timeOut_;
  if (!timer_.Enabled()) timer_.SetEnabled(true);
}

void TTimeCounter::Stop() { timer_.SetEnabled(false); }

void TTimeCounter::Tick() {
  --remaining_;
  if (remaining_ <= 0) timedOut_ = true;
}

}  // namespace nx
