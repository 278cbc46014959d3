#include "socket/Socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "FakeServer.h"
#include "core/MessageTable.h"
#include "socket/SocketExceptions.h"
#include "core/TempFileStream.h"
#include "TestHelpers.h"
#include "TempDir.h"

namespace nx {
namespace {

using test::FakeServer;

// ResetState comes before Open because a cancel or time-out left from earlier use would otherwise
// end the new connection at once. The server has to be fully scripted by now, since it starts
// here.
void Connect(TskSocket& socket, FakeServer& server) {
  server.Start();
  socket.Server = server.Address();
  socket.ResetState();
  socket.Open();
  socket.Connect();
}

using test::ReadFile;

using test::MessageOf;

TEST(SocketReply, ReplyCodeReadsTheFirstThreeCharacters) {
  TskSocket socket;
  // Only the first three characters count, so 4001 gives 400. A shorter text of digits gives its
  // own value, while an empty text or a non-digit among those characters, a leading space
  // included, gives -1.
  const std::pair<std::string, int> cases[] = {
      {"211 3 1 3 test.one", 211}, {"2", 2}, {"21", 21}, {"abc def", -1}, {"ab1", -1},
      {"2a1", -1},                 {"", -1}, {"4001", 400}, {" 20", -1},
  };
  for (const auto& [line, code] : cases) EXPECT_EQ(socket.ReplyCode(line), code) << line;
}

struct ReplyCase {
  const char* name;
  std::string sent;
  std::string line;
  int code;
};

class SocketReplyLine : public testing::TestWithParam<ReplyCase> {};

TEST_P(SocketReplyLine, ReadsOneLineWithoutItsEnds) {
  FakeServer server;
  server.Accept().Send(GetParam().sent);
  TskSocket socket;
  Connect(socket, server);
  std::string line;
  EXPECT_EQ(socket.ReadReply(line), GetParam().code);
  EXPECT_EQ(line, GetParam().line);
  EXPECT_TRUE(server.Finish().empty());
}

// A line ends at the line feed, and the carriage returns before it are dropped, even two of them.
// The longest line is 4 + 8186 characters plus CR and LF, exactly 8192 bytes, so the limit
// includes the line end. A reply without a code is still returned as a line, with -1 as its code.
INSTANTIATE_TEST_SUITE_P(
    Cases, SocketReplyLine,
    testing::Values(ReplyCase{"Plain", "200 ready\r\n", "200 ready", 200},
                    ReplyCase{"CrCrLfAllGo", "281 ok\r\r\n", "281 ok", 281},
                    ReplyCase{"BareLf", "205 bye\n", "205 bye", 205},
                    ReplyCase{"SingleDigit", "2\r\n", "2", 2},
                    ReplyCase{"Letters", "abc\r\n", "abc", -1},
                    ReplyCase{"SplitOverSends", std::string(8000, 'x') + "\r\n", std::string(8000, 'x'), -1},
                    ReplyCase{"LongestLine", "211 " + std::string(8186, 'a') + "\r\n",
                              "211 " + std::string(8186, 'a'), 211}),
    [](const testing::TestParamInfo<ReplyCase>& info) { return info.param.name; });

TEST(SocketReply, BytesPastTheLineStayForTheNextRead) {
  FakeServer server;
  // Everything is sent in one piece, so a single receive may hold both replies and the block.
  // ReadReply and ReadData must share what is left over, or the later reads would lose bytes.
  server.Accept().Send("215 list follows\r\ntest.one 3 1 y\r\n.\r\n200 again\r\n");
  TskSocket socket;
  Connect(socket, server);
  std::string line;
  EXPECT_EQ(socket.ReadReply(line), 215);
  TMemoryStream block;
  socket.ReadData(block, -1);
  EXPECT_EQ(block.View(), "test.one 3 1 y\r\n.\r\n");
  EXPECT_EQ(socket.ReadReply(line), 200);
  EXPECT_EQ(line, "200 again");
  EXPECT_TRUE(server.Finish().empty());
}

struct BadReplyCase {
  const char* name;
  std::string sent;
  std::string message;
};

class SocketBadReply : public testing::TestWithParam<BadReplyCase> {};

TEST_P(SocketBadReply, EndsTheReadWithAnErrorAndClosesTheSocket) {
  FakeServer server;
  server.Accept().Send(GetParam().sent);
  TskSocket socket;
  Connect(socket, server);
  std::string seen;
  socket.OnError = [&](TskSocket&, std::string& msg) { seen = msg; };
  // A leftover value, to show that a failed read clears the line instead of leaving the old text
  // for the caller.
  std::string line = "stale";
  EXPECT_EQ(MessageOf<ESocketError>([&] { socket.ReadReply(line); }), GetParam().message);
  EXPECT_EQ(seen, GetParam().message);
  EXPECT_EQ(line, "");
  EXPECT_FALSE(socket.Connected());
  // The failures are not checked: the socket may close before the server has sent its whole
  // script.
  server.Finish();
}

// The first line is 4 + 8187 + 2 = 8193 bytes, one over the limit. The second has no line end at
// all, so the limit must apply while the line is still being collected. The explicit length 9
// keeps the zero byte inside the third.
INSTANTIATE_TEST_SUITE_P(
    Cases, SocketBadReply,
    testing::Values(BadReplyCase{"TooLong", "211 " + std::string(8187, 'a') + "\r\n", "Reply line longer than 8192 bytes"},
                    BadReplyCase{"TooLongNoEnd", std::string(20000, 'a'), "Reply line longer than 8192 bytes"},
                    BadReplyCase{"ZeroByte", std::string("200 a\0b\r\n", 9), "Reply line holds a zero byte"}),
    [](const testing::TestParamInfo<BadReplyCase>& info) { return info.param.name; });

TEST(SocketReply, APeerClosingMidLineGivesMinusOneAndAnEmptyLogEntry) {
  FakeServer server;
  server.Accept().Send("200 half").CloseConnection();
  TskSocket socket;
  socket.LogFileName = "unused";
  Connect(socket, server);
  std::string line = "stale";
  EXPECT_EQ(socket.ReadReply(line), -1);
  EXPECT_EQ(line, "");
  EXPECT_EQ(socket.LogLines, std::vector<std::string>{""});
  EXPECT_TRUE(socket.ConnectionClosed());
  // Nothing more can come: the half line is not left for a later read.
  EXPECT_FALSE(socket.Connected());
  socket.LogFileName.clear();
  EXPECT_TRUE(server.Finish().empty());
}

TEST(SocketWait, SilenceEndsWithTimeOutAndClosesTheSocket) {
  FakeServer server;
  server.Accept().Stall(1500);
  TskSocket socket;
  socket.TimeCounter().SetTimeOut(1);
  Connect(socket, server);
  std::vector<std::string> errors;
  socket.OnError = [&](TskSocket&, std::string& msg) {
    errors.push_back(msg);
    msg = "changed";
  };
  std::string line;
  EXPECT_EQ(MessageOf<ETimedOutError>([&] { socket.ReadReply(line); }), "Operation timed out");
  EXPECT_EQ(errors, std::vector<std::string>{"Operation timed out"});
  EXPECT_FALSE(socket.Connected());
  socket.OnError = nullptr;
  EXPECT_EQ(MessageOf<ESocketError>([&] { socket.ReadReply(line); }), "You have to connect to the server first");
  server.Finish();
}

// A peer that closes without a word ends the wait for a reply or a block at
// once, however long the time-out; the connection is closed on our side too.
TEST(SocketWait, APeerClosingWithoutAWordEndsTheWaitAtOnce) {
  for (const bool block : {false, true}) {
    FakeServer server;
    server.Accept().CloseConnection();
    TskSocket socket;
    socket.TimeCounter().SetTimeOut(30);
    socket.LogFileName = "unused";
    Connect(socket, server);
    std::vector<std::string> errors;
    socket.OnError = [&](TskSocket&, std::string& msg) { errors.push_back(msg); };
    std::string line = "stale";
    TMemoryStream stream;
    const std::string message = MessageOf<ESocketError>([&] {
      if (block) {
        socket.ReadData(stream, -1);
      } else {
        socket.ReadReply(line);
      }
    });
    EXPECT_EQ(message, "Connection closed by the server") << block;
    EXPECT_EQ(errors, std::vector<std::string>{"Connection closed by the server"});
    EXPECT_FALSE(socket.Connected());
    EXPECT_TRUE(socket.ConnectionClosed());
    if (!block) {
      EXPECT_EQ(line, "");
      EXPECT_EQ(socket.LogLines, std::vector<std::string>{""});
    }
    socket.LogFileName.clear();
    EXPECT_TRUE(server.Finish().empty());
  }
}

TEST(SocketWait, ATimeOutOfZeroOrLessWaitsOneSecond) {
  for (const int timeOut : {0, -3}) {
    FakeServer server;
    // Silence of 1500 ms outlasts the one-second wait, so the close at the end of the script
    // cannot be what ends the read.
    server.Accept().Stall(1500);
    TskSocket socket;
    socket.TimeCounter().SetTimeOut(timeOut);
    Connect(socket, server);
    const auto started = std::chrono::steady_clock::now();
    std::string line;
    EXPECT_THROW(socket.ReadReply(line), ETimedOutError);
    // 900 ms instead of 1000 leaves room for a coarse clock, yet still rules out a time-out of 0
    // that returns at once.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900));
    server.Finish();
  }
}

TEST(SocketWait, KeepingTheSocketOpenAfterATimeOutWhenAsked) {
  FakeServer server;
  server.Accept().Stall(1500);
  TskSocket socket;
  socket.TimeCounter().SetTimeOut(1);
  // By default a time-out also closes the socket; with this off, only the exception is raised.
  socket.CloseOnTimeOutError = false;
  Connect(socket, server);
  std::string line;
  EXPECT_THROW(socket.ReadReply(line), ETimedOutError);
  EXPECT_TRUE(socket.Connected());
  // The time-out stays set until the state is reset.
  EXPECT_THROW(socket.ReadReply(line), ETimedOutError);
  server.Finish();
}

TEST(SocketWait, AResetConnectionRaises10054AndCloses) {
  FakeServer server;
  // The pause gives the client time to be waiting in its read when the reset arrives.
  server.Accept().Stall(100).ResetConnection();
  TskSocket socket;
  Connect(socket, server);
  std::string line;
  // The number is the Winsock code for a reset connection, not the errno value of the platform.
  EXPECT_EQ(MessageOf<ESocketError>([&] { socket.ReadReply(line); }), "[10054] Connection reset by peer");
  EXPECT_FALSE(socket.Connected());
  server.Finish();
}

TEST(SocketWait, CancelEndsTheWaitAndEveryLaterOneUntilReset) {
  FakeServer server;
  // The block never gets its final line and three seconds of silence follow, so the read can end
  // early only through the cancel.
  server.Accept().Reply("222 body follows").Send("first part\r\n").Stall(3000);
  TskSocket socket;
  Connect(socket, server);
  int cancels = 0;
  socket.OnCancel = [&](TskSocket&) { ++cancels; };
  socket.OnProgress = [&](TskSocket& sender, std::int32_t, std::int32_t transferred) {
    // The first report, with nothing transferred, is skipped so that the cancel comes after data
    // has arrived. It is called from a handler running inside ReadData, which must notice it when
    // the handler returns.
    if (transferred > 0) sender.Cancel();
  };
  std::string line;
  ASSERT_EQ(socket.ReadReply(line), 222);
  TMemoryStream block;
  EXPECT_EQ(MessageOf<ECanceledError>([&] { socket.ReadData(block, -1); }), "Operation has been canceled");
  EXPECT_EQ(cancels, 1);
  EXPECT_FALSE(socket.Connected());
  // The cancel is reported although the socket is closed as well, so a canceled socket cannot be
  // connected again before ResetState.
  EXPECT_EQ(MessageOf<ECanceledError>([&] { socket.Connect(); }), "Operation has been canceled");
  socket.ResetState();
  EXPECT_FALSE(socket.Canceled());
  server.Finish();
}

TEST(SocketConnect, ARefusedConnectionEndsWithTheTimeOut) {
  std::uint16_t freePort = 0;
  {
    // Listening briefly yields a free port number; the end of this block gives the port up, so
    // that connecting to it is refused.
    platform::LoopbackListener probe;
    freePort = probe.Port();
  }
  TskSocket socket;
  socket.Server = "127.0.0.1:" + std::to_string(freePort);
  socket.TimeCounter().SetTimeOut(1);
  socket.Open();
  // True before any peer has answered: Connected tells that the socket is open, not that the
  // connection stands.
  EXPECT_TRUE(socket.Connected());
  // A refusal does not end Connect at once. It goes on until the time-out, and the reason stays
  // readable as ErrorCode, here 10061 for a refused connection.
  EXPECT_EQ(MessageOf<ETimedOutError>([&] { socket.Connect(); }), "Operation timed out");
  EXPECT_FALSE(socket.Connected());
  EXPECT_EQ(socket.ErrorCode(), 10061);
}

TEST(SocketConnect, OpenNeedsAServer) {
  TskSocket socket;
  EXPECT_EQ(MessageOf<ESocketError>([&] { socket.Open(); }), "RemoteHost property is required");
  EXPECT_FALSE(socket.Connected());
}

TEST(SocketConnect, TransfersNeedASocket) {
  TskSocket socket;
  std::string line;
  TMemoryStream stream;
  // Sending a line, reading a reply and reading a block share this text, which is raised before
  // any transfer starts.
  const std::string text = "You have to connect to the server first";
  EXPECT_EQ(MessageOf<ESocketError>([&] { socket.SendLine("QUIT"); }), text);
  EXPECT_EQ(MessageOf<ESocketError>([&] { socket.ReadReply(line); }), text);
  EXPECT_EQ(MessageOf<ESocketError>([&] { socket.ReadData(stream, -1); }), text);
}

struct AddressCase {
  std::string server;
  std::uint32_t address;  // host order
  std::uint16_t port;
};

class SocketOpen : public testing::TestWithParam<AddressCase> {};

TEST_P(SocketOpen, ResolvesAddressAndPort) {
  TskSocket socket;
  socket.Server = GetParam().server;
  socket.ServiceName = "nntp";
  // Deliberately not the port of the service, so a result of 119 proves that the lookup by service
  // name worked and the default was not used.
  socket.DefaultPort = 7;
  socket.Open();
  const std::uint32_t address = socket.Address();
  // Address returns the number in network byte order. Reading its bytes in memory order, highest
  // first, gives the same value on little-endian and big-endian machines.
  const auto* bytes = reinterpret_cast<const unsigned char*>(&address);
  EXPECT_EQ((std::uint32_t{bytes[0]} << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3], GetParam().address);
  EXPECT_EQ(socket.Port(), GetParam().port);
}

// Ports are kept to 16 bits, so 70000 becomes 70000 - 65536 = 4464. A port that is missing, zero
// or not a number gives way to the one of the service, 119.
INSTANTIATE_TEST_SUITE_P(Cases, SocketOpen,
                         testing::Values(AddressCase{"127.0.0.1:1190", 0x7F000001, 1190},
                                         AddressCase{"127.0.0.1:70000", 0x7F000001, 4464},
                                         AddressCase{"127.1.2.3", 0x7F010203, 119},
                                         AddressCase{"127.0.0.1:abc", 0x7F000001, 119},
                                         AddressCase{"127.0.0.1:0", 0x7F000001, 119},
                                         AddressCase{"localhost:1119", 0x7F000001, 1119}));

TEST(SocketOpen, AnUnknownServiceFallsBackToTheDefaultPort) {
  TskSocket socket;
  socket.Server = "127.0.0.1";
  socket.ServiceName = "no-such-service";
  socket.DefaultPort = 119;
  socket.Open();
  EXPECT_EQ(socket.Port(), 119);
}

// Only a name that fails before any resolver query: the test machines have no
// name server to ask, and a query could stall until the time-out.
TEST(SocketOpen, AnOverlongHostNameIsReportedAsNotFound) {
  TskSocket socket;
  socket.TimeCounter().SetTimeOut(10);
  // A single label in a host name may have at most 63 characters, so 128 cannot be a valid name.
  socket.Server = std::string(128, 'h');
  EXPECT_EQ(MessageOf<ESocketError>([&] { socket.Open(); }), "[11001] Host not found");
}

TEST(SocketError, RaiseErrorUsesTheTableAndLetsTheHandlerChangeTheText) {
  TskSocket socket;
  // Number 0 stands for no error and raises nothing, so a result code can be passed in unchecked.
  EXPECT_NO_THROW(socket.RaiseError(0));
  // A number without a table entry, such as 10101, gets a generic text, and the 57000 range has
  // texts without a number in brackets.
  const std::pair<std::uint16_t, std::string> cases[] = {
      {11001, "[11001] Host not found"},
      {10000, "[0] No Error"},
      {10101, "Error #10101"},
      {57117, "Newsgroup has not been selected"},
      {57003, "Invalid Winsock version"},
  };
  for (const auto& [number, text] : cases) EXPECT_EQ(MessageOf<ESocketError>([&] { socket.RaiseError(number); }), text);
  // The text is passed by reference, and what the handler leaves in it becomes the text of the
  // exception.
  socket.OnError = [](TskSocket&, std::string& msg) { msg = "handled: " + msg; };
  EXPECT_EQ(MessageOf<ESocketError>([&] { socket.RaiseError(10061); }), "handled: [10061] Connection refused");
}

TEST(SocketSend, SendLineRefusesLineBreaksBeforeSendingAnything) {
  FakeServer server;
  // Only the last command is in the script, so a single byte sent from a refused line would show
  // up as a failure.
  server.Accept().Expect("GROUP ok");
  TskSocket socket;
  Connect(socket, server);
  // CR and LF are refused alone as well as together, since a line break would turn one call into
  // two commands.
  for (const char* bad : {"GROUP a\r\nQUIT", "GROUP a\nQUIT", "GROUP a\rQUIT"}) {
    EXPECT_EQ(MessageOf<ESocketError>([&] { socket.SendLine(bad); }), "A command line must not contain CR or LF");
  }
  socket.SendLine("GROUP ok");
  EXPECT_TRUE(server.Finish().empty());
}

TEST(SocketLog, TheFileIsWrittenAtDestructionWithTheLogTexts) {
  const test::TempDir dir;
  const std::string path = dir.File("session.log");
  FakeServer server;
  server.Accept().Reply("200 hello").Expect("AUTHINFO PASS secret").Reply("281 ok").Expect("QUIT").Reply("205 bye");
  {
    TskSocket socket;
    socket.LogFileName = path;
    Connect(socket, server);
    std::string line;
    socket.ReadReply(line);
    // The second argument is logged in place of the command, which keeps the password out of the
    // file while the server still receives the full line.
    socket.SendLine("AUTHINFO PASS secret", "AUTHINFO PASS");
    socket.ReadReply(line);
    socket.SendLine("QUIT");
    socket.ReadReply(line);
    // The entries stay in memory while the socket exists; leaving this block destroys it and
    // writes the file.
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  EXPECT_EQ(ReadFile(path), "200 hello\r\nAUTHINFO PASS\r\n281 ok\r\nQUIT\r\n205 bye\r\n");
  EXPECT_TRUE(server.Finish().empty());
  // Removed so that the second half can tell whether a new file appears: with the name emptied,
  // the entry must be dropped.
  std::filesystem::remove(path);
  {
    TskSocket socket;
    socket.LogFileName = path;
    socket.LogLines.push_back("entry");
    socket.LogFileName.clear();
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(SocketLog, AnUnwritableLogDoesNotStopDestruction) {
  // Held by pointer so that the destructor runs inside the check below. An exception leaving a
  // destructor ends the program by default, so the failed write has to be swallowed there.
  auto socket = std::make_unique<TskSocket>();
  socket->LogFileName = "/no/such/dir/log.txt";
  socket->LogLines.push_back("entry");
  EXPECT_NO_THROW(socket.reset());
}

}  // namespace
}  // namespace nx

namespace nx {
namespace {

TEST(SocketEvents, OpenAndCloseFireTheirHooksInOrder) {
  test::FakeServer server;
  server.Accept().ExpectClose();
  TskSocket socket;
  std::vector<std::string> events;
  // The plus sign records whether Connected was true when the hook ran.
  socket.OnOpen = [&](TskSocket& sender) { events.push_back(sender.Connected() ? "open+" : "open"); };
  socket.OnClosing = [&](TskSocket& sender) { events.push_back(sender.Connected() ? "closing+" : "closing"); };
  socket.OnClosed = [&](TskSocket& sender) { events.push_back(sender.Connected() ? "closed+" : "closed"); };
  Connect(socket, server);
  socket.Close();
  // The second call finds the socket closed and must not fire the hooks again.
  socket.Close();
  // OnOpen runs before the socket counts as connected, OnClosing while it still does, and OnClosed
  // afterwards. A handler can therefore still use the connection in OnClosing but not in the other
  // two.
  EXPECT_EQ(events, (std::vector<std::string>{"open", "closing+", "closed"}));
  EXPECT_TRUE(server.Finish().empty());
}

TEST(SocketEvents, CancelDuringASendEndsItAndClosesTheSocket) {
  test::FakeServer server;
  server.Accept().Stall(200);
  TskSocket socket;
  Connect(socket, server);
  int chunks = 0;
  socket.OnProgress = [&](TskSocket& sender, std::int32_t, std::int32_t) {
    // Cancels at the second report, while most of the ten chunks of 2047 bytes are still unsent.
    if (++chunks == 2) sender.Cancel();
  };
  TMemoryStream body;
  body.WriteString(std::string(10 * 2047, 'b'));
  EXPECT_EQ(MessageOf<ECanceledError>([&] { socket.SendStream(body); }), "Operation has been canceled");
  // No further report may follow the cancel, so the sending loop has to check for it before the
  // next chunk.
  EXPECT_EQ(chunks, 2);
  EXPECT_FALSE(socket.Connected());
  server.Finish();
}

}  // namespace
}  // namespace nx
