/*
 * Checks the life of the file behind TTempFileStream: created empty under a unique name in the
 * system's temporary directory, and deleted with the object unless told otherwise. Inner blocks
 * end the stream's life so that the tests can look at the disk afterwards.
 */
#include "core/TempFileStream.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace nx {
namespace {

TEST(TempFileStream, CreatesAUniqueEmptyFileAndDeletesItWhenFreed) {
  std::string firstName;
  {
    TTempFileStream first;
    // Both streams exist at once, so the second name must avoid a file that is already there.
    TTempFileStream second;
    firstName = first.FileName();
    const std::filesystem::path path(firstName);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(path.parent_path(), std::filesystem::temp_directory_path());
    // rfind with start 0 can match only at the front, so this tests for the prefix.
    EXPECT_EQ(path.filename().string().rfind("nx", 0), 0u) << firstName;
    EXPECT_NE(first.FileName(), second.FileName());
    EXPECT_EQ(first.Size(), 0);
    EXPECT_TRUE(first.DeleteOnFree());
  }
  EXPECT_FALSE(std::filesystem::exists(firstName));
}

TEST(TempFileStream, IsReadableAfterWritingAndCanBeKept) {
  std::string name;
  {
    TTempFileStream stream;
    name = stream.FileName();
    stream.WriteString(std::string("line\r\n\0\xff", 8));
    stream.SetPosition(0);
    char buffer[8];
    stream.ReadBuffer(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, 8), std::string("line\r\n\0\xff", 8));
    stream.SetDeleteOnFree(false);
  }
  EXPECT_EQ(std::filesystem::file_size(name), 8u);
  // The stream no longer deletes the file, so the test has to.
  std::filesystem::remove(name);
}

TEST(TempFileStream, AFileDeletedEarlyDoesNotBreakDestruction) {
  auto stream = std::make_unique<TTempFileStream>();
  // The destructor will find no file to delete, and must accept that.
  std::filesystem::remove(stream->FileName());
  EXPECT_NO_THROW(stream.reset());
}

}  // namespace
}  // namespace nx
