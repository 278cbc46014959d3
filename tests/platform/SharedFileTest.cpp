/*
 * Exercises opening files under share modes, reading them, and waiting until a busy file is free.
 * Conflicts are mostly staged between two TSharedFile objects in this process; the last test has
 * another program hold the lock instead. Open and Read return 0 or an errno value, while
 * WaitForFileAccess returns only whether access was gained.
 */
#include "platform/SharedFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../support/TempDir.h"
#include "platform/Process.h"

namespace nx::platform {
namespace {

TEST(SharedFileTest, ShareModesAgainstAHandleAlreadyOpen) {
  const TOpenMode readAny{FileAccess::Read, FileShare::DenyNone};
  const TOpenMode readDenyWrite{FileAccess::Read, FileShare::DenyWrite};
  const TOpenMode readExclusive{FileAccess::Read, FileShare::Exclusive};
  const TOpenMode readDenyRead{FileAccess::Read, FileShare::DenyRead};
  const TOpenMode write{FileAccess::Write, FileShare::DenyNone};
  const TOpenMode readWrite{FileAccess::ReadWrite, FileShare::DenyWrite};
  struct Case {
    const char* label;
    TOpenMode held;
    TOpenMode requested;
    int result;
  };
  // The held mode is opened first, then the requested one. The results fit a scheme in which a
  // plain reader takes no lock, a reader denying writers takes a shared one, and the other modes
  // used here take an exclusive one. That is why a plain reader gets in even beside an exclusive
  // handle.
  const std::vector<Case> cases = {
      {"reader, reader", readAny, readDenyWrite, 0},
      {"reader denying writers twice", readDenyWrite, readDenyWrite, 0},
      {"writer, reader denying writers", write, readDenyWrite, EWOULDBLOCK},
      {"writer, plain reader", write, readAny, 0},
      {"reader denying writers, writer", readDenyWrite, write, EWOULDBLOCK},
      {"reader denying writers, read-write", readDenyWrite, readWrite, EWOULDBLOCK},
      {"exclusive, plain reader", readExclusive, readAny, 0},
      {"exclusive, reader denying writers", readExclusive, readDenyWrite, EWOULDBLOCK},
      {"denying readers, reader denying writers", readDenyRead, readDenyWrite, EWOULDBLOCK},
      {"plain reader, exclusive", readAny, readExclusive, 0},
  };
  nx::test::TempDir dir;
  const std::string name = dir.Write("shared.txt", "content");
  for (const auto& c : cases) {
    TSharedFile held;
    ASSERT_EQ(held.Open(name, c.held), 0) << c.label;
    TSharedFile requested;
    EXPECT_EQ(requested.Open(name, c.requested), c.result) << c.label;
    EXPECT_EQ(requested.IsOpen(), c.result == 0) << c.label;
    held.Close();
    if (c.result != 0) {
      // The same object is used again, which shows both that the held handle caused the refusal
      // and that a failed Open leaves the object usable.
      EXPECT_EQ(requested.Open(name, c.requested), 0) << c.label << " after release";
    }
  }
}

TEST(SharedFileTest, MissingFileReadsAndClosing) {
  nx::test::TempDir dir;
  TSharedFile file;
  EXPECT_EQ(file.Open(dir.File("missing.txt"), {}), ENOENT);
  EXPECT_FALSE(file.IsOpen());
  // Starts at 1 so that the check below proves a failed Read sets the count to 0.
  std::size_t done = 1;
  char buffer[16];
  EXPECT_EQ(file.Read(buffer, sizeof buffer, done), EBADF);
  EXPECT_EQ(done, 0u);

  // The explicit length 4 keeps the zero byte; built from the literal alone, the string would end
  // after ab.
  ASSERT_EQ(file.Open(dir.Write("data.bin", std::string("ab\0c", 4)), {}), 0);
  ASSERT_EQ(file.Read(buffer, sizeof buffer, done), 0);
  EXPECT_EQ(std::string(buffer, done), std::string("ab\0c", 4));
  // End of file is a success with a count of 0, so a reading loop has to test the count and not
  // only the result.
  ASSERT_EQ(file.Read(buffer, sizeof buffer, done), 0);
  EXPECT_EQ(done, 0u);
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.Open(dir.Path().string(), {FileAccess::Write, FileShare::DenyNone}), EISDIR);
}

const TOpenMode kReadDenyWrite{FileAccess::Read, FileShare::DenyWrite};

TEST(WaitForFileAccessTest, FreeFileAndFileReleasedWhileWaiting) {
  nx::test::TempDir dir;
  const std::string name = dir.Write("out.txt", "done");
  EXPECT_TRUE(WaitForFileAccess(name, kReadDenyWrite));

  TSharedFile writer;
  ASSERT_EQ(writer.Open(name, {FileAccess::Write, FileShare::DenyNone}), 0);
  // The file is held for about 300 ms, so the wait below meets a conflict first and must try
  // again. The thread uses writer by reference and has to be joined before writer goes out of
  // scope.
  std::thread release([&writer] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    writer.Close();
  });
  EXPECT_TRUE(WaitForFileAccess(name, kReadDenyWrite));
  release.join();
}

TEST(WaitForFileAccessTest, GivesUpAfterTenSecondsWhileAnotherProgramWrites) {
  nx::test::TempDir dir;
  const std::string name = dir.Write("busy.txt", "partial");
  // Another program holds the file's write lock for longer than the wait lasts.
  ASSERT_EQ(RunAndWait("flock --exclusive " + name + " sleep 12", 0, 0, ""), 258);
  // The time-out of 0 made RunAndWait return while flock was still starting, so the lock may not
  // be taken yet. Up to 500 tries 10 ms apart allow it about five seconds.
  bool locked = false;
  for (int attempt = 0; attempt < 500 && !locked; ++attempt) {
    TSharedFile probe;
    locked = probe.Open(name, kReadDenyWrite) == EWOULDBLOCK;
    if (!locked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(locked) << "the other program did not take the lock";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(WaitForFileAccess(name, kReadDenyWrite));
  // The lock is held for 12 seconds, which leaves roughly two to spare beyond the ten-second wait,
  // less the time spent polling above.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
}  // namespace nx::platform
