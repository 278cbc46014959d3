#include "socket/TimeCounter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "FakeServer.h"
#include "TestHelpers.h"
#include "core/Stream.h"
#include "socket/Socket.h"
#include "socket/SocketExceptions.h"

namespace nx {
namespace {

using test::FakeServer;

TEST(CallTimeBound, SetsADeadlineOnlyWithAMaxCallTime) {
  TTimeCounter counter;
  EXPECT_EQ(counter.MaxCallTime(), 0);
  for (const std::int32_t seconds : {0, -1}) {
    counter.SetMaxCallTime(seconds);
    const TCallTimeBound bound(counter);
    EXPECT_FALSE(counter.HasDeadline()) << seconds;
    EXPECT_EQ(counter.MillisecondsToDeadline(), -1);
  }
  counter.SetMaxCallTime(2);
  {
    const TCallTimeBound bound(counter);
    EXPECT_TRUE(counter.HasDeadline());
    EXPECT_GT(counter.MillisecondsToDeadline(), 0);
    EXPECT_LE(counter.MillisecondsToDeadline(), 2000);
    EXPECT_FALSE(counter.TimedOut());
  }
  EXPECT_FALSE(counter.HasDeadline());
}

TEST(CallTimeBound, AnInnerBoundKeepsTheOuterDeadline) {
  TTimeCounter counter;
  counter.SetMaxCallTime(1);
  const TCallTimeBound outer(counter);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  {
    const TCallTimeBound inner(counter);
    EXPECT_LE(counter.MillisecondsToDeadline(), 700);
  }
  EXPECT_TRUE(counter.HasDeadline());
}

// The deadline ends the call whatever the countdown says, and only while the
// call lasts: a later call starts unbounded by it.
TEST(CallTimeBound, APassedDeadlineTimesOutUntilTheCallEnds) {
  TTimeCounter counter;
  counter.SetTimeOut(60);
  counter.SetMaxCallTime(1);
  {
    const TCallTimeBound bound(counter);
    counter.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(1050));
    EXPECT_TRUE(counter.TimedOut());
    EXPECT_EQ(counter.MillisecondsToDeadline(), 0);
    EXPECT_EQ(counter.Remaining(), 60);
    counter.Stop();
  }
  EXPECT_FALSE(counter.TimedOut());
}

void Connect(TskSocket& socket, FakeServer& server) {
  server.Start();
  socket.Server = server.Address();
  socket.ResetState();
  socket.Open();
  socket.Connect();
}

struct TrickleCase {
  const char* name;
  std::function<void(FakeServer&)> opening;  // the script before the trickle
  std::function<void(TskSocket&)> wait;
};

class SocketTrickle : public testing::TestWithParam<TrickleCase> {};

// Two bytes every 50 ms never let TimeOut run out; the call's bound ends
// the wait and closes the connection. The server fails the test if the client
// takes the whole trickle (8 s).
TEST_P(SocketTrickle, EndsAtTheCallsDeadlineAndCloses) {
  FakeServer server;
  server.Accept();
  GetParam().opening(server);
  server.TrickleUntilClosed(std::string(320, 'x'), 50);
  TskSocket socket;
  socket.TimeCounter().SetTimeOut(5);
  socket.TimeCounter().SetMaxCallTime(1);
  Connect(socket, server);
  std::vector<std::string> errors;
  socket.OnError = [&](TskSocket&, std::string& msg) { errors.push_back(msg); };
  const TCallTimeBound bound(socket.TimeCounter());
  EXPECT_EQ(test::MessageOf<ETimedOutError>([&] { GetParam().wait(socket); }), "Operation timed out");
  EXPECT_EQ(errors, std::vector<std::string>{"Operation timed out"});
  EXPECT_FALSE(socket.Connected());
  EXPECT_TRUE(server.Finish().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SocketTrickle,
    testing::Values(TrickleCase{"ReplyLine", [](FakeServer&) {},
                                [](TskSocket& socket) {
                                  std::string line;
                                  socket.ReadReply(line);
                                }},
                    TrickleCase{"Block", [](FakeServer& server) { server.Reply("220 article follows"); },
                                [](TskSocket& socket) {
                                  std::string line;
                                  socket.ReadReply(line);
                                  TMemoryStream block;
                                  socket.ReadData(block, -1);
                                }},
                    // A handshake record announced whole, its body trickled.
                    TrickleCase{"TlsHandshake",
                                [](FakeServer& server) {
                                  server.ExpectTlsHandshake().Send(std::string("\x16\x03\x03\x40\x00", 5));
                                },
                                [](TskSocket& socket) {
                                  socket.StartTls({.host = "127.0.0.1", .verifyServer = false, .caFile = ""});
                                }}),
    [](const testing::TestParamInfo<TrickleCase>& info) { return info.param.name; });

}  // namespace
}  // namespace nx
