#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "FakeServer.h"
#include "HeapCounter.h"
#include "TestHelpers.h"
#include "socket/Socket.h"
#include "socket/SocketExceptions.h"
#include "socket/TimeCounter.h"
#include "core/TempFileStream.h"

namespace nx {
namespace {

using test::FakeServer;
using test::MessageOf;

// Open resolves the address and creates the socket, and Connect then makes the connection, so
// Server has to be set before both. The script must be complete before this is called, because the
// server starts here.
void Connect(TskSocket& socket, FakeServer& server) {
  server.Start();
  socket.Server = server.Address();
  socket.Open();
  socket.Connect();
}

// One block as the server sends it and as the stream must hold it, the closing dot line included.
struct BlockCase {
  const char* name;
  std::vector<std::string> pieces;  // sent with a pause between them
  std::string stored;
};

class SocketReadData : public testing::TestWithParam<BlockCase> {};

// The framing itself, split at every point, is tested in DotBlockTest; these
// cases show that the socket feeds it what arrives, receive by receive.

TEST_P(SocketReadData, StoresTheBlockUnstuffedWithItsFinalLine) {
  FakeServer server;
  server.Accept();
  // The 30 ms pause makes it likely that the pieces arrive in separate receives; sent back to
  // back, TCP could merge them and the split cases would test nothing.
  for (const std::string& piece : GetParam().pieces) server.Send(piece).Stall(30);
  TskSocket socket;
  socket.TimeCounter().SetTimeOut(5);
  Connect(socket, server);
  TMemoryStream stream;
  // A size of -1 means that none was announced.
  socket.ReadData(stream, -1);
  EXPECT_EQ(stream.View(), GetParam().stored);
  // The stream is left at its end, so a caller that wants to read the block has to move back
  // first.
  EXPECT_EQ(stream.Position(), stream.Size());
  EXPECT_TRUE(server.Finish().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SocketReadData,
    testing::Values(
        BlockCase{"EmptyList", {".\r\n"}, ".\r\n"},
        BlockCase{"Lines", {"a\r\nb\r\n.\r\n"}, "a\r\nb\r\n.\r\n"},
        BlockCase{"DotStuffed", {"..a\r\n...\r\n..\r\nb.\r\n.\r\n"}, ".a\r\n..\r\n.\r\nb.\r\n.\r\n"},
        BlockCase{"FinalSplitInside", {"x\r\n.", "\r", "\n"}, "x\r\n.\r\n"},
        BlockCase{"DotLineIsNotTheEnd", {"a\r\n.b\r\n", "..\r\n.\r\n"}, "a\r\nb\r\n.\r\n.\r\n"},
        BlockCase{"BinaryBytes", {std::string("\0\xff\r\n\r\n.\r\n", 9)}, std::string("\0\xff\r\n\r\n.\r\n", 9)}),
    [](const testing::TestParamInfo<BlockCase>& info) { return info.param.name; });

TEST(SocketReadData, ALargeBlockArrivesWhole) {
  std::string sent;
  std::string stored;
  for (int i = 0; i < 40000; ++i) {
    // Every seventh line starts with a dot and the padding runs from 0 to 89 bytes, so dots and
    // line ends fall at many different offsets within the receives.
    const std::string line = (i % 7 == 0 ? "." : "") + std::to_string(i) + std::string(static_cast<std::size_t>(i % 90), 'x');
    sent += (line[0] == '.' ? "." : "") + line + "\r\n";
    stored += line + "\r\n";
  }
  FakeServer server;
  server.Accept().Send(sent + ".\r\n");
  TskSocket socket;
  Connect(socket, server);
  TMemoryStream stream;
  socket.ReadData(stream, -1);
  // The three extra bytes are the final dot line. The content is compared as a plain condition
  // below, so a mismatch does not print the whole block.
  EXPECT_EQ(stream.View().size(), stored.size() + 3);
  EXPECT_TRUE(stream.View() == stored + ".\r\n");
  EXPECT_TRUE(server.Finish().empty());
}

TEST(SocketReadData, ProgressCountsAgainstSeventySixBytesALine) {
  const std::string body = std::string(3076, 'a') + "\r\n" + std::string(6000, 'b') + "\r\n.\r\n";
  // Bytes stored before each receive -> percent of 100 lines of 76 bytes;
  // 3078 bytes are 40.5 %, which rounds to the even 40.
  const std::map<std::int32_t, std::int32_t> percentOf = {{0, 0}, {3078, 40}, {6078, 80}};
  // The second round announces no size, so the percentage must be -1 while the byte counts stay
  // the same.
  for (const std::int32_t expected : {100, -1}) {
    FakeServer server;
    // The cuts fall after 3078 and 6078 bytes, and the pauses let a report happen at both points.
    // 6078 of 7600 bytes is 79.97 %, hence the 80 in the table.
    server.Accept().Send(body.substr(0, 3078)).Stall(50).Send(body.substr(3078, 3000)).Stall(50).Send(body.substr(6078));
    TskSocket socket;
    socket.SizeInLines = true;
    Connect(socket, server);
    std::vector<std::pair<std::int32_t, std::int32_t>> events;
    socket.OnProgress = [&](TskSocket&, std::int32_t perc, std::int32_t transferred) {
      events.emplace_back(perc, transferred);
    };
    TMemoryStream stream;
    socket.ReadData(stream, expected);
    ASSERT_FALSE(events.empty());
    // The first report comes before any data is stored.
    EXPECT_EQ(events.front().second, 0);
    for (const auto& [perc, transferred] : events) {
      // A count outside the table fails here, so the test relies on each piece being taken in
      // before the next one is sent. The full 9083 bytes are not in the table either: no report
      // follows the last piece.
      ASSERT_TRUE(percentOf.count(transferred)) << transferred;
      EXPECT_EQ(perc, expected == -1 ? -1 : percentOf.at(transferred)) << transferred;
    }
    server.Finish();
  }
}

struct AnnouncedCase {
  const char* name;
  bool sizeInLines;
  std::int32_t expected;  // the size the server's headers claim
  std::size_t bodyBytes;  // what actually arrives
};

// GoogleTest finds this function through the argument's namespace and prints the case name instead
// of the raw bytes of the struct, so it has to stay in the same namespace as AnnouncedCase.
void PrintTo(const AnnouncedCase& c, std::ostream* os) { *os << c.name; }

class SocketReadDataAnnounced : public testing::TestWithParam<AnnouncedCase> {};

// An announced size is the server's word: room is taken for it only up to a
// modest bound before the block arrives, and grows with what arrives.
TEST_P(SocketReadDataAnnounced, ReservesNoMoreThanArrivesOrAModestBound) {
  std::string body;
  while (body.size() < GetParam().bodyBytes) body += std::string(74, 'x') + "\r\n";
  FakeServer server;
  server.Accept().Send(body + ".\r\n");
  TskSocket socket;
  socket.SizeInLines = GetParam().sizeInLines;
  Connect(socket, server);
  TMemoryStream stream;
  // Taken after the body, the server and the connection are set up, so that their memory is not
  // counted as growth. The peak is reset right afterwards for the same reason.
  const std::size_t before = test::HeapInUse();
  test::ResetHeapPeak();
  socket.ReadData(stream, GetParam().expected);
  // Read before the comparison below, which builds another copy of the body. In the 1000-byte rows
  // the body is 14 lines or 1064 bytes, so the limit is 10640 bytes plus 2 MiB, far below the room
  // INT32_MAX lines would take.
  const std::size_t peak = test::HeapPeak() - before;
  EXPECT_TRUE(stream.View() == body + ".\r\n");
  // Room follows what arrives: at most eight times it, plus the copy made
  // while growing, and never the announcement alone.
  EXPECT_LT(peak, 10 * body.size() + (std::size_t{2} << 20)) << "peak " << peak;
  EXPECT_TRUE(server.Finish().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SocketReadDataAnnounced,
    testing::Values(AnnouncedCase{"MillionsOfLines", true, 3'000'000, 1000},
                    AnnouncedCase{"LargestLineCount", true, INT32_MAX, 1000},
                    AnnouncedCase{"LargestByteCount", false, INT32_MAX, 1000},
                    AnnouncedCase{"FewLinesAnnouncedManyArrive", true, 10, 3 << 20},
                    AnnouncedCase{"FarMoreAnnouncedThanArrives", true, INT32_MAX, 3 << 20},
                    AnnouncedCase{"AsAnnounced", true, 40'000, 40'000 * 76}),
    [](const testing::TestParamInfo<AnnouncedCase>& info) { return info.param.name; });

TEST(SocketReadData, ProgressMayPassOneHundred) {
  FakeServer server;
  // The pause lets the 202 bytes be reported before the final line arrives and ends the block.
  server.Accept().Send(std::string(200, 'x') + "\r\n").Stall(50).Send(".\r\n");
  TskSocket socket;
  socket.SizeInLines = true;
  Connect(socket, server);
  std::int32_t last = 0;
  socket.OnProgress = [&](TskSocket&, std::int32_t perc, std::int32_t) { last = perc; };
  TMemoryStream stream;
  socket.ReadData(stream, 2);
  EXPECT_EQ(last, 133);  // 202 of 152 bytes
  server.Finish();
}

TEST(SocketReadData, APeerClosingMidBlockEndsTheReadAtOnce) {
  FakeServer server;
  server.Accept().Send("partial\r\nblo").CloseConnection();
  TskSocket socket;
  socket.TimeCounter().SetTimeOut(30);
  Connect(socket, server);
  TMemoryStream stream;
  EXPECT_EQ(test::MessageOf<ESocketError>([&] { socket.ReadData(stream, -1); }), "Connection closed by the server");
  EXPECT_FALSE(socket.Connected());
  EXPECT_TRUE(server.Finish().empty());
}

struct MidBlockEndCase {
  const char* name;
  std::function<void(FakeServer&)> rest;  // what follows the first part of the block
  std::int32_t timeOut;
  std::int32_t maxCallTime;
  std::string message;
};

void PrintTo(const MidBlockEndCase& c, std::ostream* os) { *os << c.name; }

class SocketReadDataEndedMidBlock : public testing::TestWithParam<MidBlockEndCase> {};

// However a block stops arriving, its part so far is not kept, and the rest
// of it cannot be read as the replies to later commands: the connection ends.
TEST_P(SocketReadDataEndedMidBlock, LeavesTheStreamAsItWasAndCloses) {
  const MidBlockEndCase& c = GetParam();
  FakeServer server;
  server.Accept().Send("first line\r\nsecond li");
  c.rest(server);
  TskSocket socket;
  socket.TimeCounter().SetTimeOut(c.timeOut);
  socket.TimeCounter().SetMaxCallTime(c.maxCallTime);
  Connect(socket, server);
  std::vector<std::string> errors;
  socket.OnError = [&](TskSocket&, std::string& msg) { errors.push_back(msg); };
  TMemoryStream stream;
  stream.WriteString("before\r\n");
  const TCallTimeBound bound(socket.TimeCounter());
  EXPECT_EQ(MessageOf<Exception>([&] { socket.ReadData(stream, -1); }), c.message);
  EXPECT_EQ(errors, std::vector<std::string>{c.message});
  EXPECT_EQ(stream.View(), "before\r\n");
  EXPECT_FALSE(socket.Connected());
  EXPECT_TRUE(server.Finish().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SocketReadDataEndedMidBlock,
    testing::Values(MidBlockEndCase{"Silence", [](FakeServer& server) { server.Stall(1500); }, 1, 0,
                                    "Operation timed out"},
                    MidBlockEndCase{"TrickleBeyondTheCallsBound",
                                    [](FakeServer& server) { server.TrickleUntilClosed(std::string(320, 'x'), 50); },
                                    5, 1, "Operation timed out"},
                    MidBlockEndCase{"PeerClosed", [](FakeServer& server) { server.CloseConnection(); }, 30, 0,
                                    "Connection closed by the server"}),
    [](const testing::TestParamInfo<MidBlockEndCase>& info) { return info.param.name; });

struct LimitCase {
  const char* name;
  std::vector<std::string> pieces;  // sent with a pause between them
  std::int32_t limit;
  bool refused;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class SocketReadDataLimit : public testing::TestWithParam<LimitCase> {};

// The limit counts the block's lines as sent, without the final "." line; a
// larger block ends at once, before its end arrives, and closes the
// connection, leaving the stream as it was.
TEST_P(SocketReadDataLimit, ABlockOverTheLimitEndsTheConnection) {
  FakeServer server;
  server.Accept();
  for (const std::string& piece : GetParam().pieces) server.Send(piece).Stall(30);
  // A refused block ends before the rest arrives (a wait for it would end with the time-out).
  if (GetParam().refused) server.ExpectClose();
  TskSocket socket;
  socket.TimeCounter().SetTimeOut(2);
  socket.MaxBlockSize = GetParam().limit;
  Connect(socket, server);
  TMemoryStream stream;
  stream.WriteString("before\r\n");
  if (GetParam().refused) {
    EXPECT_EQ(MessageOf<ESocketError>([&] { socket.ReadData(stream, -1); }),
              "Article too large: more than " + std::to_string(GetParam().limit) + " bytes");
    EXPECT_FALSE(socket.Connected());
    EXPECT_EQ(stream.View(), "before\r\n");
  } else {
    socket.ReadData(stream, -1);
    EXPECT_TRUE(socket.Connected());
    EXPECT_EQ(stream.View().substr(0, 8), "before\r\n");
    EXPECT_TRUE(stream.View().ends_with(".\r\n"));
  }
  socket.Close();
  EXPECT_TRUE(server.Finish().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SocketReadDataLimit,
    testing::Values(LimitCase{"AtTheLimit", {"abc\r\n.\r\n"}, 5, false},
                    LimitCase{"OneOver", {"abcd\r\n.\r\n"}, 5, true},
                    LimitCase{"FinalLineSplitAtTheLimit", {"abc\r\n.", "\r", "\n"}, 5, false},
                    LimitCase{"EmptyBlock", {".\r\n"}, 1, false},
                    LimitCase{"StuffedDotsCountAsSent", {"..a\r\n.\r\n"}, 4, true},
                    LimitCase{"OverBeforeTheEndArrives", {std::string(70000, 'y') + "\r\n", "yyy"}, 65536, true},
                    LimitCase{"ZeroIsNoLimit", {std::string(70000, 'y') + "\r\n.\r\n"}, 0, false},
                    LimitCase{"BelowZeroIsNoLimit", {"abc\r\n.\r\n"}, -1, false}),
    [](const testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

// A memory stream that cannot hold more than a number of bytes, as a process
// under a memory cap fails to grow one.
class TCappedStream : public TMemoryStream {
 public:
  explicit TCappedStream(std::size_t most) : most_(most) { Reserve(std::size_t{1} << 20); }
  std::size_t Write(const void* buffer, std::size_t count) override {
    if (static_cast<std::size_t>(Size()) + count > most_) throw std::bad_alloc();
    return TMemoryStream::Write(buffer, count);
  }

 private:
  std::size_t most_;
};

// The rest of a block cut by a failure would be read as the replies to the
// next commands: the connection ends instead, whatever the failure was.
TEST(SocketReadData, AFailureInsideTheBlockClosesTheConnection) {
  std::string lines;
  while (lines.size() < 200000) lines += std::string(70, 'y') + "\r\n";
  FakeServer server;
  server.Accept().Send(lines).ExpectClose();
  TskSocket socket;
  socket.TimeCounter().SetTimeOut(5);
  Connect(socket, server);
  TCappedStream stream(100000);
  stream.WriteString("before\r\n");
  EXPECT_THROW(socket.ReadData(stream, -1), std::bad_alloc);
  EXPECT_FALSE(socket.Connected());
  EXPECT_EQ(stream.View(), "before\r\n");
  std::string line;
  EXPECT_EQ(MessageOf<ESocketError>([&] { socket.ReadReply(line); }), "You have to connect to the server first");
  EXPECT_TRUE(server.Finish().empty());
}

// Sends content through SendStream to a server that expects exactly its dot-stuffed form. Returns
// that form on success and the first script failure otherwise, so a caller comparing the result
// with its own stuffed text sees the reason for a mismatch. The log lines are copied to log, and
// progress reports are collected if progress is not null.
std::string SentBy(const std::string& content, bool suppressBody, std::vector<std::string>* log,
                   std::vector<std::pair<std::int32_t, std::int32_t>>* progress = nullptr) {
  std::string stuffed;
  bool lineStart = true;
  for (const char c : content) {
    // A dot is doubled only at the very start or right after a line feed; lineStart begins as true
    // to cover the first byte.
    if (lineStart && c == '.') stuffed += '.';
    stuffed += c;
    lineStart = c == '\n';
  }
  FakeServer server;
  server.Accept().ExpectBytes(stuffed);
  TskSocket socket;
  socket.LogFileName = "unused";
  socket.SuppressBody = suppressBody;
  Connect(socket, server);
  if (progress != nullptr) {
    socket.OnProgress = [&](TskSocket&, std::int32_t perc, std::int32_t transferred) {
      progress->emplace_back(perc, transferred);
    };
  }
  TTempFileStream file;
  file.WriteString(content);
  socket.SendStream(file);
  *log = socket.LogLines;
  // With the name empty, the destructor writes no log file.
  socket.LogFileName.clear();
  const auto failures = server.Finish();
  return failures.empty() ? stuffed : failures.front();
}

TEST(SocketSendStream, StuffsDotsAtLineStartsAcrossChunks) {
  const std::string cases[] = {
      ".a\r\nb\r\n.\r\n..\r\n",
      std::string(2046, 'x') + "\n.y\r\n",  // a dot as the first byte of the second chunk
      std::string(2047, 'x') + ".\r\n",     // a chunk ending mid-line: no stuffing
      "",
  };
  for (const std::string& content : cases) {
    std::vector<std::string> log;
    std::string stuffed;
    bool lineStart = true;
    for (const char c : content) {
      if (lineStart && c == '.') stuffed += '.';
      stuffed += c;
      lineStart = c == '\n';
    }
    EXPECT_EQ(SentBy(content, true, &log), stuffed);
    // One note stands for the whole body, even when it is sent in several chunks or is empty.
    EXPECT_EQ(log, std::vector<std::string>{"Message body suppressed."});
  }
}

TEST(SocketSendStream, LogsTheBodyInChunksAndReportsProgress) {
  const std::string content = std::string(2047 * 2, 'm');  // an exact multiple: one empty read ends it
  std::vector<std::string> log;
  std::vector<std::pair<std::int32_t, std::int32_t>> progress;
  SentBy(content, false, &log, &progress);
  // The read that finds the end of the stream adds the empty third entry.
  EXPECT_EQ(log, (std::vector<std::string>{std::string(2047, 'm'), std::string(2047, 'm'), ""}));
  // The same empty read repeats the 100 % report, and a closing report of zeros follows it.
  const std::vector<std::pair<std::int32_t, std::int32_t>> want = {{50, 2047}, {100, 4094}, {100, 4094}, {0, 0}};
  EXPECT_EQ(progress, want);
}

}  // namespace
}  // namespace nx
