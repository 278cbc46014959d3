// Runs the quoted-printable codec both ways on arbitrary input and checks every result against the
// plain versions of the algorithms: decoding the input split into lines at LF, and encoding the
// input into a list and into one text, on both paths of the kernels. The only error allowed is the codec's own (a
// paragraph beyond its limit), and only where the plain version finds it too.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../tests/codec/QuotedPrintablePlain.h"
#include "core/Exception.h"
#include "codec/CpuFeatures.h"
#include "codec/QuotedPrintable.h"
#include "core/Stream.h"

namespace {

void CheckDecode(const std::string& input) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = input.find('\n', start)) != std::string::npos; start = at + 1) {
    lines.push_back(input.substr(start, at - start));
  }
  lines.push_back(input.substr(start));
  std::string expected;
  const bool fits = nx::test::PlainDecode(lines, expected);
  nx::TMemoryStream out;
  bool decoded = true;
  try {
    nx::TQuotedPrintableDecoder decoder(out);
    for (const std::string& line : lines) decoder.Add(line);
    decoder.Finish();
  } catch (const nx::Exception&) {
    decoded = false;
  }
  if (decoded != fits || out.View() != expected) __builtin_trap();
}

void CheckEncode(const std::string& input) {
  nx::test::Lines expected;
  const bool fits = nx::test::PlainEncode(input, expected);
  std::string expectedText;
  for (const std::string& line : expected) expectedText += line + "\r\n";
  std::vector<std::string> lines;
  std::string text;
  bool encoded = true;
  try {
    nx::EncodeQuotedPrintableLines(input, lines);
  } catch (const nx::Exception&) {
    encoded = false;
  }
  bool encodedText = true;
  try {
    nx::EncodeQuotedPrintableText(input, text);
  } catch (const nx::Exception&) {
    encodedText = false;
  }
  // On failure both keep what came before the paragraph that failed, as the plain version does.
  if (encoded != fits || encodedText != fits || lines != expected || text != expectedText) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  // The wide kernels and the plain table paths alike.
  for (const auto paths : {nx::cpu::Paths::Tables, nx::cpu::Paths::UpToSsse3, nx::cpu::Paths::All}) {
    nx::cpu::RestrictKernels(paths);
    CheckDecode(input);
    CheckEncode(input);
  }
  return 0;
}
