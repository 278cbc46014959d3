#include "codec/YEncBlock.h"

#include <algorithm>
#include <charconv>

#include "codec/Crc32.h"
#include "codec/YEnc.h"

namespace nx {
namespace {

// The data decoded between two reports to a caller that gives memory back.
constexpr std::size_t DecodeRun = std::size_t{4} << 20;

// The line at text[from], without its line break, and where the next one starts.
std::string_view LineAt(std::string_view text, std::size_t from, std::size_t& next) {
  const std::size_t lf = text.find('\n', from);
  next = lf == std::string_view::npos ? text.size() : lf + 1;
  std::string_view line = text.substr(from, next - from);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

bool EndsData(std::string_view text, std::size_t lineStart) {
  const std::string_view rest = text.substr(lineStart);
  return rest.starts_with("=yend") || IsYEncBeginLine(rest);
}

// Where the line that ends the data starts (=yend or the next =ybegin), or the end of text.
std::size_t DataEnd(std::string_view text, std::size_t from) {
  if (from < text.size() && EndsData(text, from)) return from;
  for (std::size_t at = text.find("\n=y", from); at != std::string_view::npos; at = text.find("\n=y", at + 1)) {
    if (EndsData(text, at + 1)) return at + 1;
  }
  return text.size();
}

template <class Number>
bool NumberParam(std::string_view line, std::string_view name, Number& value, int base = 10) {
  bool found = false;
  const std::string_view text = YEncParam(line, name, found);
  if (!found) return false;
  Number parsed{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed, base);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  value = parsed;
  return true;
}

}  // namespace

std::size_t ReadYEncBlock(std::string_view text, TYEncBlock& block, const std::function<void(std::size_t)>& consumed) {
  block = TYEncBlock();
  std::size_t next = 0;
  const std::string_view begin = LineAt(text, 0, next);
  bool found = false;
  block.Name = std::string(YEncParam(begin, "name", found));
  const bool hasSize = NumberParam(begin, "size", block.Size);
  NumberParam(begin, "part", block.Part);
  NumberParam(begin, "total", block.Total);

  std::size_t dataStart = next;
  if (text.substr(dataStart).starts_with("=ypart ")) {
    const std::string_view part = LineAt(text, dataStart, dataStart);
    NumberParam(part, "begin", block.Begin);
    NumberParam(part, "end", block.End);
  }
  const std::size_t dataEnd = DataEnd(text, dataStart);
  const std::string_view data = text.substr(dataStart, dataEnd - dataStart);
  // The declared size, when the text can hold it, and a little for the decoder's reach.
  const std::uint64_t declared = block.Begin > 0 && block.End >= block.Begin ? block.End - block.Begin + 1 : block.Size;
  block.Data.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(data.size(), declared)) + 1024);
  if (!consumed) {
    DecodeYEncData(data, block.Data);
  } else {
    // Runs end after a line feed, so each decodes as it would within the whole.
    for (std::size_t at = 0; at < data.size();) {
      const std::size_t lf = at + DecodeRun < data.size() ? data.find('\n', at + DecodeRun) : std::string_view::npos;
      const std::size_t end = lf == std::string_view::npos ? data.size() : lf + 1;
      DecodeYEncData(data.substr(at, end - at), block.Data);
      at = end;
      consumed(dataStart + at);
    }
  }

  if (dataEnd == text.size() || IsYEncBeginLine(text.substr(dataEnd))) return dataEnd;
  block.Ended = true;
  const std::string_view end = LineAt(text, dataEnd, next);
  const std::uint64_t size = block.Data.size();
  std::uint64_t endSize = 0;
  if (NumberParam(end, "size", endSize) && endSize != size) block.SizeMismatch = true;
  if (block.Begin > 0 && block.End + 1 != block.Begin + size) block.SizeMismatch = true;
  // The =ybegin size is the whole file's: it describes these bytes only when they are the whole file.
  const bool wholeFile = !block.IsPart() || (block.Begin == 1 && block.End == block.Size);
  if (wholeFile && hasSize && block.Size != size) block.SizeMismatch = true;

  std::uint32_t crc = 0;
  const bool partCrc = block.IsPart() && NumberParam(end, "pcrc32", crc, 16);
  if (partCrc || (wholeFile && NumberParam(end, "crc32", crc, 16))) block.CrcMismatch = crc != Crc32(block.Data);
  return next;
}

}  // namespace nx
