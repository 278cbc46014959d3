#include "codec/QuotedPrintable.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "codec/Exception.h"
#include "platform/MessageDispatch.h"

namespace nx {
namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr char kCtrlZ = 26;

[[noreturn]] void RaiseParagraphTooLarge() { throw Exception("Paragraph is too large"); }

bool IsBreak(char ch) { return ch == kCR || ch == kLF; }

// Bytes written as "=" and two hexadecimal digits: controls, ".", "=" and the upper half.
constexpr std::array<bool, 256> kEscaped = [] {
  std::array<bool, 256> table{};
  for (std::size_t b = 0; b < 256; ++b) table[b] = b < 32 || b == '.' || b == '=' || b >= 128;
  return table;
}();

// Hexadecimal digit -> value, 0xFF for anything else.
constexpr std::array<std::uint8_t, 256> kHexValues = [] {
  std::array<std::uint8_t, 256> table{};
  table.fill(0xFF);
  for (int i = 0; i < 10; ++i) table['0' + i] = static_cast<std::uint8_t>(i);
  for (int i = 0; i < 6; ++i) {
    table['A' + i] = static_cast<std::uint8_t>(10 + i);
    table['a' + i] = static_cast<std::uint8_t>(10 + i);
  }
  return table;
}();

// Reads a stream from its start in large blocks, one byte or one run at a time, and can put back
// the byte just read. Sync() moves the stream to the position of the next unread byte.
class BlockReader {
 public:
  explicit BlockReader(TStream& stream) : stream_(stream), remaining_(static_cast<std::uint64_t>(stream.Size())) {
    stream_.SetPosition(0);
  }

  bool AtEnd() const { return next_ == filled_ && remaining_ == 0; }

  // The bytes buffered from the current position on; refills when none are left. Not at the end.
  std::string_view Peek() {
    if (next_ == filled_) Refill();
    return {buffer_.data() + next_, filled_ - next_};
  }
  void Advance(std::size_t count) { next_ += count; }
  char Next() {
    const char ch = Peek().front();
    ++next_;
    return ch;
  }
  void PutBack() { --next_; }
  void Sync() { stream_.Seek(-static_cast<std::int64_t>(filled_ - next_), SeekOrigin::Current); }

 private:
  void Refill() {
    const std::size_t wanted = remaining_ < buffer_.size() ? static_cast<std::size_t>(remaining_) : buffer_.size();
    stream_.ReadBuffer(buffer_.data(), wanted);
    remaining_ -= wanted;
    next_ = 0;
    filled_ = wanted;
  }

  TStream& stream_;
  std::uint64_t remaining_;
  std::array<char, 1 << 16> buffer_;
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
};

void Store(std::string& paragraph, std::string_view bytes) {
  if (paragraph.size() + bytes.size() > TQuotedPrintable::MaxEncodeParagraph) RaiseParagraphTooLarge();
  paragraph.append(bytes);
}

// Reads the bytes up to the next line break (not stored). A break is one CR or LF, together with a
// CR or LF right after it; a CR or LF that is the stream's last byte is data. Not called at the end.
void ReadParagraph(BlockReader& reader, std::string& paragraph) {
  for (;;) {
    const std::string_view block = reader.Peek();
    std::size_t run = 0;
    while (run < block.size() && !IsBreak(block[run])) ++run;
    Store(paragraph, block.substr(0, run));
    reader.Advance(run);
    if (reader.AtEnd()) return;
    if (run == block.size()) continue;
    const char brk = reader.Next();
    if (reader.AtEnd()) {
      Store(paragraph, std::string_view(&brk, 1));
      return;
    }
    if (!IsBreak(reader.Next())) reader.PutBack();
    return;
  }
}

void EscapeSegment(std::string_view segment, std::string& line) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  line.reserve(3 * segment.size() + 1);
  for (char ch : segment) {
    const auto b = static_cast<unsigned char>(ch);
    if (kEscaped[b]) {
      const char escape[3] = {'=', kHex[b >> 4], kHex[b & 15]};
      line.append(escape, 3);
    } else {
      line.push_back(ch);
    }
  }
}

// Cuts a paragraph into segments of at most 65 bytes, preferring to cut before a space, and appends
// them escaped; every segment but the last ends with a soft line break.
void AppendSegments(std::string_view paragraph, std::vector<std::string>& lines) {
  constexpr std::size_t width = TQuotedPrintable::SegmentWidth;
  const std::size_t end = paragraph.size();
  std::size_t start = 0;
  for (;;) {
    std::string line;
    const std::size_t limit = start + width;
    if (limit > end) {
      EscapeSegment(paragraph.substr(start), line);
      lines.push_back(std::move(line));
      return;
    }
    // The 66th byte from start, when the paragraph has one, down to the second.
    std::size_t cut = start + width;
    for (std::size_t p = limit < end ? limit : end - 1; p > start; --p) {
      if (paragraph[p] == ' ') {
        cut = p;
        break;
      }
    }
    EscapeSegment(paragraph.substr(start, cut - start), line);
    line.push_back('=');
    lines.push_back(std::move(line));
    start = cut;
  }
}

}  // namespace

TQuotedPrintable::TQuotedPrintable(TStream& stream, std::vector<std::string>& lines)
    : stream_(stream), lines_(lines) {}

void TQuotedPrintable::Encode() {
  BlockReader reader(stream_);
  std::string paragraph;
  paragraph.reserve(MaxEncodeParagraph);
  while (!reader.AtEnd()) {
    paragraph.clear();
    ReadParagraph(reader, paragraph);
    AppendSegments(paragraph, lines_);
    platform::DispatchPendingMessages();
  }
  reader.Sync();
}

void DecodeQPLine(std::string_view line, std::string& out) {
  const std::size_t n = line.size();
  std::size_t i = 0;
  while (i < n) {
    const void* found = std::memchr(line.data() + i, '=', n - i);
    const std::size_t eq = found ? static_cast<std::size_t>(static_cast<const char*>(found) - line.data()) : n;
    out.append(line.data() + i, eq - i);
    if (eq + 1 >= n) {  // no "=", or one in the last position: kept as it is
      out.append(line.substr(eq));
      return;
    }
    const std::uint8_t high = kHexValues[static_cast<unsigned char>(line[eq + 1])];
    if (eq + 2 == n) {  // one character left: a single digit is the whole number
      if (high != 0xFF) {
        out.push_back(static_cast<char>(high));
      } else {
        out.append(line.substr(eq));
      }
      return;
    }
    const std::uint8_t low = kHexValues[static_cast<unsigned char>(line[eq + 2])];
    if (high != 0xFF && low != 0xFF) {
      out.push_back(static_cast<char>(high << 4 | low));
      i = eq + 3;
    } else {
      out.push_back('=');
      i = eq + 1;
    }
  }
}

void TQuotedPrintable::Decode() {
  std::string paragraph;
  std::size_t next = 0;
  const std::size_t count = lines_.size();
  while (next < count) {
    paragraph.clear();
    while (next < count) {
      const std::string_view line = std::string_view(lines_[next++]).substr(0, MaxLineLength);
      const bool soft = !line.empty() && line.back() == '=';
      if (soft) {
        DecodeQPLine(line.substr(0, line.size() - 1), paragraph);
      } else {
        const std::size_t before = paragraph.size();
        DecodeQPLine(line, paragraph);
        if (paragraph.size() == before || paragraph.back() != kCtrlZ) paragraph.append("\r\n");
      }
      if (paragraph.size() > MaxDecodeParagraph) RaiseParagraphTooLarge();
      if (!soft) break;
    }
    stream_.WriteString(paragraph);
    platform::DispatchPendingMessages();
  }
}

}  // namespace nx
