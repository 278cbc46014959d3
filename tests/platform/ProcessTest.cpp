#include "platform/Process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/TempDir.h"
#include "platform/LastError.h"

namespace nx::platform {
namespace {

TEST(SplitCommandLineTest, ShellQuotingWithoutExpansion) {
  using Words = std::vector<std::string>;
  struct Case {
    std::string line;
    Words words;
  };
  // Quoted and bare pieces that touch form one word, so x'y z'"w" gives xy zw, and an empty pair
  // of quotes still gives an empty word. Within double quotes a backslash disappears before a
  // quote, a backslash or a dollar sign but stays before the letter a.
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
    // Must stop the test on failure: the next line dereferences the optional.
    ASSERT_TRUE(words.has_value()) << c.line;
    EXPECT_EQ(*words, c.words) << c.line;
  }
}

TEST(SplitCommandLineTest, UnclosedQuoteOrFinalBackslashGivesNothing) {
  // The last sample ends in a quote mark, but an escaped one, so its string is still open.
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
  // The last row names a program that exists, so only the directory can cause its error.
  const std::vector<Case> cases = {
      {{}, "", ENOENT},
      {{""}, "", ENOENT},
      {{"nx-no-such-program-here"}, "", ENOENT},
      {{"true"}, "/nx/no/such/directory", ENOENT},
  };
  for (const auto& c : cases) {
    // Without the reset, the ENOENT left by one row would satisfy the next.
    SetLastError(0);
    EXPECT_EQ(SpawnAndWait(c.arguments, c.directory, 1000), kWaitFailed);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST(SpawnAndWaitTest, EndedOrStillRunning) {
  EXPECT_EQ(SpawnAndWait({"true"}, "", 10000), kWaitEnded);
  // The exit status 1 of this program still counts as an ordinary end.
  EXPECT_EQ(SpawnAndWait({"false"}, "", -1), kWaitEnded);
  EXPECT_EQ(SpawnAndWait({"sleep", "1"}, "", 50), kWaitTimedOut);
}

TEST(RunAndWaitTest, RunsInTheStartingDirectoryWithoutAShell) {
  nx::test::TempDir dir;
  const auto before = std::filesystem::current_path();
  // The trailing sh becomes $0 of the script, so "$@" holds only the words appended below. The
  // output names are relative and therefore land in the starting directory.
  const std::string script = "sh -c 'pwd > where.txt; printf \"%s|\" \"$@\" > args.txt; printf %s \"$HOME\" > env.txt' sh";
  // printf repeats its format for each argument, so the four words a b, c;d, $(touch injected) and
  // * come out with a bar after each one.
  ASSERT_EQ(RunAndWait(script + " 'a b' c\\;d '$(touch injected)' \"*\"", 5, 10000, dir.Path().string()), 0);
  EXPECT_EQ(std::filesystem::current_path(), before);
  EXPECT_EQ(dir.Read("where.txt"), std::filesystem::canonical(dir.Path()).string() + "\n");
  EXPECT_EQ(dir.Read("args.txt"), "a b|c;d|$(touch injected)|*|");
  const char* home = std::getenv("HOME");
  // getenv gives null when HOME is unset; the script then writes an empty file.
  EXPECT_EQ(dir.Read("env.txt"), home ? home : "");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "injected"));
}

// The command line and the directory reach the system as its own names in
// either text form: the code page's "\xE9" and UTF-8's "\xC3\xA9" are one "é".
TEST(RunAndWaitTest, NamesOutsideAsciiInEitherTextForm) {
  nx::test::TempDir dir;
  std::filesystem::create_directory(dir.Path() / "r\xC3\xA9pertoire");
  const std::string base = dir.Path().string() + "/r";
  struct TCase {
    TTextForm form;
    std::string e;
  };
  for (const auto& [form, e] : {TCase{TTextForm::AnsiCodePage, "\xE9"}, TCase{TTextForm::Utf8, "\xC3\xA9"}}) {
    std::filesystem::remove(dir.Path() / "r\xC3\xA9pertoire" / "caf\xC3\xA9.txt");
    ASSERT_EQ(RunAndWait("sh -c 'echo done > caf" + e + ".txt'", 0, 10000, base + e + "pertoire", form), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "r\xC3\xA9pertoire" / "caf\xC3\xA9.txt"));
  }
}

TEST(RunAndWaitTest, ResultsAndLastError) {
  nx::test::TempDir dir;
  struct Case {
    std::string commandLine;
    std::string directory;
    std::int32_t timeoutMs;
    std::int32_t result;
    int lastError;
  };
  // The exit status is not passed on: exit 3 gives 0, just like true. 258 means still running at
  // the time-out and -1 that nothing was started, with the last error telling an unclosed quote
  // (EINVAL) from an empty line (ENOENT).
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
    SetLastError(0);
    EXPECT_EQ(RunAndWait(c.commandLine, 0, c.timeoutMs, c.directory), c.result) << c.commandLine;
    EXPECT_EQ(GetLastError(), c.lastError) << c.commandLine;
  }
}

}  // namespace
}  // namespace nx::platform
