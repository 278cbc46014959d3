#include "message/QPBatchDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Exception.h"
#include "codec/QuotedPrintable.h"
#include "core/Stream.h"
#include "../support/TestHelpers.h"

namespace nx {
namespace {

using test::MessageOf;

// Runs of lines decoded apart give the bytes of one decoding of all lines.
TEST(QPBatchDecoder, EqualsOneDecodingOfAllLines) {
  std::vector<std::string> lines;
  for (int i = 0; i < 3000; ++i) {
    std::string line = "line " + std::to_string(i) + " caf=E9 =3D";
    if (i % 7 == 0 || (i >= 505 && i <= 530)) line += "=";  // soft breaks, some across a run's end
    if (i % 101 == 0) line += "=1A";                         // Ctrl-Z: no line end
    if (i == 1000) line = std::string(300, 'x') + "=";       // "=" beyond the decoder's 255 characters
    lines.push_back(line);
  }
  TMemoryStream whole;
  std::vector<std::string> copy = lines;
  TQuotedPrintable(whole, copy).Decode();

  TMemoryStream batched;
  TnxQPBatchDecoder decoder(batched);
  for (const auto& line : lines) decoder.Add(line);
  decoder.Finish();
  EXPECT_EQ(batched.View(), whole.View());
  EXPECT_GT(whole.Size(), 50000);
}

TEST(QPBatchDecoder, ReportsAParagraphBeyondTheLimit) {
  TMemoryStream out;
  TnxQPBatchDecoder decoder(out);
  const std::string line(70, 'a');
  EXPECT_EQ(MessageOf<Exception>([&] {
              for (int i = 0; i < 400; ++i) decoder.Add(line + "=");
              decoder.Add(line);
              decoder.Finish();
            }),
            "Paragraph is too large");
}

}  // namespace
}  // namespace nx
