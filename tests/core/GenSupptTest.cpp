#include "core/GenSuppt.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../support/TempDir.h"
#include "platform/LastError.h"

namespace nx {
namespace {

TEST(PathHelpersTest, WindowsStyleDelimiters) {
  struct Case {
    std::string path;
    std::string withBackslash;
    std::string dir;
    std::string name;
  };
  const std::vector<Case> cases = {
      {"", "", "", ""},
      {"C:\\file.txt", "C:\\file.txt\\", "C:\\", "file.txt"},
      {"C:\\docs\\file.txt", "C:\\docs\\file.txt\\", "C:\\docs", "file.txt"},
      {"C:\\docs\\", "C:\\docs\\", "C:\\docs", ""},
      {"C:file.txt", "C:file.txt\\", "C:", "file.txt"},
      {"C:", "C:\\", "C:", ""},
      {"file.txt", "file.txt\\", "", "file.txt"},
      {"\\file.txt", "\\file.txt\\", "\\", "file.txt"},
      {":x", ":x\\", ":", "x"},
      {"\\\\server\\share\\a.b", "\\\\server\\share\\a.b\\", "\\\\server\\share", "a.b"},
      // The slash is no delimiter.
      {"/tmp/file.txt", "/tmp/file.txt\\", "", "/tmp/file.txt"},
      {"dir\\sub/name", "dir\\sub/name\\", "dir", "sub/name"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AddBackslash(c.path), c.withBackslash) << c.path;
    EXPECT_EQ(DirOfPath(c.path), c.dir) << c.path;
    EXPECT_EQ(NameOfPath(c.path), c.name) << c.path;
  }
}

TEST(PathHelpersTest, NameIsCutAt260Characters) {
  const std::string longName(300, 'n');
  EXPECT_EQ(NameOfPath("C:\\" + longName), longName.substr(0, 260));
  EXPECT_EQ(NameOfPath(longName), longName.substr(0, 260));
  EXPECT_EQ(NameOfPath("C:\\" + longName.substr(0, 260)), longName.substr(0, 260));
}

TEST(PathHelpersTest, NameOfAnyPathSplitsAtEveryForm) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\dir\\a.gif", "a.gif"}, {"/srv/x/a.bin", "a.bin"}, {"d:a.txt", "a.txt"},
      {"..\\../etc/passwd", "passwd"}, {"dir/", ""},          {"plain.txt", "plain.txt"},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(NameOfAnyPath(path), name) << path;
}

TEST(ContentTypeOfFileTest, SystemTypeOfTheExtensionOrOctetStream) {
  struct Case {
    std::string fileName;
    std::string type;
  };
  const std::vector<Case> cases = {
      {"report.pdf", "application/pdf"},
      {"C:\\pictures\\photo.JPG", "image/jpeg"},
      {"/home/user/notes.txt", "text/plain"},
      {"archive.tar.gz", "application/gzip"},
      {"noextension", "application/octet-stream"},
      {"endsindot.", "application/octet-stream"},
      {"C:\\my.pdf\\readme", "application/octet-stream"},
      {"/tmp/my.pdf/readme", "application/octet-stream"},
      {"file.no-such-extension", "application/octet-stream"},
      {"", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(ContentTypeOfFile(c.fileName), c.type) << c.fileName;
}

const platform::TOpenMode kReadDenyWrite{platform::FileAccess::Read, platform::FileShare::DenyWrite};

TEST(WaitForFileAccessTest, FreeFileAndFileReleasedWhileWaiting) {
  nx::testing::TempDir dir;
  const std::string name = dir.Write("out.txt", "done");
  EXPECT_TRUE(WaitForFileAccess(name, kReadDenyWrite));

  platform::TSharedFile writer;
  ASSERT_EQ(writer.Open(name, {platform::FileAccess::Write, platform::FileShare::DenyNone}), 0);
  std::thread release([&writer] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    writer.Close();
  });
  EXPECT_TRUE(WaitForFileAccess(name, kReadDenyWrite));
  release.join();
}

TEST(WaitForFileAccessTest, GivesUpAfterTenSecondsWhileAnotherProgramWrites) {
  nx::testing::TempDir dir;
  const std::string name = dir.Write("busy.txt", "partial");
  // Another program holds the file's write lock for longer than the wait lasts.
  ASSERT_EQ(RunAndWait("flock --exclusive " + name + " sleep 12", 0, 0, ""), 258);
  bool locked = false;
  for (int attempt = 0; attempt < 500 && !locked; ++attempt) {
    platform::TSharedFile probe;
    locked = probe.Open(name, kReadDenyWrite) == EWOULDBLOCK;
    if (!locked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(locked) << "the other program did not take the lock";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(WaitForFileAccess(name, kReadDenyWrite));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(RunAndWaitTest, RunsInTheStartingDirectoryWithoutAShell) {
  nx::testing::TempDir dir;
  const auto before = std::filesystem::current_path();
  const std::string script = "sh -c 'pwd > where.txt; printf \"%s|\" \"$@\" > args.txt; printf %s \"$HOME\" > env.txt' sh";
  ASSERT_EQ(RunAndWait(script + " 'a b' c\\;d '$(touch injected)' \"*\"", 5, 10000, dir.Path().string()), 0);
  EXPECT_EQ(std::filesystem::current_path(), before);
  EXPECT_EQ(dir.Read("where.txt"), std::filesystem::canonical(dir.Path()).string() + "\n");
  EXPECT_EQ(dir.Read("args.txt"), "a b|c;d|$(touch injected)|*|");
  const char* home = std::getenv("HOME");
  EXPECT_EQ(dir.Read("env.txt"), home ? home : "");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "injected"));
}

TEST(RunAndWaitTest, ResultsAndLastError) {
  nx::testing::TempDir dir;
  struct Case {
    std::string commandLine;
    std::string directory;
    std::int32_t timeoutMs;
    std::int32_t result;
    int lastError;
  };
  const std::vector<Case> cases = {
      {"true", "", 10000, 0, 0},
      {"sh -c 'exit 3'", "", 10000, 0, 0},
      {"sleep 1", "", 100, 258, 0},
      {"nx-no-such-program", "", 1000, -1, ENOENT},
      {"true", dir.File("missing-directory"), 1000, -1, ENOENT},
      {"'unclosed", "", 1000, -1, EINVAL},
      {"", "", 1000, -1, ENOENT},
  };
  for (const auto& c : cases) {
    platform::SetLastError(0);
    EXPECT_EQ(RunAndWait(c.commandLine, 0, c.timeoutMs, c.directory), c.result) << c.commandLine;
    EXPECT_EQ(platform::GetLastError(), c.lastError) << c.commandLine;
  }
}

}  // namespace
}  // namespace nx
