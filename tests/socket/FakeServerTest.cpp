/*
 * Runs short exchanges between the scripted server and a real TskSocket, then compares the first
 * failure that Finish returns with the expected text.
 */
#include "FakeServer.h"

#include <gtest/gtest.h>

#include "socket/Socket.h"

namespace nx {
namespace {

// The scripted server must fail loudly, or the protocol tests prove nothing.
TEST(FakeServer, ReportsWrongMissingAndExtraCommands) {
  struct Case {
    std::vector<std::string> sent;
    std::string failure;
  };
  // The rows cover a matching command, a wrong one, one too many and none; an empty failure text
  // means the script must pass.
  const Case cases[] = {
      {{"GROUP a"}, ""},
      {{"GROUP b"}, "expected \"GROUP a\", got \"GROUP b\""},
      {{"GROUP a", "QUIT"}, "unexpected after the script: \"QUIT\\r\\n\""},
      {{}, "expected \"GROUP a\", got nothing (partial: \"\")"},
  };
  for (const Case& c : cases) {
    test::FakeServer server;
    server.Accept().Expect("GROUP a");
    server.Start();
    TskSocket socket;
    socket.Server = server.Address();
    socket.Open();
    socket.Connect();
    for (const std::string& line : c.sent) socket.SendLine(line);
    // Closing ends the connection, so the server sees that no command will come.
    if (c.sent.empty()) socket.Close();
    const auto failures = server.Finish();
    if (c.failure.empty()) {
      EXPECT_TRUE(failures.empty());
    } else {
      ASSERT_FALSE(failures.empty());
      EXPECT_EQ(failures.front(), c.failure);
    }
  }
}

}  // namespace
}  // namespace nx
