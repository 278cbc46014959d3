/*
 * Runs the four file members of TExpert against real files in a temporary directory that is fresh
 * for each test. A test writes or picks an input, puts the paths into a TExpert through its
 * setters, calls one member, and then compares the bytes on disk and the Error text with what it
 * expects. Tables of member pointers let encoders and decoders share one loop. The encoders report
 * failures with the path, Base64DecodeFile reports some by number and others not at all, and
 * UUDecodeFile stays silent, so the expected Error differs by member.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "ExpertTestFiles.h"
#include "expert/ConvAuto.h"

namespace nx {
namespace {

using test::DataFile;
using test::ReadFile;
using test::WriteBytes;

using FileMember = bool (TExpert::*)();

// The standard fixes the sequence of mt19937 for a given seed, so equal arguments give equal bytes
// and a failing size can be run again with the same data.
std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  // Keeping the low eight bits lets every value from 0 to 255 occur, so zero bytes, CR and LF are
  // part of the test data.
  for (char& c : bytes) c = static_cast<char>(random() & 0xff);
  return bytes;
}

class ExpertFiles : public test::TempDirTest {
 protected:
  // An object reading input and writing name inside the test's directory.
  TExpert Converter(const std::string& input, const std::string& name) {
    // The directory goes in without a trailing delimiter and OutputPath adds it. With an empty
    // name the encoders have nothing to create and fail, while UUDecodeFile takes the name from
    // the begin line.
    TExpert expert;
    expert.SetInputFileName(input);
    expert.SetOutputPath(dir_.string());
    expert.SetOutputFileName(name);
    return expert;
  }
};

// Both rows write out.txt, so the second one also shows that an encoder replaces the old content
// instead of appending to it.
TEST_F(ExpertFiles, EncodersWriteTheirFileLayoutsByteExact) {
  struct Case {
    const char* name;
    FileMember member;
    const char* expected;
  } const cases[] = {
      {"Base64EncodeFile", &TExpert::Base64EncodeFile, "sample.bin.b64"},
      {"UUEncodeFile", &TExpert::UUEncodeFile, "sample.bin.uue"},
  };
  for (const Case& c : cases) {
    TExpert expert = Converter(DataFile("sample.bin").string(), "out.txt");
    EXPECT_TRUE((expert.*c.member)()) << c.name;
    EXPECT_EQ(ReadFile(In("out.txt")), ReadFile(DataFile(c.expected))) << c.name;
    EXPECT_EQ(expert.Error(), "") << c.name;
  }
}

// A line takes 57 bytes because 57 / 3 = 19 groups of 4 characters make 76. Zero bytes encode as
// 'A', which keeps the expected text easy to build. 58 bytes give one full line and "AA==" for the
// byte left over, while 114 bytes give exactly two lines with no empty data line after them.
TEST_F(ExpertFiles, Base64EncodeFileWrites57BytesPerLine) {
  const std::string header =
      "Content-Transfer-Encoding: base64\r\n"
      "Content-Disposition: attachment; filename=\"in.bin\"\r\n"
      "\r\n";
  struct Case {
    std::size_t size;
    std::string data;  // the lines between the header and the final empty line
  } const cases[] = {
      {0, ""},
      {1, "AA==\r\n"},
      {57, std::string(76, 'A') + "\r\n"},
      {58, std::string(76, 'A') + "\r\nAA==\r\n"},
      {114, std::string(76, 'A') + "\r\n" + std::string(76, 'A') + "\r\n"},
  };
  for (const Case& c : cases) {
    WriteBytes(In("in.bin"), std::string(c.size, '\0'));
    TExpert expert = Converter(In("in.bin"), "out.b64");
    EXPECT_TRUE(expert.Base64EncodeFile()) << c.size;
    // The header already ends with an empty line, so an empty input gives two empty lines in a
    // row: the end of the header and the end of the data.
    EXPECT_EQ(ReadFile(In("out.b64")), header + c.data + "\r\n") << c.size;
  }
}

// The first character of a line is its byte count plus 32: 45 gives 'M' and 1 gives '!'. 45 bytes
// become 60 characters, and a zero value is written as an accent, not as a space. 91 bytes split
// into 45 + 45 + 1, and the single byte takes two characters after its count.
TEST_F(ExpertFiles, UUEncodeFileWrites45BytesPerLine) {
  struct Case {
    std::size_t size;
    std::string data;  // the lines between the begin line and the closing lines
  } const cases[] = {
      {0, ""},
      {1, "!``\r\n"},
      {45, "M" + std::string(60, '`') + "\r\n"},
      {90, "M" + std::string(60, '`') + "\r\nM" + std::string(60, '`') + "\r\n"},
      {91, "M" + std::string(60, '`') + "\r\nM" + std::string(60, '`') + "\r\n!``\r\n"},
  };
  for (const Case& c : cases) {
    WriteBytes(In("in.bin"), std::string(c.size, '\0'));
    TExpert expert = Converter(In("in.bin"), "out.uue");
    EXPECT_TRUE(expert.UUEncodeFile()) << c.size;
    EXPECT_EQ(ReadFile(In("out.uue")), "begin 600 in.bin\r\n" + c.data + "`\r\nend\r\n") << c.size;
  }
}

TEST_F(ExpertFiles, DecodersRestoreTheFixture) {
  const std::string expected = ReadFile(DataFile("greeting.bin"));
  TExpert expert = Converter(DataFile("greeting.b64").string(), "from-base64.bin");
  EXPECT_TRUE(expert.Base64DecodeFile());
  EXPECT_EQ(ReadFile(In("from-base64.bin")), expected);

  // No output name is set here, so the decoder uses the one in the begin line and stores the full
  // path it wrote to, which OutputFileName then returns.
  TExpert uu = Converter(DataFile("greeting.uue").string(), "");
  EXPECT_TRUE(uu.UUDecodeFile());
  EXPECT_EQ(uu.OutputFileName(), In("greeting.bin"));
  EXPECT_EQ(ReadFile(In("greeting.bin")), expected);
}

// The sizes sit on the edges of the formats: 1 to 3 around one group, 44 to 46 around a uuencoded
// line, 56 to 58 around a base64 line, and 171 = 3 * 57 for whole lines only. 100003 leaves a
// partial last line in both formats, 13 bytes after 2222 uuencoded lines and 25 after 1754 base64
// lines.
TEST_F(ExpertFiles, FilesSurviveEncodeThenDecode) {
  struct Case {
    const char* name;
    FileMember encode;
    FileMember decode;
    // An empty file encodes without data lines; the base64 decoder then answers false.
    bool emptyResult;
  } const codecs[] = {
      {"base64", &TExpert::Base64EncodeFile, &TExpert::Base64DecodeFile, false},
      {"uuencode", &TExpert::UUEncodeFile, &TExpert::UUDecodeFile, true},
  };
  const std::size_t sizes[] = {0, 1, 2, 3, 44, 45, 46, 56, 57, 58, 171, 1000, 100003};
  for (const Case& c : codecs) {
    for (std::size_t size : sizes) {
      const std::string original = RandomBytes(size, static_cast<unsigned>(size));
      WriteBytes(In("original.bin"), original);
      // A file left by the previous size would satisfy the existence check below even if this
      // decode created nothing.
      std::filesystem::remove(In("decoded.bin"));
      TExpert encoder = Converter(In("original.bin"), "encoded.txt");
      ASSERT_TRUE((encoder.*c.encode)()) << c.name << " " << size;
      TExpert decoder = Converter(In("encoded.txt"), "decoded.bin");
      // For the empty base64 file the false answer comes without an error text, and the empty
      // output file is still created. Callers cannot treat false alone as a sign that no file was
      // written.
      EXPECT_EQ((decoder.*c.decode)(), size > 0 || c.emptyResult) << c.name << " " << size;
      EXPECT_TRUE(std::filesystem::exists(In("decoded.bin"))) << c.name << " " << size;
      EXPECT_EQ(ReadFile(In("decoded.bin")), original) << c.name << " " << size;
      EXPECT_EQ(decoder.Error(), "") << c.name << " " << size;
    }
  }
}

// The message is a fixed text followed by the joined path, so with no path and no name it ends
// after the space. The input has to be opened before the output is created: with a missing input,
// out.txt must not appear.
TEST_F(ExpertFiles, EncoderFailuresNameThePath) {
  const FileMember encoders[] = {&TExpert::Base64EncodeFile, &TExpert::UUEncodeFile};
  WriteBytes(In("in.bin"), "data");
  struct Case {
    const char* name;
    std::string input;
    std::string outputPath;
    std::string outputName;
    std::string error;
  } const cases[] = {
      {"missing input", In("absent.bin"), dir_.string(), "out.txt", "Cannot open file " + In("absent.bin")},
      {"empty output name", In("in.bin"), dir_.string(), "", "Cannot create file " + DirSlash()},
      {"missing output directory", In("in.bin"), In("nowhere"), "out.txt",
       "Cannot create file " + In("nowhere") + "/out.txt"},
      {"no output path, no output name", In("in.bin"), "", "", "Cannot create file "},
  };
  for (FileMember encode : encoders) {
    for (const Case& c : cases) {
      TExpert expert;
      expert.SetInputFileName(c.input);
      expert.SetOutputPath(c.outputPath);
      expert.SetOutputFileName(c.outputName);
      EXPECT_FALSE((expert.*encode)()) << c.name;
      EXPECT_EQ(expert.Error(), c.error) << c.name;
      EXPECT_FALSE(std::filesystem::exists(In("out.txt"))) << c.name;
    }
  }
}

TEST_F(ExpertFiles, Base64DecodeFileGivesUpQuietlyWithoutInputOrOutputName) {
  WriteBytes(In("in.b64"), ReadFile(DataFile("greeting.b64")));
  struct Case {
    const char* name;
    std::string input;
    std::string outputName;
  } const cases[] = {
      {"empty output name", In("in.b64"), ""},
      {"missing input", In("absent.b64"), "out.bin"},
      {"input is a directory", dir_.string(), "out.bin"},
      {"empty input name", "", "out.bin"},
  };
  for (const Case& c : cases) {
    TExpert expert = Converter(c.input, c.outputName);
    // Plants an error text first, because the lower-case letter is not a valid uuencoded
    // character. Finding the same text after the decode shows that the failure neither set nor
    // cleared Error; a new object could not show the clearing.
    expert.UUDecodeStr("#0v%T`");
    EXPECT_FALSE(expert.Base64DecodeFile()) << c.name;
    EXPECT_EQ(expert.Error(), "Invalid Character") << c.name;
    // Counts the directory entries. Only in.b64 may be there, so a decode that gives up must not
    // leave an empty out.bin behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1) << c.name;
  }
}

// The three rows fail when the output is created, and the texts are those InOutErrorText gives for
// 2, 5 and 3. Unlike the encoders' messages they carry no path.
TEST_F(ExpertFiles, Base64DecodeFileReportsFileErrorsByNumber) {
  WriteBytes(In("in.b64"), ReadFile(DataFile("greeting.b64")));
  std::filesystem::create_directory(In("taken"));
  struct Case {
    const char* name;
    std::string outputPath;
    std::string outputName;
    std::string error;
  } const cases[] = {
      {"output directory missing", In("nowhere"), "out.bin", "File not found"},
      {"output is a directory", dir_.string(), "taken", "File access denied"},
      {"output under a file", In("in.b64"), "out.bin", "Invalid filename"},
  };
  for (const Case& c : cases) {
    TExpert expert;
    expert.SetInputFileName(In("in.b64"));
    expert.SetOutputPath(c.outputPath);
    expert.SetOutputFileName(c.outputName);
    EXPECT_FALSE(expert.Base64DecodeFile()) << c.name;
    EXPECT_EQ(expert.Error(), c.error) << c.name;
  }
}

TEST_F(ExpertFiles, Base64DecodeFileFailsAfterWrittenDataWhenTheDiskIsFull) {
  // On Linux this device opens normally and refuses each write for lack of space, so the failure
  // comes while data is written and not at creation.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
  const std::string original = RandomBytes(200000, 7);
  WriteBytes(In("big.bin"), original);
  TExpert encoder = Converter(In("big.bin"), "big.b64");
  ASSERT_TRUE(encoder.Base64EncodeFile());
  TExpert decoder;
  decoder.SetInputFileName(In("big.b64"));
  // The output path stays empty, so the absolute name is used as it is. The expected text is the
  // one FileErrorText gives for a failed write; lack of space at creation would read "I/O error
  // 112" there.
  decoder.SetOutputFileName("/dev/full");
  EXPECT_FALSE(decoder.Base64DecodeFile());
  EXPECT_EQ(decoder.Error(), "Disk full");
}

// Decoding starts only after a header holding the encoding line, in any letter case, and the empty
// line that ends it. Without that empty line "YWJj" counts as header and nothing is decoded.
// Padding ends a line and not the data: "YQ==" and "Yg==" on two lines give "ab".
TEST_F(ExpertFiles, Base64DecodeFileNeedsTheTransferEncodingLine) {
  struct Case {
    const char* name;
    std::string input;
    bool result;
    std::string output;
  } const cases[] = {
      {"plain base64 without header", "YWJj\r\nZGVm\r\n", false, ""},
      {"header ends at the first empty line", "X: 1\r\nCONTENT-TRANSFER-ENCODING: base64\r\nX: 2\r\n\r\nYWJj\r\nZGVm\r\n",
       true, "abcdef"},
      {"data ends at the next empty line", "Content-Transfer-Encoding: Base64\n\nYWJj\n\nZGVm\n", true, "abc"},
      {"header only", "Content-Transfer-Encoding: Base64\r\n\r\n", false, ""},
      {"header without its empty line", "Content-Transfer-Encoding: Base64\r\nYWJj\r\n", false, ""},
      {"each line decoded alone", "Content-Transfer-Encoding: base64\r\n\r\nYQ==\r\nYg==\r\n", true, "ab"},
      {"strangers in data skipped", "Content-Transfer-Encoding: base64\r\n\r\nY W*J j\r\n", true, "abc"},
  };
  for (const Case& c : cases) {
    WriteBytes(In("in.b64"), c.input);
    TExpert expert = Converter(In("in.b64"), "out.bin");
    EXPECT_EQ(expert.Base64DecodeFile(), c.result) << c.name;
    // out.bin still holds "abc" when the header-only row starts, so its empty expectation also
    // shows that a call answering false does not keep the old content.
    EXPECT_EQ(ReadFile(In("out.bin")), c.output) << c.name;
    EXPECT_EQ(expert.Error(), "") << c.name;
  }
}

// Creating the output would empty the input before it is read, so each member must notice that
// both names mean one file. The "/./" in the input path makes the two texts differ, so comparing
// the strings would not be enough. The base64 decoder is refused with the number FileErrorText
// uses for a file in use.
TEST_F(ExpertFiles, OutputOntoTheInputFileIsRefusedAndTheInputKept) {
  const std::string content = ReadFile(DataFile("greeting.uue"));
  struct Case {
    const char* name;
    FileMember member;
    std::string error;
  } const cases[] = {
      {"Base64EncodeFile", &TExpert::Base64EncodeFile, "Cannot create file " + DirSlash() + "same.txt"},
      {"UUEncodeFile", &TExpert::UUEncodeFile, "Cannot create file " + DirSlash() + "same.txt"},
      {"Base64DecodeFile", &TExpert::Base64DecodeFile, "I/O error 32"},
      {"UUDecodeFile", &TExpert::UUDecodeFile, ""},
  };
  for (const Case& c : cases) {
    WriteBytes(In("same.txt"), content);
    // The same file under another spelling.
    TExpert expert = Converter(dir_.string() + "/./same.txt", "same.txt");
    EXPECT_FALSE((expert.*c.member)()) << c.name;
    EXPECT_EQ(expert.Error(), c.error) << c.name;
    EXPECT_EQ(ReadFile(In("same.txt")), content) << c.name;
  }
}

// Backslash and colon also end a directory part, although they are ordinary characters in a POSIX
// file name. The file is opened under its whole name; only the name written into the encoded text
// is shortened.
TEST_F(ExpertFiles, NamePartOfTheInputPathTakesTheLastComponent) {
  struct Case {
    const char* fileName;
    std::string namePart;
  } const cases[] = {
      {"plain.bin", "plain.bin"},
      {"with space.bin", "with space.bin"},
      {"back\\slash.bin", "slash.bin"},
      {"drive:name.bin", "name.bin"},
  };
  for (const Case& c : cases) {
    WriteBytes(In(c.fileName), "x");
    TExpert expert = Converter(In(c.fileName), "out.uue");
    ASSERT_TRUE(expert.UUEncodeFile()) << c.fileName;
    // 12 is the fixed part of the line: 10 characters for "begin 600 " and 2 for CR LF.
    EXPECT_EQ(ReadFile(In("out.uue")).substr(0, 12 + c.namePart.size()), "begin 600 " + c.namePart + "\r\n")
        << c.fileName;
    // The input name stays set after a call, so the same object can encode the file again under
    // another output name.
    expert.SetOutputFileName("out.b64");
    ASSERT_TRUE(expert.Base64EncodeFile()) << c.fileName;
    // 81 is the two header lines without the name: 35 for the encoding line and 46 for the
    // disposition line, each counted with its CR LF.
    EXPECT_EQ(ReadFile(In("out.b64")).substr(0, 81 + c.namePart.size()),
              "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"" + c.namePart + "\"\r\n")
        << c.fileName;
  }
}

}  // namespace
}  // namespace nx
