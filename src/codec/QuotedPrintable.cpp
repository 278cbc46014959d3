#include "codec/QuotedPrintable.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "codec/ByteScan.h"
#include "codec/CpuFeatures.h"
#include "codec/QuotedPrintableAvx2.h"
#include "core/Exception.h"
#include "codec/TOutputBuffer.h"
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

constexpr std::uint8_t kNotHex = 0xFF;

// Hexadecimal digit -> value.
constexpr std::array<std::uint8_t, 256> kHexValues = [] {
  std::array<std::uint8_t, 256> table{};
  table.fill(kNotHex);
  for (int i = 0; i < 10; ++i) table['0' + i] = static_cast<std::uint8_t>(i);
  for (int i = 0; i < 6; ++i) {
    table['A' + i] = static_cast<std::uint8_t>(10 + i);
    table['a' + i] = static_cast<std::uint8_t>(10 + i);
  }
  return table;
}();

// Bytes the wide scans of the encoder may load from a segment's start: a 64-byte mask and the
// 32-byte copies after its last escape. Nearer the end of the data the bytes go one at a time.
constexpr std::size_t kOverRead = 96;

// Position of the first CR or LF in text, or its size. Loads 64 bytes a step while they lie before
// readable: most paragraphs end within the first.
std::size_t FindBreak(std::string_view text, const char* readable) {
  const char* const p = text.data();
  std::size_t at = 0;
  for (; at < text.size() && readable - (p + at) >= 64; at += 64) {
    if (const std::uint64_t marks = bytescan::EitherMask64(p + at, kCR, kLF)) {
      return std::min(at + static_cast<std::size_t>(std::countr_zero(marks)), text.size());
    }
  }
  while (at < text.size() && !IsBreak(p[at])) ++at;
  return std::min(at, text.size());
}

// Cuts data into paragraphs.
class ParagraphReader {
 public:
  explicit ParagraphReader(std::string_view data)
      : data_(data), readable_(cpu::Kernels().Sse2 ? data.data() + data.size() : data.data()) {}

  bool AtEnd() const { return begin_ == data_.size(); }

  // The next paragraph.
  std::string_view Next() {
    const std::string_view window = data_.substr(begin_);
    const std::string_view sight = window.substr(0, kLookahead);
    const std::size_t brk = FindBreak(sight, readable_);
    if (brk == sight.size()) {
      // No line break in sight: either the rest of the data, or a paragraph above the limit.
      if (sight.size() < window.size() || window.size() > QPMaxEncodeParagraph) RaiseParagraphTooLarge();
      begin_ = data_.size();
      return window;
    }
    if (brk > QPMaxEncodeParagraph) RaiseParagraphTooLarge();
    if (brk + 1 == window.size()) {
      // The last byte is a CR or LF: it is data.
      if (window.size() > QPMaxEncodeParagraph) RaiseParagraphTooLarge();
      begin_ = data_.size();
      return window;
    }
    // One line break: the CR or LF, and a CR or LF right after it.
    std::size_t consumed = brk + 1;
    if (consumed < window.size() && IsBreak(window[consumed])) ++consumed;
    begin_ += consumed;
    return window.substr(0, brk);
  }

  // End of the bytes the wide scans may load: the data's end, or on the table path its start, so
  // that none does.
  const char* Readable() const { return readable_; }

 private:
  // Enough to see the largest paragraph, its break and the byte after it.
  static constexpr std::size_t kLookahead = QPMaxEncodeParagraph + 2;

  std::string_view data_;
  const char* readable_;
  std::size_t begin_ = 0;
};

// Every byte's encoded form in a four-byte slot: the text ("=" and two hexadecimal digits, or the
// byte itself) first, its length (3 or 1) in the last byte, so that one load and one store write it.
constexpr std::array<std::array<char, 4>, 256> kEscapes = [] {
  constexpr char hex[] = "0123456789ABCDEF";
  std::array<std::array<char, 4>, 256> table{};
  for (std::size_t b = 0; b < 256; ++b) {
    if (kEscaped[b]) {
      table[b] = {'=', hex[b >> 4], hex[b & 15], 3};
    } else {
      table[b] = {static_cast<char>(b), 0, 0, 1};
    }
  }
  return table;
}();

// Room an escaped segment needs: three bytes per byte, the 32-byte copies past the end, and the
// soft break.
constexpr std::size_t kLineRoom = 3 * QPSegmentWidth + 32 + 2;

// Copies count bytes from src to dst in pieces of 16, at least 32 of them whatever count is; src and
// dst have room for that.
inline void CopyGap(const char* src, std::size_t count, char* dst) {
  std::memcpy(dst, src, 32);
  for (std::size_t at = 32; at < count; at += 16) std::memcpy(dst + at, src + at, 16);
}

// Writes one byte's encoded form at dst: four bytes stored, three or one kept; returns the end.
inline char* PutEncoded(char ch, char* dst) {
  const std::array<char, 4>& slot = kEscapes[static_cast<unsigned char>(ch)];
  std::memcpy(dst, slot.data(), 4);
  return dst + slot[3];
}

// Writes segment escaped at dst, which has kLineRoom bytes; returns the end. Where kOverRead bytes
// past the segment's start can be loaded, the bytes to escape are found for the whole segment first
// and the plain runs between them copied in pieces, so the work per escape depends on nothing but
// the previous one: escapes in mixed text come too irregularly for a byte loop's branches.
char* EscapeSegment(std::string_view segment, const char* readable, char* dst) {
  const char* const p = segment.data();
  const std::size_t size = segment.size();
  if (readable - p < static_cast<std::ptrdiff_t>(kOverRead)) {
    for (const char ch : segment) dst = PutEncoded(ch, dst);
    return dst;
  }
  const std::size_t wide = std::min<std::size_t>(size, 64);
  std::uint64_t marks = bytescan::ControlHighOrEitherMask64(p, '.', '=');
  if (wide < 64) marks &= (std::uint64_t{1} << wide) - 1;
  std::size_t pos = 0;
  for (; marks != 0; marks &= marks - 1) {
    const auto at = static_cast<std::size_t>(std::countr_zero(marks));
    CopyGap(p + pos, at - pos, dst);
    dst = PutEncoded(p[at], dst + (at - pos));
    pos = at + 1;
  }
  CopyGap(p + pos, wide - pos, dst);
  dst += wide - pos;
  for (std::size_t at = wide; at < size; ++at) dst = PutEncoded(p[at], dst);
  return dst;
}

// Where the escaped lines go: Line() gives room for one line (kLineRoom bytes), Put(end) takes the
// line written there.
class ListSink {
 public:
  explicit ListSink(std::vector<std::string>& lines) : lines_(lines) {}
  char* Line() { return line_; }
  void Put(const char* end) { lines_.emplace_back(line_, static_cast<std::size_t>(end - line_)); }
  void PutEmpty() { lines_.emplace_back(); }

 private:
  std::vector<std::string>& lines_;
  char line_[kLineRoom];
};

// Writes the lines one after another at the end of a string, each followed by CR LF. The string
// is cut to the lines written when the sink goes, also when a failure ends the encoding.
class TextSink {
 public:
  TextSink(std::string& text, std::size_t expected) : old_(text.size()), text_(text, old_ + expected) {
    text_.Advance(text.data() + old_);
  }
  ~TextSink() { text_.Finish(); }
  TextSink(const TextSink&) = delete;
  TextSink& operator=(const TextSink&) = delete;
  char* Line() { return text_.Room(kLineRoom + 2); }
  void Put(char* end) {
    end[0] = kCR;
    end[1] = kLF;
    text_.Advance(end + 2);
  }
  void PutEmpty() { Put(Line()); }

 private:
  std::size_t old_;
  TOutputBuffer text_;
};

// Position of the last space in text[from..to], at most 65 bytes, or npos. With 64 bytes readable
// from `from`, one mask finds it.
std::size_t LastSpace(std::string_view text, std::size_t from, std::size_t to, const char* readable) {
  if (readable - (text.data() + from) < 64) {
    for (std::size_t p = to; p >= from; --p) {
      if (text[p] == ' ') return p;
    }
    return std::string_view::npos;
  }
  std::size_t count = to - from + 1;
  if (count > 64) {
    if (text[to] == ' ') return to;
    count = 64;
  }
  std::uint64_t marks = bytescan::EqualMask64(text.data() + from, ' ');
  if (count < 64) marks &= (std::uint64_t{1} << count) - 1;
  return marks ? from + 63 - static_cast<std::size_t>(std::countl_zero(marks)) : std::string_view::npos;
}

// Cuts a paragraph into segments of at most 65 bytes, preferring to cut before a space, and puts
// them escaped; every segment but the last ends with a soft line break.
template <class Sink>
void PutSegments(std::string_view paragraph, const char* readable, Sink& sink) {
  constexpr std::size_t width = QPSegmentWidth;
  const std::size_t end = paragraph.size();
  std::size_t start = 0;
  for (;;) {
    const std::size_t limit = start + width;
    if (limit > end) {
      sink.Put(EscapeSegment(paragraph.substr(start), readable, sink.Line()));
      return;
    }
    // The last space from the 66th byte from start, when the paragraph has one, down to the second.
    const std::size_t space = LastSpace(paragraph, start + 1, limit < end ? limit : end - 1, readable);
    const std::size_t cut = space != std::string_view::npos ? space : start + width;
    char* last = EscapeSegment(paragraph.substr(start, cut - start), readable, sink.Line());
    *last++ = '=';
    sink.Put(last);
    start = cut;
  }
}

// Encodes data, paragraph by paragraph, into sink.
template <class Sink>
void EncodeInto(std::string_view data, Sink& sink) {
  ParagraphReader reader(data);
  while (!reader.AtEnd()) {
    const std::string_view paragraph = reader.Next();
    if (paragraph.empty()) {
      sink.PutEmpty();
    } else {
      PutSegments(paragraph, reader.Readable(), sink);
    }
    platform::DispatchPendingMessages();
  }
}

// Bytes a decoded line may write past its end: the unconditional 32-byte copies and one byte more.
constexpr std::size_t kDecodeSlack = 48;

// Copies a line of size bytes in pieces of sixteen or thirty-two, the last piece overlapping the
// ones before; most lines take two pieces.
inline void CopyLine(const char* src, std::size_t size, char* dst) {
  if (size >= 32 && size <= 64) {
    std::memcpy(dst, src, 32);
    std::memcpy(dst + size - 32, src + size - 32, 32);
  } else if (size >= 16) {
    for (std::size_t at = 0; at + 16 < size; at += 16) std::memcpy(dst + at, src + at, 16);
    std::memcpy(dst + size - 16, src + size - 16, 16);
  } else if (size > 0) {
    std::memcpy(dst, src, size);
  }
}

// Writes a decoded line of at most QPMaxLineLength characters at dst, which holds the line's length
// plus kDecodeSlack; returns the end. "=" with two hexadecimal digits becomes their byte, any other
// "=" stays. All "=" of the line are found first, 64 bytes a step, so that the work per escape
// depends on nothing but the previous one's length: escapes of mixed text come too irregularly for
// a byte loop's branches to be predicted. With AVX2 the escapes are taken 32 characters a block
// without a branch each.
char* DecodeQPInto(std::string_view line, bool avx2, char* dst) {
  // A "=" and one hexadecimal digit at the end: the digit alone is the number. That "=" always
  // starts an escape, as no escape takes a "=" for a digit; no "=" is ever taken for a digit.
  int lastByte = -1;
  if (line.size() >= 2 && line[line.size() - 2] == '=') {
    const std::uint8_t digit = kHexValues[static_cast<unsigned char>(line.back())];
    if (digit != kNotHex) {
      lastByte = digit;
      line.remove_suffix(2);
    }
  }
  // The line with zeros after it, which are neither "=" nor digits, up to whole 64-byte words of
  // marks and beyond for the 32-byte copies.
  constexpr std::size_t kPad = 64;
  alignas(16) char stage[QPMaxLineLength + 1 + kPad];
  const std::size_t size = line.size();
  CopyLine(line.data(), size, stage);
  std::memset(stage + size, 0, kPad);

  if (avx2) {
    dst = qpavx2::DecodeEscapes(line.data(), stage, size, dst);
    if (lastByte >= 0) *dst++ = static_cast<char>(lastByte);
    return dst;
  }
  std::size_t pos = 0;
  for (std::size_t word = 0; word < size; word += 64) {
    for (std::uint64_t marks = bytescan::EqualMask64(stage + word, '='); marks != 0; marks &= marks - 1) {
      const std::size_t at = word + static_cast<std::size_t>(std::countr_zero(marks));
      CopyGap(stage + pos, at - pos, dst);
      dst += at - pos;
      const unsigned high = kHexValues[static_cast<unsigned char>(stage[at + 1])];
      const unsigned low = kHexValues[static_cast<unsigned char>(stage[at + 2])];
      const unsigned valid = ((high | low) >> 7) ^ 1;  // kNotHex has the top bit
      const unsigned keep = valid - 1;                   // all ones when the "=" stays
      *dst++ = static_cast<char>(((high << 4 | low) & ~keep) | ('=' & keep));
      pos = at + 1 + 2 * valid;
    }
  }
  CopyGap(stage + pos, size - pos, dst);
  dst += size - pos;
  if (lastByte >= 0) *dst++ = static_cast<char>(lastByte);
  return dst;
}

// The same bytes as DecodeQPInto, a character at a time: the table path.
char* DecodeQPPlain(std::string_view line, char* dst) {
  const std::size_t size = line.size();
  for (std::size_t i = 0; i < size; ++i) {
    const char ch = line[i];
    if (ch == '=' && i + 2 == size) {
      // A "=" and one hexadecimal digit at the end: the digit alone is the number.
      const std::uint8_t digit = kHexValues[static_cast<unsigned char>(line[i + 1])];
      if (digit != kNotHex) {
        *dst++ = static_cast<char>(digit);
        return dst;
      }
    } else if (ch == '=' && i + 2 < size) {
      const std::uint8_t high = kHexValues[static_cast<unsigned char>(line[i + 1])];
      const std::uint8_t low = kHexValues[static_cast<unsigned char>(line[i + 2])];
      if (high != kNotHex && low != kNotHex) {
        *dst++ = static_cast<char>(high << 4 | low);
        i += 2;
        continue;
      }
    }
    *dst++ = ch;
  }
  return dst;
}

// A line's first QPMaxLineLength characters, and whether they end in a soft break.
std::string_view UsedPart(std::string_view line, bool& soft) {
  line = line.substr(0, QPMaxLineLength);
  soft = !line.empty() && line.back() == '=';
  return soft ? line.substr(0, line.size() - 1) : line;
}

char* DecodeLineInto(std::string_view used, char* dst) {
  const cpu::Features& kernels = cpu::Kernels();
  return kernels.Sse2 ? DecodeQPInto(used, kernels.Avx2, dst) : DecodeQPPlain(used, dst);
}

// Decoded paragraphs are written to the stream once this many bytes are held.
constexpr std::size_t kFlushAt = 1u << 16;
// A paragraph is checked after each line, so it can pass the limit by one line and a CR LF.
constexpr std::size_t kParagraphRoom = QPMaxDecodeParagraph + QPMaxLineLength + 2;

}  // namespace

void EncodeQuotedPrintableLines(std::string_view data, std::vector<std::string>& lines) {
  // Every line holds at most 65 bytes of data and a break takes at most 2, so this many lines
  // come at least; reserving them spares the list its regrowth.
  const std::size_t wanted = lines.size() + data.size() / (QPSegmentWidth + 2);
  if (wanted > lines.capacity()) lines.reserve(std::max(wanted, 2 * lines.capacity()));
  ListSink sink(lines);
  EncodeInto(data, sink);
}

void EncodeQuotedPrintableText(std::string_view data, std::string& text) {
  // Room for the data with a few escapes; the buffer grows when more are needed.
  TextSink sink(text, data.size() + data.size() / 4);
  EncodeInto(data, sink);
}

std::string DecodeQuotedPrintableLine(std::string_view line) {
  bool soft = false;
  const std::string_view used = UsedPart(line, soft);
  std::string bytes(used.size() + kDecodeSlack, '\0');
  bytes.resize(static_cast<std::size_t>(DecodeLineInto(used, bytes.data()) - bytes.data()));
  return bytes;
}

TQuotedPrintableDecoder::TQuotedPrintableDecoder(TStream& output)
    : output_(output), buffer_(kFlushAt + kParagraphRoom + kDecodeSlack) {}

void TQuotedPrintableDecoder::Add(std::string_view line) {
  bool soft = false;
  char* const start = buffer_.data() + end_;
  char* end = DecodeLineInto(UsedPart(line, soft), start);
  // A line without the soft break ends with CR LF, unless its last byte is Ctrl-Z.
  const bool ctrlZ = end != start && end[-1] == kCtrlZ;
  end[0] = kCR;
  end[1] = kLF;
  end += soft || ctrlZ ? 0 : 2;
  end_ = static_cast<std::size_t>(end - buffer_.data());
  if (end_ - paragraph_ > QPMaxDecodeParagraph) {
    Write(paragraph_);
    RaiseParagraphTooLarge();
  }
  if (!soft) {
    paragraph_ = end_;
    if (end_ >= kFlushAt) Write(end_);
    platform::DispatchPendingMessages();
  }
}

void TQuotedPrintableDecoder::Finish() { Write(end_); }

void TQuotedPrintableDecoder::Write(std::size_t count) {
  output_.WriteBuffer(buffer_.data(), count);
  paragraph_ = end_ = 0;
}

}  // namespace nx
