#include "codec/YEnc.h"

#include <array>
#include <bit>
#include <cstdint>

#include "codec/ByteScan.h"
#include "codec/TOutputBuffer.h"

namespace nx {
namespace {

constexpr char kEscape = '=';
constexpr unsigned char kOffset = 42;
constexpr unsigned char kEscapeOffset = 64;

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// Bytes the data decoder stops at: the escape and the line breaks.
constexpr std::array<bytescan::ByteRange, 3> kDecodeMarks{{{'\n', '\n'}, {'\r', '\r'}, {'=', '='}}};

// Sixteen characters written back as their bytes.
inline void Unshift16(const char* src, char* dst) {
#if defined(__SSE2__)
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                   _mm_sub_epi8(bytescan::Load16(src), _mm_set1_epi8(static_cast<char>(kOffset))));
#else
  for (int i = 0; i < 16; ++i) dst[i] = static_cast<char>(src[i] - kOffset);
#endif
}

// Sixteen bytes written as their characters.
inline void Shift16(const char* src, char* dst) {
#if defined(__SSE2__)
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                   _mm_add_epi8(bytescan::Load16(src), _mm_set1_epi8(static_cast<char>(kOffset))));
#else
  for (int i = 0; i < 16; ++i) dst[i] = static_cast<char>(src[i] + kOffset);
#endif
}

// Bytes of src[0..16) whose characters must always be escaped: those that become NUL, LF, CR or "=".
constexpr std::array<bytescan::ByteRange, 4> kCriticalBytes{{{256 - kOffset, 256 - kOffset},
                                                             {'\n' + 256 - kOffset, '\n' + 256 - kOffset},
                                                             {'\r' + 256 - kOffset, '\r' + 256 - kOffset},
                                                             {'=' - kOffset, '=' - kOffset}}};

// Decodes 64 characters a window: the escapes and line breaks of a window are
// found at once, and the runs between them are copied as 64 bytes whatever
// their length (the bytes past a run are written over next). Stops where
// fewer than 128 characters are left and returns that position; out, which
// never runs ahead of the input, advances past the bytes written.
std::size_t DecodeWindows(const char* src, std::size_t size, char*& out) {
  constexpr std::size_t kWindow = 64;
  auto copyRun = [&](std::size_t from, std::size_t count) {
    bytescan::Copy64(src + from, out, Unshift16);
    out += count;
  };
  std::size_t i = 0;
  while (i + 2 * kWindow <= size) {
    std::uint64_t marks = bytescan::Join64(src + i, bytescan::InRangesMask16<kDecodeMarks>);
    std::size_t from = i;
    while (marks != 0) {
      const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(marks));
      if (at > from) copyRun(from, at - from);
      from = at + 1;
      if (src[at] == kEscape && !IsLineBreak(src[at + 1])) {
        *out++ = static_cast<char>(src[at + 1] - kEscapeOffset - kOffset);
        from = at + 2;
      }
      const std::size_t taken = from - i;
      marks = taken < kWindow ? marks & (~std::uint64_t{0} << taken) : 0;
    }
    if (from < i + kWindow) {
      copyRun(from, i + kWindow - from);
      from = i + kWindow;
    }
    i = from;
  }
  return i;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void DecodeYEncData(std::string_view text, std::string& out) {
  const std::size_t start = out.size();
  // Every character gives at most one byte.
  out.resize(start + text.size());
  char* dst = out.data() + start;
  const char* src = text.data();
  std::size_t i = DecodeWindows(src, text.size(), dst);
  while (i < text.size()) {
    const char c = src[i++];
    if (IsLineBreak(c)) continue;
    if (c != kEscape) {
      *dst++ = static_cast<char>(c - kOffset);
    } else if (i < text.size() && !IsLineBreak(src[i])) {
      *dst++ = static_cast<char>(src[i++] - kEscapeOffset - kOffset);
    }
  }
  out.resize(static_cast<std::size_t>(dst - out.data()));
}

void TYEncEncoder::Encode(std::string_view data, bool last, std::string& out) {
  const char* src = data.data();
  const std::size_t size = data.size();
  // Each byte gives at most two characters, each line two more, and the
  // sixteen-byte stores may reach sixteen past the end.
  TOutputBuffer output(out, out.size());
  output.Advance(out.data() + out.size());
  char* dst = output.Room(2 * size + 2 * (2 * size / lineLength_ + 2) + 16);
  const std::size_t lastLineColumn = lineLength_ - 1;

  auto put = [&](unsigned char b, bool atEdge) {
    const auto c = static_cast<unsigned char>(b + kOffset);
    const bool critical = c == 0 || c == '\n' || c == '\r' || c == kEscape;
    const bool edge = atEdge && (IsBlank(static_cast<char>(c)) || (column_ == 0 && c == '.'));
    if (critical || edge) {
      *dst++ = kEscape;
      *dst++ = static_cast<char>(c + kEscapeOffset);
      column_ += 2;
    } else {
      *dst++ = static_cast<char>(c);
      ++column_;
    }
    if (column_ >= lineLength_) {
      *dst++ = '\r';
      *dst++ = '\n';
      column_ = 0;
    }
  };

  std::size_t i = 0;
  while (i < size) {
    // Inside a line, away from its first and last column and from the last
    // byte, only the critical bytes need a look: sixteen at a time.
    if (column_ != 0 && column_ + 16 < lastLineColumn && i + 16 < size) {
      Shift16(src + i, dst);
      const unsigned critical = bytescan::InRangesMask16<kCriticalBytes>(src + i);
      if (critical == 0) {
        dst += 16;
        column_ += 16;
        i += 16;
        continue;
      }
      const auto run = static_cast<std::size_t>(std::countr_zero(critical));
      dst += run;
      column_ += run;
      i += run;
      put(static_cast<unsigned char>(src[i]), false);
      ++i;
      continue;
    }
    const bool atEdge = column_ == 0 || column_ >= lastLineColumn || (last && i + 1 == size);
    put(static_cast<unsigned char>(src[i]), atEdge);
    ++i;
  }
  if (last && column_ != 0) {
    *dst++ = '\r';
    *dst++ = '\n';
    column_ = 0;
  }
  output.Advance(dst);
  output.Finish();
}

std::string_view YEncParam(std::string_view line, std::string_view name, bool& found) {
  found = false;
  // The keyword ("=ybegin") is no parameter.
  std::size_t at = line.find(' ');
  while (at != std::string_view::npos) {
    while (at < line.size() && line[at] == ' ') ++at;
    const std::size_t equals = line.find('=', at);
    if (equals == std::string_view::npos) return {};
    const std::size_t blank = line.find(' ', at);
    if (blank != std::string_view::npos && blank < equals) {
      // A word without a value.
      at = blank;
      continue;
    }
    const std::string_view key = line.substr(at, equals - at);
    if (key == "name") {
      // The name is the rest of the line, blanks included.
      if (name != key) return {};
      std::string_view value = line.substr(equals + 1);
      while (!value.empty() && (IsBlank(value.front()) || IsLineBreak(value.front()))) value.remove_prefix(1);
      while (!value.empty() && (IsBlank(value.back()) || IsLineBreak(value.back()))) value.remove_suffix(1);
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      found = true;
      return value;
    }
    const std::size_t end = line.find(' ', equals);
    if (key == name) {
      found = true;
      return line.substr(equals + 1, (end == std::string_view::npos ? line.size() : end) - equals - 1);
    }
    at = end;
  }
  return {};
}

bool IsYEncBeginLine(std::string_view line) { return line.starts_with("=ybegin "); }

}  // namespace nx
