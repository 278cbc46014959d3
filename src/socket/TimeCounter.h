#pragma once

#include <cstdint>

#include "socket/Timer.h"

namespace nx {

// The time-out clock of one socket: a countdown of whole seconds driven by a
// one-second timer that ticks only while the socket waits.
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
  bool TimedOut() const { return timedOut_; }
  void SetTimedOut(bool value) { timedOut_ = value; }

 private:
  TTimer timer_;
  std::int32_t remaining_ = 0;
  std::int32_t timeOut_ = 60;
  bool timedOut_ = false;
};

}  // namespace nx
