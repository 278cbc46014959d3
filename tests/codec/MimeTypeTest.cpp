/*
 * Tests lookups in MimeTable in both directions: from a file name to a description with its type,
 * and from a type to an extension and a description. Where several rows share a key, the first one
 * answers, so the order of the table is part of the tested behaviour.
 */
#include "codec/MimeType.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace nx {
namespace {

TEST(MimeDescriptionForFileTest, DescriptionAndTypeOfTheExtension) {
  struct Case {
    std::string fileName;
    std::string answer;
  };
  const std::vector<Case> cases = {
      {"report.PDF", "Portable Document Format (application/pdf)"},
      {"C:\\docs\\index.htm", "Hypertext Markup Language (text/html)"},
      {"noextension", "File attachment"},
      {"endsindot.", "File attachment"},
      {"C:\\my.dir\\readme", "File attachment"},
      {"C:my.dir:readme", "File attachment"},
      {"letter.doc", "File attachment"},
      {"archive.tar.gz", "GNU Zip Compressed Data (application/x-gzip)"},
      {"old.Z", "Compressed Data (application/x-compress)"},
      {"old.z", "Compressed Data (application/x-compress)"},
      {"song.mp2", "MPEG (audio/x-mpeg)"},
      {"picture.ief", " (image/ief)"},
      {"photo.JpG", "JPEG Image (image/jpeg)"},
      {"notes.text", "Plain Text (text/plain)"},
      {"data.uue", "UUEncoded Data (x-uuencode)"},
      {"texinfo.texinfo", "GNU TeXinfo Document (application/x-texinfo)"},
      {".txt", "Plain Text (text/plain)"},
      {"", "File attachment"},
      {"a.tx", "File attachment"},
      {"a.txtx", "File attachment"},
  };
  // Only a dot after the last backslash or colon starts an extension, so "C:\my.dir\readme" has
  // none. Case is ignored and the match must be complete: "tx" and "txtx" both miss "txt".
  for (const auto& c : cases) EXPECT_EQ(MimeDescriptionForFile(c.fileName), c.answer) << c.fileName;
}

TEST(MimeTypeLookupTest, FirstRowOfTheTypeAnswers) {
  struct Case {
    std::string mimeType;
    std::string ext;
    std::string description;
  };
  const std::vector<Case> cases = {
      {"image/jpeg", "jpeg", "JPEG Image"},
      {"TEXT/HTML", "html", "Hypertext Markup Language"},
      {"application/octet-stream", "exe", "Binary Executable"},
      {"image/x-ms-bmp", "bmp", "Windows Bitmap"},
      {"x-uuencode", "uu", "UUEncoded Data"},
      {"image/gif", "gif", "GIF Image"},
      {"audio/x-pn-realaudio", "ra", "RealAudio"},
      {"audio/x-mpeg", "mp2", "MPEG"},
      {"video/x-mpeg2", "mp2", "MPEG2 Video"},
      {"image/ief", "ief", ""},
      {"application/msword", "", ""},
      {"text/html ", "", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    // Case is ignored, but a trailing space already prevents a match. An empty description doesn't
    // prove the type unknown: "image/ief" has none, yet its extension is found.
    EXPECT_EQ(MimeExtForType(c.mimeType), c.ext) << c.mimeType;
    EXPECT_EQ(MimeDescForType(c.mimeType), c.description) << c.mimeType;
  }
}

TEST(MimeTableTest, EveryExtensionAnswersWithItsFirstRow) {
  std::set<std::string> seen;
  for (const TMimeInfo& row : MimeTable) {
    const std::string ext(row.Ext);
    // A repeated extension can't be reached by file name, because the earlier row answers. Only
    // "mp2" may repeat, shared by an audio and a video type.
    if (!seen.insert(ext).second) {
      EXPECT_EQ(ext, "mp2");
      continue;
    }
    EXPECT_EQ(MimeDescriptionForFile("file." + ext),
              std::string(row.Description) + " (" + std::string(row.MimeType) + ")");
  }
  // Counts distinct extensions, so the second "mp2" row adds nothing; a row with a new extension
  // needs this number raised.
  EXPECT_EQ(seen.size(), 78u);
}

}  // namespace
}  // namespace nx
