#include "platform/NotificationWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace nx::platform {
namespace {

using Clock = std::chrono::steady_clock;

Notification Message(unsigned message) {
  Notification notification;
  notification.message = message;
  return notification;
}

// How long a pump with nothing to deliver took; it must wait its whole time-out.
Clock::duration IdlePump(NotificationWindow& window, int timeoutMs, int& delivered) {
  const auto start = Clock::now();
  delivered = window.Pump(timeoutMs, [](const Notification&) {});
  return Clock::now() - start;
}

TEST(NotificationWindowTest, PostsDeliveredInOrderFromAnotherThread) {
  NotificationWindow window;
  std::thread poster([post = window.Poster()] {
    for (unsigned i = 1; i <= 3; ++i) post(Message(i));
  });
  poster.join();
  std::vector<unsigned> messages;
  EXPECT_EQ(window.Pump(0, [&](const Notification& n) { messages.push_back(n.message); }), 3);
  EXPECT_EQ(messages, (std::vector<unsigned>{1, 2, 3}));
}

// A post racing a pump that takes its notification must not leave the window
// awake with nothing pending: every later wait would return at once.
TEST(NotificationWindowTest, AWaitStillWaitsAfterPostsRacedPumps) {
  NotificationWindow window;
  const auto post = window.Poster();
  for (int round = 0; round < 300; ++round) {
    std::thread poster([&] { post(Message(1)); });
    int received = 0;
    while (received == 0) received += window.Pump(0, [](const Notification&) {});
    poster.join();
    int delivered = -1;
    const auto waited = IdlePump(window, 2, delivered);
    ASSERT_EQ(delivered, 0) << "round " << round;
    ASSERT_GE(waited, std::chrono::milliseconds(2)) << "round " << round;
  }
  int delivered = -1;
  EXPECT_GE(IdlePump(window, 50, delivered), std::chrono::milliseconds(50));
  EXPECT_EQ(delivered, 0);
}

}  // namespace
}  // namespace nx::platform
