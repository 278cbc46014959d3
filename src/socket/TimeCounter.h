#pragma once

#include <cstdint>
#include <optional>

#include "socket/Timer.h"

namespace nx {

// The time-out clock of one socket: a countdown of whole seconds driven by a
// one-second timer that ticks only while the socket waits, and a deadline
// that bounds a whole call (TCallTimeBound) however often the countdown
// restarts, so a server that trickles cannot hold a call longer.
class TTimeCounter {
 public:
  TTimeCounter();
  TTimeCounter(const TTimeCounter&) = delete;
  TTimeCounter& operator=(const TTimeCounter&) = delete;

  // Remaining := TimeOut and the timer runs; a timer already running keeps its
  // pace. TimedOut is not cleared here.
  void Start();
  void Stop();
  void Tick();

  TTimer& Timer() { return timer_; }
  std::int32_t Remaining() const { return remaining_; }
  std::int32_t TimeOut() const { return timeOut_; }
  void SetTimeOut(std::int32_t seconds) { timeOut_ = seconds; }
  // The countdown ran out, or the call's deadline has passed.
  bool TimedOut() const { return timedOut_ || (deadline_ && TTimer::Clock::now() >= *deadline_); }
  void SetTimedOut(bool value) { timedOut_ = value; }

  // Seconds a bounded call may take; 0 or less: no bound.
  std::int32_t MaxCallTime() const { return maxCallTime_; }
  void SetMaxCallTime(std::int32_t seconds) { maxCallTime_ = seconds; }
  bool HasDeadline() const { return deadline_.has_value(); }
  // Milliseconds until the deadline (0 once it has passed); -1 without one.
  int MillisecondsToDeadline() const;

 private:
  friend class TCallTimeBound;

  TTimer timer_;
  std::int32_t remaining_ = 0;
  std::int32_t timeOut_ = 60;
  bool timedOut_ = false;
  std::int32_t maxCallTime_ = 0;
  std::optional<TTimer::Clock::time_point> deadline_;
};

// While it lives, the counter's waits end as time-outs once MaxCallTime
// seconds have passed since it was made. One made inside another keeps the
// outer deadline, so a call made of calls is bounded as a whole.
class TCallTimeBound {
 public:
  explicit TCallTimeBound(TTimeCounter& counter);
  ~TCallTimeBound();
  TCallTimeBound(const TCallTimeBound&) = delete;
  TCallTimeBound& operator=(const TCallTimeBound&) = delete;

 private:
  TTimeCounter& counter_;
  bool outermost_;
};

}  // namespace nx
