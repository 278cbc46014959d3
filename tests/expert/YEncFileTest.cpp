/*
 * Runs TExpert's yEnc encoder and decoder on real files in a temporary directory and checks the
 * bytes, the returned bool and the text of Error. Inputs sit in the directory itself and decoded
 * files go to its out/ subdirectory, so a decoded photo.jpg does not land on its source. One test
 * encodes a file and decodes it again; the others feed handwritten text through Decode, which
 * leaves the output name to the block's name field.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "ExpertTestFiles.h"
#include "codec/Crc32.h"
#include "expert/ConvAuto.h"

namespace nx {
namespace {

using test::ReadFile;
using test::WriteBytes;

class YEncFiles : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::filesystem::create_directory(dir_ / "out");
  }

  // Decodes input into out/ of the test's directory, naming the file from the block.
  bool Decode(const std::string& input, TExpert& expert) {
    WriteBytes(In("in.yenc"), input);
    expert.SetInputFileName(In("in.yenc"));
    expert.SetOutputPath(In("out"));
    return expert.YDecodeFile();
  }
};

// The factor 7 is odd, so a full run of 256 bytes holds every value once, and i / 256 shifts the
// next run by one so that neighbours differ: index 0 gives 0, index 256 gives 1792 + 1, which is 1
// as a byte.
std::string AllBytes(std::size_t count) {
  std::string data(count, '\0');
  for (std::size_t i = 0; i < count; ++i) data[i] = static_cast<char>(i * 7 + i / 256);
  return data;
}

// Sizes around the line and read-block lengths; the output is read back by YDecodeFile. The last
// byte is a space as written, escaped wherever it falls, also at the end of a full read block.
TEST_F(YEncFiles, EncodeThenDecodeGivesTheFileBack) {
  for (std::size_t size : {0u, 1u, 127u, 128u, 256u, 5000u, 1u << 20, (1u << 20) + 3}) {
    std::string data = AllBytes(size);
    // yEnc adds 0x2A to a byte: 0xF6 + 0x2A wraps to 0x20, a space. Escaped, it is written as =
    // and 0x20 + 0x40, the backquote looked for below.
    if (size > 0) data.back() = '\xF6';
    WriteBytes(In("photo.jpg"), data);
    TExpert encoder;
    encoder.SetInputFileName(In("photo.jpg"));
    encoder.SetOutputPath(dir_.string());
    encoder.SetOutputFileName("photo.yenc");
    ASSERT_TRUE(encoder.YEncodeFile()) << encoder.Error();

    const std::string text = ReadFile(In("photo.yenc"));
    EXPECT_TRUE(text.starts_with("=ybegin line=128 size=" + std::to_string(size) + " name=photo.jpg\r\n")) << size;
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", Crc32(data));
    EXPECT_TRUE(text.ends_with("=yend size=" + std::to_string(size) + " crc32=" + crc + "\r\n")) << size;
    if (size > 0) {
      EXPECT_NE(text.find("=`\r\n=yend"), std::string::npos) << size;
    }

    TExpert decoder;
    decoder.SetInputFileName(In("photo.yenc"));
    decoder.SetOutputPath(In("out"));
    ASSERT_TRUE(decoder.YDecodeFile()) << decoder.Error();
    EXPECT_EQ(decoder.OutputFileName(), In("out") + "/photo.jpg");
    EXPECT_EQ(ReadFile(In("out/photo.jpg")), data) << size;
    // Removed so that the next size cannot be compared with this one's output.
    std::filesystem::remove(In("out/photo.jpg"));
  }
}

// The file is written in every case; a damaged block gives false and says why in Error.
TEST_F(YEncFiles, DecodeWritesTheBlockAndReportsDamage) {
  const std::string abc = "\x8b\x8c\x8d\r\n";  // "abc"
  // The data is three bytes long in each case. "wrong size" declares four and has no crc32 field,
  // so its message names the size alone.
  struct Case {
    const char* name;
    std::string input;
    bool result;
    std::string error;
  } const cases[] = {
      {"sound", "text first\r\n=ybegin line=128 size=3 name=x.bin\r\n" + abc + "=yend size=3 crc32=352441c2\r\n",
       true, ""},
      {"wrong crc", "=ybegin line=128 size=3 name=x.bin\r\n" + abc + "=yend size=3 crc32=352441c3\r\n", false,
       "yEnc CRC32 mismatch"},
      {"wrong size", "=ybegin line=128 size=4 name=x.bin\r\n" + abc + "=yend size=4\r\n", false,
       "yEnc size mismatch"},
      {"both", "=ybegin line=128 size=4 name=x.bin\r\n" + abc + "=yend size=4 crc32=0\r\n", false,
       "yEnc size and CRC32 mismatch"},
      {"cut short", "=ybegin line=128 size=3 name=x.bin\r\n" + abc, false, "yEnc data without =yend line"},
  };
  for (const Case& c : cases) {
    TExpert expert;
    EXPECT_EQ(Decode(c.input, expert), c.result) << c.name;
    EXPECT_EQ(expert.Error(), c.error) << c.name;
    EXPECT_EQ(ReadFile(In("out/x.bin")), "abc") << c.name;
    std::filesystem::remove(In("out/x.bin"));
  }
}

// Directory parts are cut off at / as well as at \, and a name that is empty or .. is replaced by
// unknown.1.
TEST_F(YEncFiles, DecodedNameNeverLeavesTheOutputDirectory) {
  const struct {
    std::string name;
    std::string file;
  } cases[] = {{"../../up.bin", "up.bin"}, {"C:\\dir\\win.bin", "win.bin"}, {"..", "unknown.1"}, {"", "unknown.1"}};
  for (const auto& c : cases) {
    TExpert expert;
    EXPECT_TRUE(Decode("=ybegin line=128 size=0 name=" + c.name + "\r\n=yend size=0\r\n", expert)) << c.name;
    EXPECT_EQ(expert.OutputFileName(), In("out") + "/" + c.file) << c.name;
    EXPECT_TRUE(std::filesystem::exists(In("out/" + c.file))) << c.name;
  }
  // Seen from out/, ../../ is the parent of the test's directory, where the first name would have
  // put its file.
  EXPECT_FALSE(std::filesystem::exists(dir_.parent_path() / "up.bin"));
}

// The space before =ybegin keeps it from starting its line, so it opens no block, and finding no
// block still counts as success.
TEST_F(YEncFiles, WithoutBlockNothingIsWrittenAndAMissingFileFails) {
  TExpert expert;
  EXPECT_TRUE(Decode("no block here\r\n =ybegin line=128 name=x\r\n", expert));
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "out"));
  expert.SetInputFileName(In("missing.yenc"));
  EXPECT_FALSE(expert.YDecodeFile());
  EXPECT_EQ(expert.Error(), "Cannot open file " + In("missing.yenc"));
  expert.SetInputFileName(In("missing.bin"));
  EXPECT_FALSE(expert.YEncodeFile());
  EXPECT_EQ(expert.Error(), "Cannot open file " + In("missing.bin"));
}

}  // namespace
}  // namespace nx
