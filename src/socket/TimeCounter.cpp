#include "socket/TimeCounter.h"

#include <algorithm>
#include <limits>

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

int TTimeCounter::MillisecondsToDeadline() const {
  if (!deadline_) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline_ - TTimer::Clock::now()).count();
  return static_cast<int>(std::clamp<std::int64_t>(left, 0, std::numeric_limits<int>::max()));
}

void TTimeCounter::Tick() {
  --remaining_;
  if (remaining_ <= 0) timedOut_ = true;
}

TCallTimeBound::TCallTimeBound(TTimeCounter& counter) : counter_(counter), outermost_(!counter.deadline_) {
  if (outermost_ && counter_.maxCallTime_ > 0) {
    counter_.deadline_ = TTimer::Clock::now() + std::chrono::seconds(counter_.maxCallTime_);
  }
}

TCallTimeBound::~TCallTimeBound() {
  if (outermost_) counter_.deadline_.reset();
}

}  // namespace nx
