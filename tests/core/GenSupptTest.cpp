/*
 * Checks the helpers that take a file name out of a path and choose a content type by its
 * extension. NameOfPath knows the backslash and the colon as delimiters, while NameOfAnyPath
 * splits at the slash too. ContentTypeOfFile has to find the last component itself before it looks
 * for an extension.
 */
#include "core/GenSuppt.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace nx {
namespace {

TEST(PathHelpersTest, WindowsStyleDelimiters) {
  // The last delimiter decides, so a path that ends in one has an empty name.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"C:\\file.txt", "file.txt"},
      {"C:\\docs\\file.txt", "file.txt"},
      {"C:\\docs\\", ""},
      {"C:file.txt", "file.txt"},
      {"C:", ""},
      {"file.txt", "file.txt"},
      {"\\file.txt", "file.txt"},
      {":x", "x"},
      {"\\\\server\\share\\a.b", "a.b"},
      // The slash is no delimiter.
      {"/tmp/file.txt", "/tmp/file.txt"},
      {"dir\\sub/name", "sub/name"},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(NameOfPath(path), name) << path;
}

TEST(PathHelpersTest, NameIsCutAt260Characters) {
  const std::string longName(300, 'n');
  // The limit counts the name without its directory: in the last check the path has 263 characters
  // and its name of 260 stays whole.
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
  // The extension is matched without regard to case, and a dot in a directory name does not count:
  // my.pdf\readme has no extension. With no known extension the answer is
  // application/octet-stream, never an empty string.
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

}  // namespace
}  // namespace nx
