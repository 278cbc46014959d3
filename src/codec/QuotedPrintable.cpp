#include "codec/QuotedPrintable.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <utility>

#include "codec/ByteScan.h"
#include "codec/Exception.h"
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

// Position of the first CR or LF in text, or its size. Searches in short steps so that a text with
// only one kind of line break is never scanned far past the first break.
std::size_t FindBreak(std::string_view text) {
  constexpr std::size_t kStep = 256;
  for (std::size_t at = 0; at < text.size(); at += kStep) {
    const char* chunk = text.data() + at;
    const std::size_t size = std::min(kStep, text.size() - at);
    const void* lf = std::memchr(chunk, kLF, size);
    const std::size_t lfAt = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - chunk) : size;
    const void* cr = std::memchr(chunk, kCR, lfAt);
    if (cr) return at + static_cast<std::size_t>(static_cast<const char*>(cr) - chunk);
    if (lf) return at + lfAt;
  }
  return text.size();
}

// Reads a stream from its start paragraph by paragraph. A memory stream is read in place; any other
// through a sliding window large enough to hold a whole paragraph of the largest size together with
// the line break after it.
class ParagraphReader {
 public:
  explicit ParagraphReader(TStream& stream)
      : stream_(stream),
        memory_(dynamic_cast<TMemoryStream*>(&stream)),
        remaining_(static_cast<std::uint64_t>(stream.Size())) {
    stream_.SetPosition(0);
    if (memory_) {
      end_ = static_cast<std::size_t>(remaining_);
      remaining_ = 0;
    } else {
      buffer_.resize(kCapacity);
    }
  }

  bool AtEnd() const { return begin_ == end_ && remaining_ == 0; }

  // The next paragraph. The view stays valid until the next call.
  std::string_view Next() {
    const std::string_view window = Fill();
    const std::string_view sight = window.substr(0, kLookahead);
    const std::size_t brk = FindBreak(sight);
    if (brk == sight.size()) {
      // No line break in sight: either the rest of the stream, or a paragraph above the limit.
      if (sight.size() < window.size() || remaining_ > 0 || window.size() > TQuotedPrintable::MaxEncodeParagraph) {
        RaiseParagraphTooLarge();
      }
      begin_ = end_;
      return window;
    }
    if (brk > TQuotedPrintable::MaxEncodeParagraph) RaiseParagraphTooLarge();
    if (brk + 1 == window.size() && remaining_ == 0) {
      // The stream's last byte is a CR or LF: it is data.
      if (window.size() > TQuotedPrintable::MaxEncodeParagraph) RaiseParagraphTooLarge();
      begin_ = end_;
      return window;
    }
    // One line break: the CR or LF, and a CR or LF right after it.
    std::size_t consumed = brk + 1;
    if (consumed < window.size() && IsBreak(window[consumed])) ++consumed;
    begin_ += consumed;
    return window.substr(0, brk);
  }

  // Leaves the stream at the position of the next unread byte.
  void Sync() {
    if (memory_) {
      stream_.SetPosition(static_cast<std::int64_t>(begin_));
    } else {
      stream_.Seek(-static_cast<std::int64_t>(end_ - begin_), SeekOrigin::Current);
    }
  }

 private:
  // Enough to see the largest paragraph, its break and the byte after it.
  static constexpr std::size_t kLookahead = TQuotedPrintable::MaxEncodeParagraph + 2;
  static constexpr std::size_t kCapacity = kLookahead + (1u << 16);

  // The unread bytes, at least kLookahead of them unless the stream ends sooner.
  std::string_view Fill() {
    if (memory_) return {memory_->Memory() + begin_, end_ - begin_};
    if (end_ - begin_ < kLookahead && remaining_ > 0) {
      std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
      const std::size_t room = kCapacity - end_;
      const std::size_t wanted = remaining_ < room ? static_cast<std::size_t>(remaining_) : room;
      stream_.ReadBuffer(buffer_.data() + end_, wanted);
      end_ += wanted;
      remaining_ -= wanted;
    }
    return {buffer_.data() + begin_, end_ - begin_};
  }

  TStream& stream_;
  TMemoryStream* memory_;
  std::uint64_t remaining_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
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

// Room an escaped segment needs: three bytes per byte, one more for the four-byte store of the
// last one, and the soft break.
constexpr std::size_t kLineRoom = 3 * TQuotedPrintable::SegmentWidth + 2;

// Writes segment escaped at dst, which has room for 3 bytes per byte and one more; returns the end.
// Every byte takes the same steps whether it is escaped or not, so mixed text costs no mispredicted
// branches.
char* EscapeSegment(std::string_view segment, char* dst) {
  for (const char ch : segment) {
    const std::array<char, 4>& slot = kEscapes[static_cast<unsigned char>(ch)];
    std::memcpy(dst, slot.data(), 4);
    dst += slot[3];
  }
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

// Cuts a paragraph into segments of at most 65 bytes, preferring to cut before a space, and puts
// them escaped; every segment but the last ends with a soft line break.
template <class Sink>
void PutSegments(std::string_view paragraph, Sink& sink) {
  constexpr std::size_t width = TQuotedPrintable::SegmentWidth;
  const std::size_t end = paragraph.size();
  std::size_t start = 0;
  for (;;) {
    const std::size_t limit = start + width;
    if (limit > end) {
      sink.Put(EscapeSegment(paragraph.substr(start), sink.Line()));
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
    char* last = EscapeSegment(paragraph.substr(start, cut - start), sink.Line());
    *last++ = '=';
    sink.Put(last);
    start = cut;
  }
}

// Encodes the whole stream, paragraph by paragraph, into sink.
template <class Sink>
void EncodeInto(TStream& stream, Sink& sink) {
  ParagraphReader reader(stream);
  while (!reader.AtEnd()) {
    const std::string_view paragraph = reader.Next();
    if (paragraph.empty()) {
      sink.PutEmpty();
    } else {
      PutSegments(paragraph, sink);
    }
    platform::DispatchPendingMessages();
  }
  reader.Sync();
}

// Bytes a decoded line may write past its end (the word copies of CopyUntilEquals).
constexpr std::size_t kDecodeSlack = 16;

// Copies bytes from p to dst up to the first "=" or end; returns the position reached in both.
// begin is the start of the line: when eight bytes lie before end, the last few bytes are taken
// with one load of the line's last eight instead of byte by byte.
std::pair<const char*, char*> CopyUntilEquals(const char* begin, const char* p, const char* end, char* dst) {
  if constexpr (bytescan::kAvailable) {
    // Sixteen bytes a step: the gaps between escapes of mixed text mostly end within the first.
    while (end - p >= 16) {
      const std::uint64_t v = bytescan::Load(p);
      const std::uint64_t w = bytescan::Load(p + 8);
      bytescan::Store(dst, v);
      bytescan::Store(dst + 8, w);
      const std::uint64_t first = bytescan::Matches(v, '=');
      const std::uint64_t second = bytescan::Matches(w, '=');
      if (first | second) {
        const unsigned k = first ? bytescan::FirstMarked(first) : 8 + bytescan::FirstMarked(second);
        return {p + k, dst + k};
      }
      p += 16;
      dst += 16;
    }
    if (end - p >= 8) {
      const std::uint64_t v = bytescan::Load(p);
      bytescan::Store(dst, v);
      if (const std::uint64_t marks = bytescan::Matches(v, '=')) {
        const unsigned k = bytescan::FirstMarked(marks);
        return {p + k, dst + k};
      }
      p += 8;
      dst += 8;
    }
    if (p < end && end - begin >= 8) {
      // The rest moved down to the low bytes; the bytes shifted in are 0 and match nothing.
      const auto rest = static_cast<unsigned>(end - p);
      const std::uint64_t v = bytescan::Load(end - 8) >> (8 * (8 - rest));
      bytescan::Store(dst, v);
      if (const std::uint64_t marks = bytescan::Matches(v, '=')) {
        const unsigned k = bytescan::FirstMarked(marks);
        return {p + k, dst + k};
      }
      return {end, dst + rest};
    }
  }
  while (p < end && *p != '=') *dst++ = *p++;
  return {p, dst};
}

// Writes the decoded line at dst, which holds the line's length plus kDecodeSlack; returns the end.
char* DecodeQPInto(std::string_view line, char* dst) {
  const char* p = line.data();
  const char* const end = p + line.size();
  while (p < end) {
    const char* eq;
    std::tie(eq, dst) = CopyUntilEquals(line.data(), p, end, dst);
    if (end - eq < 2) {  // no "=", or one in the last position: kept as it is
      if (eq < end) *dst++ = '=';
      break;
    }
    const std::uint8_t high = kHexValues[static_cast<unsigned char>(eq[1])];
    if (end - eq == 2) {  // one character left: a single digit is the whole number
      if (high != kNotHex) {
        *dst++ = static_cast<char>(high);
      } else {
        *dst++ = '=';
        *dst++ = eq[1];
      }
      break;
    }
    const std::uint8_t low = kHexValues[static_cast<unsigned char>(eq[2])];
    if (high != kNotHex && low != kNotHex) {
      *dst++ = static_cast<char>(high << 4 | low);
      p = eq + 3;
    } else {
      *dst++ = '=';
      p = eq + 1;
    }
  }
  return dst;
}

// Collects decoded paragraphs and writes them to the stream in large pieces.
class ParagraphWriter {
 public:
  explicit ParagraphWriter(TStream& stream) : stream_(stream), buffer_(kFlushAt + kParagraphRoom + kDecodeSlack) {}

  // Room for one more paragraph, however large it may grow before it is found too large.
  char* Begin() { return buffer_.data() + used_; }
  void Commit(char* end) {
    used_ = static_cast<std::size_t>(end - buffer_.data());
    if (used_ >= kFlushAt) Flush();
  }
  void Flush() {
    stream_.WriteBuffer(buffer_.data(), used_);
    used_ = 0;
  }

 private:
  static constexpr std::size_t kFlushAt = 1u << 16;
  // A paragraph is checked after each line, so it can pass the limit by one line and a CR LF.
  static constexpr std::size_t kParagraphRoom =
      TQuotedPrintable::MaxDecodeParagraph + TQuotedPrintable::MaxLineLength + 2;

  TStream& stream_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

}  // namespace

TQuotedPrintable::TQuotedPrintable(TStream& stream, std::vector<std::string>& lines)
    : stream_(stream), lines_(lines) {}

void TQuotedPrintable::Encode() {
  // Every line holds at most 65 bytes of the stream and a break takes at most 2, so this many
  // lines come at least; reserving them spares the list its regrowth.
  const auto size = static_cast<std::size_t>(stream_.Size());
  const std::size_t wanted = lines_.size() + size / (SegmentWidth + 2);
  if (wanted > lines_.capacity()) lines_.reserve(std::max(wanted, 2 * lines_.capacity()));
  ListSink sink(lines_);
  EncodeInto(stream_, sink);
}

void TQuotedPrintable::Encode(std::string& text) {
  // Room for the stream with a few escapes; the buffer grows when more are needed.
  const auto size = static_cast<std::size_t>(stream_.Size());
  TextSink sink(text, size + size / 4);
  EncodeInto(stream_, sink);
}

void DecodeQPLine(std::string_view line, std::string& out) {
  const std::size_t old = out.size();
  out.resize(old + line.size() + kDecodeSlack);
  char* end = DecodeQPInto(line, out.data() + old);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

void TQuotedPrintable::Decode() {
  ParagraphWriter writer(stream_);
  std::size_t next = 0;
  const std::size_t count = lines_.size();
  while (next < count) {
    char* const start = writer.Begin();
    char* end = start;
    while (next < count) {
      const std::string_view line = std::string_view(lines_[next++]).substr(0, MaxLineLength);
      const bool soft = !line.empty() && line.back() == '=';
      if (soft) {
        end = DecodeQPInto(line.substr(0, line.size() - 1), end);
      } else {
        char* const lineStart = end;
        end = DecodeQPInto(line, end);
        if (end == lineStart || end[-1] != kCtrlZ) {
          *end++ = kCR;
          *end++ = kLF;
        }
      }
      if (static_cast<std::size_t>(end - start) > MaxDecodeParagraph) {
        writer.Flush();
        RaiseParagraphTooLarge();
      }
      if (!soft) break;
    }
    writer.Commit(end);
    platform::DispatchPendingMessages();
  }
  writer.Flush();
}

}  // namespace nx
