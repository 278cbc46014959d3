/*
 * Turns a deadline on the steady clock into ticks that come when the owner asks for them.
 */
#include "socket/Timer.h"

#include <algorithm>
#include <utility>

namespace nx {

void TTimer::SetEnabled(bool value) {
  enabled_ = value;
  Update();
}

void TTimer::SetInterval(std::uint32_t milliseconds) {
  interval_ = milliseconds;
  Update();
}

void TTimer::SetOnTimer(std::function<void()> handler) {
  onTimer_ = std::move(handler);
  Update();
}

void TTimer::Update() {
  if (enabled_ && interval_ != 0 && onTimer_) {
    due_ = Clock::now() + std::chrono::milliseconds(interval_);
  } else {
    due_.reset();
  }
}

int TTimer::MillisecondsToNextTick() const {
  if (!due_) return -1;
  // Rounded up, so a wait of this length does not end just before the tick: 0.4 ms left gives 1.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due_ - Clock::now()).count();
  return static_cast<int>(std::max<std::int64_t>(left, 0));
}

void TTimer::DeliverDue() {
  if (!due_) return;
  const auto now = Clock::now();
  if (now < *due_) return;
  const auto interval = std::chrono::milliseconds(interval_);
  // Keep the pace of the ticks; skip the ones nobody was there to receive.
  while (*due_ <= now) *due_ += interval;
  // Called last, with due_ already moved on, so a handler that stops the timer is not overruled.
  onTimer_();
}

}  // namespace nx
