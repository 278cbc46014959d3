// Feeds arbitrary bytes to the Base64, quoted-printable, header-word and uuencode codecs: decoders
// may only fail with their own texts, and encoders must round-trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "codec/Base64.h"
#include "core/Exception.h"
#include "codec/HeaderWords.h"
#include "codec/QuotedPrintable.h"
#include "codec/UUCode.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Takes just one failure, an nx::EInOutError with exactly this text; any other exception passes
// through and ends the run as a crash.
template <class Action>
void AllowInvalidCharacter(Action&& action) {
  try {
    action();
  } catch (const nx::EInOutError& e) {
    Check(e.Message() == "Invalid Character");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view line = input.substr(0, 255);

  Check(nx::DecodeBase64Text(nx::EncodeBase64Text(input)) == input);
  Check(nx::DecodeBase64Line(nx::EncodeBase64Line(input)) == input);
  (void)nx::DecodeBase64Text(input);
  AllowInvalidCharacter([&] { (void)nx::DecodeBase64Line(line); });

  const std::string_view chunk = input.substr(0, nx::UULineBytes);
  Check(nx::DecodeUULine(nx::EncodeUULine(chunk)) == chunk);
  AllowInvalidCharacter([&] { (void)nx::DecodeUULine(line); });
  (void)nx::IsUUBeginLine(line);
  (void)nx::UUBeginFileName(line);

  AllowInvalidCharacter([&] {
    const std::string value = nx::DecodeHeaderWords(line);
    Check(value.size() <= line.size());
    if (line.find("=?") == std::string_view::npos) Check(value == line);
  });

  try {
    std::vector<std::string> lines;
    nx::EncodeQuotedPrintableLines(input, lines);
    nx::TMemoryStream decoded;
    nx::TQuotedPrintableDecoder decoder(decoded);
    for (const std::string& line : lines) decoder.Add(line);
    decoder.Finish();
  } catch (const nx::Exception& e) {
    Check(e.Message() == "Paragraph is too large");
  }
  return 0;
}
