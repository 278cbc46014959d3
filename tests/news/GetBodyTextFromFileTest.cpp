/*
 * Runs GetBodyTextFromFile, which appends the lines of a file to a message body, and checks the
 * result by posting that body to a scripted fake server. Tests that read the body back go through
 * BodySession, whose constructor scripts one POST and starts the server; PostedBody then posts,
 * ends the session and cuts the body out of what arrived, so it works once per session. The
 * failure tests use a bare TConn and look at the return value and Response(). Where a program has
 * to write the file first, its path and parameters are set before the call.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "ConnTestSupport.h"
#include "TempDir.h"

namespace nx {
namespace {

using test::ConnSession;
using Lines = std::vector<std::string>;

// A news object whose composed body is read back by posting it to the fake server.
struct BodySession : ConnSession {
  BodySession() {
    Greeted().Expect("POST").Reply("340 send it").ExpectDataBlock().Reply("240 posted").Expect("QUIT").Reply("205 bye");
    Start();
    conn->SetFromAddress("a@example.com");
    conn->SetGroups("test.one");
    conn->SetSubject("s");
  }
  // Posts and returns the body lines that went out.
  Lines PostedBody() {
    // A fatal ASSERT cannot be used here, because the function returns a value.
    EXPECT_TRUE(conn->PostArticle()) << conn->Response();
    EXPECT_TRUE(End().empty());
    const Lines received = server.Received();
    // The first empty line ends the headers and "." ends the article. Later empty lines belong to
    // the body and are kept. Without an empty line from is end(), so from + 1 must not be formed.
    auto from = std::find(received.begin(), received.end(), "");
    auto to = std::find(from, received.end(), ".");
    return from == received.end() ? Lines{} : Lines(from + 1, to);
  }
};

// The execute permission in owner_all is what lets the script be started directly by its path.
std::string MakeScript(const test::TempDir& dir, const std::string& name, const std::string& text) {
  const std::string path = dir.Write(name, "#!/bin/sh\n" + text);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

TEST(GetBodyTextFromFile, AppendsOneLinePerCrLfLineAndErasesOnlyWhenAsked) {
  test::TempDir dir;
  for (const bool erase : {false, true}) {
    BodySession s;
    // CR LF ends a line, the empty line survives, and the lone CR between "third" and "fourth"
    // also comes out as a line break, so four lines follow "typed".
    const std::string file = dir.Write("in.txt", "first\r\n\r\nthird\rfourth\r\n");
    s.conn->SetBodyText("typed");
    ASSERT_TRUE(s.conn->GetBodyTextFromFile(file, erase, false)) << s.conn->Response();
    EXPECT_EQ(std::filesystem::exists(file), !erase);
    EXPECT_EQ(s.PostedBody(), (Lines{"typed", "first", "", "third", "fourth"}));
  }
}

TEST(GetBodyTextFromFile, RunsTheProgramInItsOwnDirectoryAndReadsWhatItWrote) {
  test::TempDir dir;
  const std::string script =
      MakeScript(dir, "make.sh", "printf 'made by\\r\\nthe program\\r\\n' > \"$1\"\n");
  const auto before = std::filesystem::current_path();
  BodySession s;
  // The blanks and the tab around the values must be gone when the getters return them.
  s.conn->SetPGPPath("  " + script + " \t");
  s.conn->SetPGPParams(" out.txt ");
  // The bare name out.txt exists only beside the script, so a successful read shows that the
  // program's directory applies to the input file too.
  ASSERT_TRUE(s.conn->GetBodyTextFromFile("out.txt", true, true)) << s.conn->Response();
  EXPECT_EQ(s.conn->PGPPath(), script);
  EXPECT_EQ(s.conn->PGPParams(), "out.txt");
  EXPECT_EQ(std::filesystem::current_path(), before);
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.txt")));
  EXPECT_EQ(s.conn->Response(), "");
  EXPECT_EQ(s.PostedBody(), (Lines{"made by", "the program"}));
}

// A relative program path is found from the caller's directory before the
// program starts in its own; the relative input file is read from there too.
// The directory lies below the current one, so that no ".." can climb out of
// the program's directory back to it.
TEST(GetBodyTextFromFile, FindsTheProgramFromTheCallersDirectory) {
  test::TempDir dir(std::filesystem::current_path());
  std::filesystem::create_directory(dir.Path() / "sub");
  const std::string script =
      MakeScript(dir, "sub/make.sh", "printf 'made by\\r\\nthe program\\r\\n' > \"$1\"\n");
  const std::string relative = std::filesystem::relative(script).string();
  // Checks the premise of the test: the path leads straight down, without "..".
  ASSERT_EQ(relative, dir.Path().filename() / "sub" / "make.sh");
  const std::string output = dir.File("sub/out.txt");
  struct Case {
    std::string program;
    std::string params;
    std::string inputFile;
  };
  // The first two cases differ in a relative and an absolute program path. In the third, "sh" has
  // no directory part, so the script and its output need full paths.
  const std::vector<Case> cases = {
      {relative, "out.txt", "out.txt"},
      {script, "out.txt", "out.txt"},
      {"sh", script + " " + output, output},
  };
  for (const auto& c : cases) {
    BodySession s;
    s.conn->SetPGPPath(c.program);
    s.conn->SetPGPParams(c.params);
    ASSERT_TRUE(s.conn->GetBodyTextFromFile(c.inputFile, true, false)) << c.program << ": " << s.conn->Response();
    EXPECT_EQ(s.conn->Response(), "") << c.program;
    EXPECT_FALSE(std::filesystem::exists(output)) << c.program;
    EXPECT_EQ(s.PostedBody(), (Lines{"made by", "the program"})) << c.program;
  }
}

TEST(GetBodyTextFromFile, AProgramWithoutADirectoryRunsInTheCurrentDirectory) {
  test::TempDir dir;
  const std::string file = dir.File("pwd.txt");
  BodySession s;
  s.conn->SetPGPPath("sh");
  s.conn->SetPGPParams("-c 'pwd > " + file + "'");
  ASSERT_TRUE(s.conn->GetBodyTextFromFile(file, false, false)) << s.conn->Response();
  // pwd ends its output with a bare LF, which does not count as a line end here and stays in the
  // line.
  EXPECT_EQ(s.PostedBody(), (Lines{std::filesystem::current_path().string() + "\n"}));
}

TEST(GetBodyTextFromFile, AProgramThatCannotStartIsRecordedAndTheFileStillRead) {
  test::TempDir dir;
  dir.Write("in.txt", "still read\r\n");
  BodySession s;
  s.conn->SetPGPPath(dir.File("no-such-program"));
  s.conn->SetPGPParams("in.txt");
  EXPECT_TRUE(s.conn->GetBodyTextFromFile("in.txt", false, false));
  // 2 is ENOENT. The directory exists and only the program is missing, so the call records the
  // failure, goes on to the file and returns true.
  EXPECT_EQ(s.conn->Response(), "Exec failed. GetLastError reports: 2");
  EXPECT_EQ(s.PostedBody(), (Lines{"still read"}));
}

TEST(GetBodyTextFromFile, AProgramInAMissingDirectoryFailsWithoutARecord) {
  test::TempDir dir;
  const std::string file = dir.Write("in.txt", "never read\r\n");
  TConn conn;
  conn.SetPGPPath(dir.File("missing/program"));
  conn.SetPGPParams("x");
  // Erasing is asked for, yet the file must survive, since the call gives up before reading it.
  EXPECT_FALSE(conn.GetBodyTextFromFile(file, true, false));
  EXPECT_EQ(conn.Response(), "");
  EXPECT_TRUE(std::filesystem::exists(file));
}

TEST(GetBodyTextFromFile, AReadFailureIsRecordedWithItsNumber) {
  test::TempDir dir;
  TConn conn;
  // A directory exists but cannot be read as a file; 21 is EISDIR on Linux.
  EXPECT_FALSE(conn.GetBodyTextFromFile(dir.Path().string(), false, false));
  EXPECT_EQ(conn.Response(), "Error 21 occurred during file read.");
}

TEST(GetBodyTextFromFile, AMissingFileTimesOutAfterAboutTenSeconds) {
  test::TempDir dir;
  TConn conn;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(conn.GetBodyTextFromFile(dir.File("missing.txt"), false, false));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(conn.Response(), "Timed out waiting for file access.");
  // Only the lower bound is checked, so a slow machine cannot fail the test.
  EXPECT_GE(waited, std::chrono::seconds(10));
}

}  // namespace
}  // namespace nx
