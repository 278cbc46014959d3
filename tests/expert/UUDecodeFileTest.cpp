/*
 * Tests how UUDecodeFile finds the begin line, chooses the output name, decodes the lines and
 * fails. Input goes to in.uue and output to the directory out/ next to it, so a listing of the
 * whole tree shows both missing files and files in the wrong place. The tests read the boolean
 * result, the stored OutputFileName and that listing together, since Error is not changed by a
 * failure here. Tests that loop over output files empty out/ before each row to keep the listing
 * exact.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "ExpertTestFiles.h"
#include "expert/ConvAuto.h"

namespace nx {
namespace {

using test::ReadFile;
using test::WriteBytes;

// "Cat" as one uuencoded line.
const std::string Cat = "#0V%T`";

class UUDecodeFile : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::filesystem::create_directory(dir_ / "out");
  }

  // Decodes input into the directory out/ of the test's directory.
  TExpert Decode(const std::string& input, bool& result) {
    // No output name is set, so the begin line supplies it. The object is returned because the
    // name finally used can be read only from it; the boolean goes out through the reference.
    WriteBytes(In("in.uue"), input);
    TExpert expert;
    expert.SetInputFileName(In("in.uue"));
    expert.SetOutputPath(In("out"));
    result = expert.UUDecodeFile();
    return expert;
  }

  // Every file under the test's directory, as paths relative to it.
  std::set<std::string> Files() const {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_)) {
      // Directories are left out, so out/ itself never appears in the expected sets.
      if (entry.is_regular_file()) files.insert(std::filesystem::relative(entry.path(), dir_).string());
    }
    return files;
  }
};

// Data ends at an accent line, at "end" in either case, or at the end of the file, and a last line
// without a line break still counts. In the row with spaces '"' announces 34 - 32 = 2 bytes, but
// two characters hold only 12 bits; the missing bits are taken as zero. Quotes around a name are
// kept as part of it.
TEST_F(UUDecodeFile, DecodesTheBlockAfterTheBeginLine) {
  struct Case {
    const char* name;
    std::string input;
    std::string file;
    std::string bytes;
  } const cases[] = {
      {"closing accent", "text\r\nbegin 644 data.bin\r\n" + Cat + "\r\n`\r\nend\r\n", "data.bin", "Cat"},
      {"upper-case begin", "BEGIN 600 x\r\n" + Cat + "\r\n`\r\n", "x", "Cat"},
      {"END ends the data", "begin 644 a\n" + Cat + "\nEND\n" + Cat + "\n", "a", "Cat"},
      {"end ends the data", "begin 644 a\n" + Cat + "\nend\n" + Cat + "\n", "a", "Cat"},
      {"end of the file ends the data", "begin 644 a\n" + Cat + "\n" + Cat, "a", "CatCat"},
      {"empty lines are skipped", "begin 644 a\r\n\r\n" + Cat + "\r\n\r\n" + Cat + "\r\n`\r\n", "a", "CatCat"},
      {"a space reads as zero", "begin 644 a\r\n\"  \r\n`\r\n", "a", std::string(2, '\0')},
      {"name from the 11th character on", "begin 644 \"quoted name\"\r\n`\r\n", "\"quoted name\"", ""},
      {"first begin line wins", "begin 644 one\r\n" + Cat + "\r\n`\r\nbegin 644 two\r\n`\r\n", "one", "Cat"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir_ / "out");
    std::filesystem::create_directory(dir_ / "out");
    bool result = false;
    TExpert expert = Decode(c.input, result);
    EXPECT_TRUE(result) << c.name;
    EXPECT_EQ(expert.OutputFileName(), In("out") + "/" + c.file) << c.name;
    EXPECT_EQ(ReadFile(dir_ / "out" / c.file), c.bytes) << c.name;
    EXPECT_EQ(Files(), (std::set<std::string>{"in.uue", "out/" + c.file})) << c.name;
  }
}

// Finding no begin line is a success with no output, even for an empty file, so callers must look
// at OutputFileName to learn whether anything was written. "begin 64 x" does not qualify as a
// begin line.
TEST_F(UUDecodeFile, WithoutBeginLineWritesNothingAndSucceeds) {
  const std::string inputs[] = {"", "no begin here\r\n" + Cat + "\r\n", "begin 64 x\r\n" + Cat + "\r\n", "begin6\r\n"};
  for (const std::string& input : inputs) {
    bool result = false;
    const TExpert expert = Decode(input, result);
    EXPECT_TRUE(result) << input;
    EXPECT_EQ(expert.OutputFileName(), "") << input;
    EXPECT_EQ(Files(), std::set<std::string>{"in.uue"}) << input;
  }
}

// The name is cut at the first zero byte, and then only the part after the last delimiter is kept.
// The cut has to come first: "evil.txt", a zero byte and "/../../x" would otherwise give "x". If
// an empty name, "." or ".." is left, "unknown.1" takes its place.
TEST_F(UUDecodeFile, NameFromTheBeginLineNeverLeavesTheOutputDirectory) {
  struct Case {
    std::string beginLine;
    std::string file;
  } const cases[] = {
      {"begin 644 ../evil.txt", "evil.txt"},
      {"begin 644 ../out/../evil.txt", "evil.txt"},
      {"begin 644 /etc/evil.txt", "evil.txt"},
      {"begin 644 ..\\..\\evil.txt", "evil.txt"},
      {"begin 644 c:evil.txt", "evil.txt"},
      {"begin 644 C:\\Windows\\evil.txt", "evil.txt"},
      {"begin 644 ..", "unknown.1"},
      {"begin 644 .", "unknown.1"},
      {"begin 644 sub/..", "unknown.1"},
      {"begin 644 ../", "unknown.1"},
      {"begin 644 dir\\", "unknown.1"},
      {"begin 644 ", "unknown.1"},
      {"begin 644", "unknown.1"},
      {std::string("begin 644 ..\0/x", 15), "unknown.1"},
      {std::string("begin 644 evil.txt\0/../../x", 27), "evil.txt"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir_ / "out");
    std::filesystem::create_directory(dir_ / "out");
    bool result = false;
    const TExpert expert = Decode(c.beginLine + "\r\n" + Cat + "\r\n`\r\nend\r\n", result);
    EXPECT_TRUE(result) << c.beginLine;
    EXPECT_EQ(expert.OutputFileName(), In("out") + "/" + c.file) << c.beginLine;
    // The listing starts one level above out/, so a file written through a single ".." would show
    // up beside in.uue.
    EXPECT_EQ(Files(), (std::set<std::string>{"in.uue", "out/" + c.file})) << c.beginLine;
    EXPECT_EQ(ReadFile(dir_ / "out" / c.file), "Cat") << c.beginLine;
  }
}

TEST_F(UUDecodeFile, ScriptNameIsJoinedToOutputPathEveryCall) {
  WriteBytes(In("in.uue"), "begin 644 ignored.bin\r\n" + Cat + "\r\n`\r\nend\r\n");
  TExpert expert;
  expert.SetInputFileName(In("in.uue"));
  expert.SetOutputPath(In("out"));
  expert.SetOutputFileName("chosen.bin");
  EXPECT_TRUE(expert.UUDecodeFile());
  EXPECT_EQ(expert.OutputFileName(), In("out") + "/chosen.bin");
  EXPECT_EQ(ReadFile(dir_ / "out" / "chosen.bin"), "Cat");
  // The full path is prefixed again; that directory does not exist, so the call fails quietly.
  EXPECT_FALSE(expert.UUDecodeFile());
  // The joined name is stored although the call failed. Anyone decoding again with the same object
  // has to set the output name anew before each call.
  EXPECT_EQ(expert.OutputFileName(), In("out") + "/" + In("out") + "/chosen.bin");
  EXPECT_EQ(Files(), (std::set<std::string>{"in.uue", "out/chosen.bin"}));
}

// With no output path nothing is put in front of the name, so a full path can be given there, and
// it wins over the name in the begin line.
TEST_F(UUDecodeFile, EmptyOutputPathUsesTheNameAsGiven) {
  WriteBytes(In("in.uue"), "begin 644 ignored.bin\r\n" + Cat + "\r\n`\r\n");
  TExpert expert;
  expert.SetInputFileName(In("in.uue"));
  expert.SetOutputFileName(In("out/full.bin"));
  EXPECT_TRUE(expert.UUDecodeFile());
  EXPECT_EQ(expert.OutputFileName(), In("out/full.bin"));
  EXPECT_EQ(ReadFile(dir_ / "out" / "full.bin"), "Cat");
}

TEST_F(UUDecodeFile, FailuresAreQuiet) {
  struct Case {
    const char* name;
    std::string input;  // content of in.uue; the input name is set below
    std::string inputName;
    std::string outputPath;
    std::set<std::string> files;
  } const cases[] = {
      {"blank input name", "", " \t ", In("out"), {"in.uue"}},
      {"missing input", "", In("absent.uue"), In("out"), {"in.uue"}},
      {"input is a directory", "", In("out"), In("out"), {"in.uue"}},
      {"output directory missing", "begin 644 a\r\n" + Cat + "\r\n", In("in.uue"), In("nowhere"), {"in.uue"}},
      {"invalid character keeps the lines before it", "begin 644 a\r\n" + Cat + "\r\n#0v%T`\r\n" + Cat + "\r\n",
       In("in.uue"), In("out"), {"in.uue", "out/a"}},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir_ / "out");
    std::filesystem::create_directory(dir_ / "out");
    // in.uue is written even for rows that read another name, which is why it is in each expected
    // set.
    WriteBytes(In("in.uue"), c.input);
    TExpert expert;
    expert.SetInputFileName(c.inputName);
    expert.SetOutputPath(c.outputPath);
    // Leaves a known text in Error, so the check after the decode can tell an untouched Error from
    // a cleared one.
    EXPECT_EQ(expert.URLDecode("%zz"), "");
    EXPECT_FALSE(expert.UUDecodeFile()) << c.name;
    EXPECT_EQ(expert.Error(), "'$zz' is not a valid integer value") << c.name;
    EXPECT_EQ(Files(), c.files) << c.name;
  }
  // Reads what the last row left, so that row has to stay last. The line before the invalid one is
  // kept, and the valid line after it is not decoded.
  EXPECT_EQ(ReadFile(dir_ / "out" / "a"), "Cat");
}

TEST_F(UUDecodeFile, LinesAreCutTo255Characters) {
  // A data line whose 256th character is invalid decodes; the begin line's name is cut too.
  const std::string longName(300, 'n');
  bool result = false;
  // The data line is 3 + 252 = 255 characters long before the invalid letter, so the cut removes
  // just that letter and the line decodes to "A".
  const TExpert expert = Decode("begin 644 " + longName + "\r\n!00" + std::string(252, '`') + "a\r\n`\r\n", result);
  EXPECT_TRUE(result);
  // 245 is the limit of 255 less the 10 characters of "begin 644 " in front of the name.
  const std::string file = longName.substr(0, 245);
  EXPECT_EQ(expert.OutputFileName(), In("out") + "/" + file);
  EXPECT_EQ(ReadFile(dir_ / "out" / file), "A");
}

}  // namespace
}  // namespace nx
