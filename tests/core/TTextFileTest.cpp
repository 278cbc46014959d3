/*
 * Checks reading text files line by line through TTextFile, and opening them with OpenTextShared,
 * which returns 0 or an error number instead of raising. ReadAll asks Eof before every ReadLn, so
 * Eof must already be true when no line is left. The files are written to a temporary directory
 * first.
 */
#include "core/TTextFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "../support/TempDir.h"

namespace nx {
namespace {

std::vector<std::string> ReadAll(TTextFile& file) {
  std::vector<std::string> lines;
  std::string line;
  while (!file.Eof()) {
    EXPECT_EQ(file.ReadLn(line), 0);
    lines.push_back(line);
  }
  return lines;
}

TEST(TTextFileTest, LinesEndAtCarriageReturnAndTextAtEndMarker) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string content;
    Lines lines;
  };
  // A CR ends a line and takes a directly following LF with it, while an LF on its own stays in
  // the line. The byte 0x1A ends the text even in mid-line. Its literals are split because the
  // letters after it would otherwise be read as more hexadecimal digits.
  const std::vector<Case> cases = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"\r\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"a\rb\r", {"a", "b"}},
      {"lone\nfeed\r\n", {"lone\nfeed"}},
      {"a\r\n\x1A" "after end\r\n", {"a"}},
      {"a\x1A" "b", {"a"}},
      {std::string("nul\0byte\r\n", 10), {std::string("nul\0byte", 8)}},
      {"\r\r\n", {"", ""}},
  };
  nx::test::TempDir dir;
  for (const auto& c : cases) {
    TTextFile file(dir.Write("text.txt", c.content));
    ASSERT_EQ(OpenTextShared(file), 0);
    EXPECT_EQ(ReadAll(file), c.lines) << c.content;
    file.Close();
    EXPECT_TRUE(file.Eof());
  }
}

TEST(TTextFileTest, LongLinesAndLineEndsAcrossBufferRefills) {
  // Lines longer than the read buffer, and CR LF pairs split by a refill.
  const std::string longLine(200000, 'x');
  std::string content;
  std::vector<std::string> lines;
  // The first line puts its CR at offset 65535 and its LF at 65536; the second puts them at 131071
  // and 131072. Both pairs straddle a multiple of 64 KiB.
  for (std::size_t length : {65535u, 65534u, 1u, 131071u}) {
    lines.push_back(longLine.substr(0, length));
    content += lines.back() + "\r\n";
  }
  nx::test::TempDir dir;
  TTextFile file(dir.Write("long.txt", content));
  ASSERT_EQ(OpenTextShared(file), 0);
  EXPECT_EQ(ReadAll(file), lines);
}

TEST(OpenTextSharedTest, ErrorNumberOfAFailedOpen) {
  nx::test::TempDir dir;
  TTextFile missing(dir.File("missing.txt"));
  EXPECT_EQ(OpenTextShared(missing), ENOENT);
  EXPECT_FALSE(missing.IsOpen());
  // Eof is true for a file that is not open, so a loop like ReadAll ends at once after a failed
  // open.
  EXPECT_TRUE(missing.Eof());

  // Another reader may read it too, a writer may not open it meanwhile.
  const std::string name = dir.Write("shared.txt", "line\r\n");
  TTextFile first(name);
  TTextFile second(name);
  ASSERT_EQ(OpenTextShared(first), 0);
  EXPECT_EQ(OpenTextShared(second), 0);
  platform::TSharedFile writer;
  // The writer denies nothing to others, so the refusal comes from the two readers, which must
  // still be open here.
  EXPECT_EQ(writer.Open(name, {platform::FileAccess::Write, platform::FileShare::DenyNone}), EWOULDBLOCK);
}

}  // namespace
}  // namespace nx
