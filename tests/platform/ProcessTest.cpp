#include "platform/Process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/LastError.h"

namespace nx::platform {
namespace {

TEST(SplitCommandLineTest, ShellQuotingWithoutExpansion) {
  using Words = std::vector<std::string>;
  struct Case {
    std::string line;
    Words words;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"   \t ", {}},
      {"gpg --batch -d in.asc", {"gpg", "--batch", "-d", "in.asc"}},
      {"  lead  trail  ", {"lead", "trail"}},
      {"'/opt/my tools/pgp' -e", {"/opt/my tools/pgp", "-e"}},
      {"\"a b\" c", {"a b", "c"}},
      {"x'y z'\"w\"", {"xy zw"}},
      {"''", {""}},
      {"\"\" a", {"", "a"}},
      {"'$HOME' \"$HOME\" $(id) ;&|", {"$HOME", "$HOME", "$(id)", ";&|"}},
      {"a\\ b", {"a b"}},
      {"'single \\ keeps \" all'", {"single \\ keeps \" all"}},
      {"\"esc \\\" \\\\ \\$ \\a\"", {"esc \" \\ $ \\a"}},
      {"C:\\\\dir\\\\pgp.exe", {"C:\\dir\\pgp.exe"}},
      {"a\nb\r\nc", {"a", "b", "c"}},
  };
  for (const auto& c : cases) {
    const auto words = SplitCommandLine(c.line);
    ASSERT_TRUE(words.has_value()) << c.line;
    EXPECT_EQ(*words, c.words) << c.line;
  }
}

TEST(SplitCommandLineTest, UnclosedQuoteOrFinalBackslashGivesNothing) {
  for (const std::string line : {"'open", "a \"open", "ends\\", "\"ends \\\""}) {
    EXPECT_FALSE(SplitCommandLine(line).has_value()) << line;
  }
}

TEST(SpawnAndWaitTest, FailuresSetTheLastError) {
  struct Case {
    std::vector<std::string> arguments;
    std::string directory;
    int error;
  };
  const std::vector<Case> cases = {
      {{}, "", ENOENT},
      {{""}, "", ENOENT},
      {{"nx-no-such-program-here"}, "", ENOENT},
      {{"true"}, "/nx/no/such/directory", ENOENT},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(SpawnAndWait(c.arguments, c.directory, 1000), kWaitFailed);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST(SpawnAndWaitTest, EndedOrStillRunning) {
  EXPECT_EQ(SpawnAndWait({"true"}, "", 10000), kWaitEnded);
  EXPECT_EQ(SpawnAndWait({"false"}, "", -1), kWaitEnded);
  EXPECT_EQ(SpawnAndWait({"sleep", "1"}, "", 50), kWaitTimedOut);
}

}  // namespace
}  // namespace nx::platform
