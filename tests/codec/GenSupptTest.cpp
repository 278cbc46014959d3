/*
 * Runs AddBackslash, DirOfPath and NameOfPath over one shared table of paths, so the three are
 * held to the same idea of where a path splits, and then checks the length limit of the name.
 */
#include "codec/GenSuppt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  // Backslash and colon both split, but only a backslash that isn't the root is dropped from the
  // directory: "C:\docs\file.txt" gives "C:\docs", while "C:\file.txt" keeps "C:\".
  for (const auto& c : cases) {
    EXPECT_EQ(AddBackslash(c.path), c.withBackslash) << c.path;
    EXPECT_EQ(DirOfPath(c.path), c.dir) << c.path;
    EXPECT_EQ(NameOfPath(c.path), c.name) << c.path;
  }
}

TEST(PathHelpersTest, NameIsCutAt260Characters) {
  const std::string longName(300, 'n');
  // The limit counts the name alone: with "C:\" in front, 260 characters still come back whole.
  EXPECT_EQ(NameOfPath("C:\\" + longName), longName.substr(0, 260));
  EXPECT_EQ(NameOfPath(longName), longName.substr(0, 260));
  EXPECT_EQ(NameOfPath("C:\\" + longName.substr(0, 260)), longName.substr(0, 260));
}

}  // namespace
}  // namespace nx
