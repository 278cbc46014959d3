#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace nx {

// A periodic tick source whose ticks are delivered by the owner's waits
// (DeliverDue), the way window timers arrive through message dispatch. It runs
// only while Enabled, Interval is not 0 and OnTimer is set; any change of the
// three restarts it, so the next tick comes one full interval after the change.
// Ticks that fall due while nobody dispatches collapse into one.
class TTimer {
 public:
  using Clock = std::chrono::steady_clock;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  std::uint32_t Interval() const { return interval_; }
  void SetInterval(std::uint32_t milliseconds);
  const std::function<void()>& OnTimer() const { return onTimer_; }
  void SetOnTimer(std::function<void()> handler);

  bool Running() const { return due_.has_value(); }
  // Milliseconds until the next tick (0 when due); -1 when the timer is not running.
  int MillisecondsToNextTick() const;
  // Fires OnTimer once if a tick is due.
  void DeliverDue();

 private:
  void Update();

  bool enabled_ = true;
  std::uint32_t interval_ = 1000;
  std::function<void()> onTimer_;
  std::optional<Clock::time_point> due_;
};

}  // namespace nx
