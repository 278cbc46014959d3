#include "socket/TimeCounter.h"

#include <gtest/gtest.h>

#include <thread>

namespace nx {
namespace {

struct CountdownCase {
  std::int32_t timeOut;
  int ticksUntilTimedOut;
};

class TimeCounterCountdown : public testing::TestWithParam<CountdownCase> {};

TEST_P(TimeCounterCountdown, TimesOutAfterTimeOutTicksAndAtLeastOne) {
  TTimeCounter counter;
  counter.SetTimeOut(GetParam().timeOut);
  counter.Start();
  EXPECT_TRUE(counter.Timer().Enabled());
  for (int i = 1; i < GetParam().ticksUntilTimedOut; ++i) {
    counter.Tick();
    EXPECT_FALSE(counter.TimedOut()) << "tick " << i;
  }
  counter.Tick();
  EXPECT_TRUE(counter.TimedOut());
}

INSTANTIATE_TEST_SUITE_P(Cases, TimeCounterCountdown,
                         testing::Values(CountdownCase{3, 3}, CountdownCase{1, 1}, CountdownCase{0, 1},
                                         CountdownCase{-5, 1}, CountdownCase{60, 60}));

TEST(TimeCounter, StartsDisabledWithSixtySecondsAndStartKeepsTimedOut) {
  TTimeCounter counter;
  EXPECT_EQ(counter.TimeOut(), 60);
  EXPECT_FALSE(counter.Timer().Enabled());
  EXPECT_EQ(counter.Timer().Interval(), 1000u);
  EXPECT_FALSE(counter.TimedOut());
  counter.SetTimeOut(1);
  counter.Start();
  counter.Tick();
  ASSERT_TRUE(counter.TimedOut());
  counter.Start();
  EXPECT_EQ(counter.Remaining(), 1);
  EXPECT_TRUE(counter.TimedOut());
  counter.Stop();
  EXPECT_FALSE(counter.Timer().Running());
}

TEST(Timer, RunsOnlyWhenEnabledWithIntervalAndHandler) {
  TTimer timer;
  EXPECT_FALSE(timer.Running());  // no handler yet
  int ticks = 0;
  timer.SetOnTimer([&] { ++ticks; });
  EXPECT_TRUE(timer.Running());
  timer.SetInterval(0);
  EXPECT_FALSE(timer.Running());
  timer.SetInterval(10);
  timer.SetEnabled(false);
  EXPECT_FALSE(timer.Running());
  EXPECT_EQ(timer.MillisecondsToNextTick(), -1);
  timer.DeliverDue();
  EXPECT_EQ(ticks, 0);
}

TEST(Timer, DeliversADueTickOnceAndOnlyWhenDue) {
  TTimer timer;
  int ticks = 0;
  timer.SetInterval(30);
  timer.SetOnTimer([&] { ++ticks; });
  timer.DeliverDue();
  EXPECT_EQ(ticks, 0);
  EXPECT_GT(timer.MillisecondsToNextTick(), 0);
  // Several intervals pass unseen: they collapse into one tick.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(timer.MillisecondsToNextTick(), 0);
  timer.DeliverDue();
  timer.DeliverDue();
  EXPECT_EQ(ticks, 1);
}

}  // namespace
}  // namespace nx
