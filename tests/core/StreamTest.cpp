/*
 * Checks the memory and file streams through the operations they share: writing, reading, seeking
 * and copying. The memory tests also cover how room is kept and given back. The file tests write
 * real files in a temporary directory, and check which exception a failed open or a failed flush
 * raises.
 */
#include "core/Stream.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "../support/TempDir.h"
#include "core/Exception.h"

namespace nx {
namespace {

TEST(MemoryStream, WritesReadsAndSeeksLikeAFile) {
  TMemoryStream stream;
  stream.WriteString("hello world");
  EXPECT_EQ(stream.Size(), 11);
  stream.SetPosition(6);
  // Overwrites the five letters of "world" and grows the stream by one byte, to 12.
  stream.WriteString("there!");
  EXPECT_EQ(stream.View(), "hello there!");
  stream.SetPosition(0);
  char buffer[5];
  EXPECT_EQ(stream.Read(buffer, 5), 5u);
  EXPECT_EQ(std::string(buffer, 5), "hello");
  // One byte is left from here, so Read returns 1 for a request of 5, and then 0 at the end,
  // without raising.
  stream.Seek(-1, SeekOrigin::End);
  EXPECT_EQ(stream.Read(buffer, 5), 1u);
  EXPECT_EQ(stream.Read(buffer, 5), 0u);
}

TEST(MemoryStream, WriteAfterSeekPastEndFillsTheGapWithZeros) {
  TMemoryStream stream;
  stream.Seek(3, SeekOrigin::Begin);
  stream.WriteString("x");
  EXPECT_EQ(stream.View(), std::string("\0\0\0x", 4));
}

// A stream kept for reuse keeps its room when emptied, and gives back only
// room beyond the limit, never content.
TEST(MemoryStream, ClearKeepsRoomAndLimitCapacityGivesBackOnlyTheExcess) {
  TMemoryStream stream;
  stream.WriteString(std::string(100000, 'x'));
  stream.Clear();
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_GE(stream.Capacity(), 100000u);
  stream.LimitCapacity(100000);
  EXPECT_GE(stream.Capacity(), 100000u);
  // One byte under the content once held is enough to exceed the limit, and then the room is given
  // back almost entirely, not just down to the limit.
  stream.LimitCapacity(99999);
  EXPECT_LT(stream.Capacity(), 1000u);

  stream.Reserve(50000);
  stream.WriteString("kept");
  stream.LimitCapacity(10);
  EXPECT_EQ(stream.View(), "kept");
  EXPECT_LT(stream.Capacity(), 1000u);
  // Giving back room must not move the position, or the next write would land in the wrong place.
  EXPECT_EQ(stream.Position(), 4);
}

TEST(MemoryStream, ReadBufferRaisesOnShortRead) {
  TMemoryStream stream;
  stream.WriteString("ab");
  stream.SetPosition(0);
  char buffer[3];
  // Unlike Read, which returns a smaller count, ReadBuffer treats two bytes out of three as an
  // error.
  EXPECT_THROW(stream.ReadBuffer(buffer, 3), EReadError);
}

TEST(FileStream, RoundTripsBinaryBytesThroughAFile) {
  const test::TempDir dir;
  const std::string path = dir.File("stream.bin");
  // The explicit length keeps the zero byte in the string. CR LF and 0xFF show that no text
  // conversion takes place on the way.
  const std::string bytes("a\0\r\n\xff", 5);
  {
    // The block ends the stream's life, so the bytes are in the file before it is read back.
    TFileStream out(path, FileMode::Create);
    out.WriteString(bytes);
  }
  TMemoryStream in;
  in.LoadFromFile(path);
  EXPECT_EQ(in.View(), bytes);
  TFileStream reader(path, FileMode::OpenRead);
  TMemoryStream copy;
  // A count of 0 copies the whole source, not nothing.
  copy.CopyFrom(reader, 0);
  EXPECT_EQ(copy.View(), bytes);
}

TEST(FileStream, OpeningAMissingFileRaisesOpenError) {
  EXPECT_THROW(TFileStream("/nonexistent-dir/none", FileMode::OpenRead), EFOpenError);
  EXPECT_THROW(TFileStream("/nonexistent-dir/none", FileMode::Create), EFCreateError);
}

}  // namespace
}  // namespace nx

namespace nx {
namespace {

// A small write stays in the stream's buffer; the full disk only shows when it is flushed.
TEST(FileStream, CloseReportsAWriteThatFailsWhenFlushed) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  TFileStream out("/dev/full", FileMode::OpenWrite);
  out.WriteString("a few bytes");
  EXPECT_THROW(out.Close(), EWriteError);
  // The failure is reported once: a second Close has nothing left to flush and must stay quiet.
  EXPECT_NO_THROW(out.Close());
}

}  // namespace
}  // namespace nx
