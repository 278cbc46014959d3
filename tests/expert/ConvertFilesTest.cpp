/*
 * Checks the helpers for file work one by one: the texts for error numbers, the mapping from
 * stream exceptions to those texts, the name part of a path, and writing lines. No file is
 * touched; the exceptions are built by hand from errno values and the lines go to a memory stream.
 */
#include "expert/ConvertFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace nx {
namespace {

// Numbers without a text of their own, 0 among them, fall back to "I/O error" and the number, so
// the result is never empty in these rows.
TEST(InOutErrorText, NamesTheKnownNumbers) {
  struct Case {
    int code;
    const char* text;
  } const cases[] = {
      {2, "File not found"},          {3, "Invalid filename"},        {4, "Too many open files"},
      {5, "File access denied"},      {100, "Read beyond end of file"}, {101, "Disk full"},
      {106, "Invalid numeric input"}, {112, "I/O error 112"},         {0, "I/O error 0"},
      {1117, "I/O error 1117"},
  };
  for (const Case& c : cases) EXPECT_EQ(InOutErrorText(c.code), c.text) << c.code;
}

// Several errno values share one text, for example EACCES, EPERM, EISDIR and EROFS. The read and
// write exceptions at the end are built from a message alone, so their type decides the text.
TEST(FileErrorText, MapsSystemErrorsAndShortTransfers) {
  struct Case {
    const char* name;
    EStreamError error;
    const char* text;
  } const cases[] = {
      {"missing file", EFOpenError("x", ENOENT), "File not found"},
      {"missing directory on the way", EFCreateError("x", ENOTDIR), "Invalid filename"},
      {"name too long", EFCreateError("x", ENAMETOOLONG), "Invalid filename"},
      {"process out of handles", EFOpenError("x", EMFILE), "Too many open files"},
      {"system out of handles", EFOpenError("x", ENFILE), "Too many open files"},
      {"no permission", EFOpenError("x", EACCES), "File access denied"},
      {"not allowed", EFCreateError("x", EPERM), "File access denied"},
      {"a directory", EFCreateError("x", EISDIR), "File access denied"},
      {"read-only file system", EFCreateError("x", EROFS), "File access denied"},
      {"file in use", EFCreateError("x", ETXTBSY), "I/O error 32"},
      {"no space at creation", EFCreateError("x", ENOSPC), "I/O error 112"},
      {"device failure", EFOpenError("x", EIO), "I/O error 1117"},
  };
  for (const Case& c : cases) EXPECT_EQ(FileErrorText(c.error), c.text) << c.name;
  EXPECT_EQ(FileErrorText(EReadError("Stream read error")), "Read beyond end of file");
  EXPECT_EQ(FileErrorText(EWriteError("Stream write error")), "Disk full");
}

// Slash, backslash and colon count alike, and the last of them wins: "a\b/c:d" gives "d". A path
// ending in a delimiter gives an empty name, which callers must be ready for.
TEST(FileNameOf, TakesTheTextAfterTheLastDelimiter) {
  struct Case {
    const char* path;
    const char* name;
  } const cases[] = {
      {"/srv/data/file.bin", "file.bin"}, {"file.bin", "file.bin"},   {"C:\\dir\\file.bin", "file.bin"},
      {"c:file.bin", "file.bin"},         {"/srv/dir/", ""},            {"a\\b/c:d", "d"},
      {"", ""},                           {"/srv/a b.txt", "a b.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
}

TEST(WriteTextLine, EndsEachLineWithCrLf) {
  TMemoryStream stream;
  WriteTextLine(stream, "one");
  WriteTextLine(stream, "");
  WriteTextLine(stream, std::string("t\0o", 3));
  // The length 12 is given because of the zero byte, which would end a plain literal: 5 for "one",
  // 2 for the empty line and 5 for the three bytes with their CR LF.
  EXPECT_EQ(stream.View(), std::string("one\r\n\r\nt\0o\r\n", 12));
}

}  // namespace
}  // namespace nx
