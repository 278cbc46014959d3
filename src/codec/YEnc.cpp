#include "codec/YEnc.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "codec/ByteScan.h"
#include "codec/CpuFeatures.h"
#include "codec/TOutputBuffer.h"
#include "codec/YEncAvx2.h"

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

// Decodes 64 characters a window from position i: the escapes and line breaks
// of a window are found at once, and the runs between them are copied as 64
// bytes whatever their length (the bytes past a run are written over next).
// Starts no window at or after stop, nor where fewer than 128 characters are
// left; returns where it stopped. out, which never runs ahead of the input,
// advances past the bytes written; the writes reach at most 129 bytes further
// than the characters taken.
std::size_t DecodeWindows(const char* src, std::size_t size, std::size_t i, std::size_t stop, char*& out) {
  constexpr std::size_t kWindow = 64;
  auto copyRun = [&](std::size_t from, std::size_t count) {
    bytescan::Copy64(src + from, out, Unshift16);
    out += count;
  };
  while (i < stop && i + 2 * kWindow <= size) {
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

// Decodes from position i, a character at a time, until stop (an escape at stop - 1 takes the
// character at stop too), the table path; each character gives at most one byte. Returns where it
// stopped.
std::size_t DecodeCharacters(const char* src, std::size_t size, std::size_t i, std::size_t stop, char*& out) {
  while (i < stop) {
    const char c = src[i++];
    if (IsLineBreak(c)) continue;
    if (c != kEscape) {
      *out++ = static_cast<char>(c - kOffset);
    } else if (i < size && !IsLineBreak(src[i])) {
      *out++ = static_cast<char>(src[i++] - kEscapeOffset - kOffset);
    }
  }
  return i;
}

// The AVX2 blocks from i until stop, with the blocks they leave ("==") taken a character at a
// time.
std::size_t DecodeAvx2(const char* src, std::size_t size, std::size_t i, std::size_t stop, char*& out) {
  for (;;) {
    const std::size_t from = i;
    i = yencavx2::DecodeBlocks(src, size, i, stop, out);
    if (i >= stop || i + 32 > size) return i;
    if (i == from) i = DecodeCharacters(src, size, i, i + 32, out);
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void DecodeYEncData(std::string_view text, std::string& out) {
  // The output is sized a piece at a time, for what the piece's characters can
  // give at most, within the room the caller reserved while it lasts: so a
  // caller that reserves the declared size (and a little) gets no second buffer.
  constexpr std::size_t kPiece = 1u << 16;
  constexpr std::size_t kMinPiece = 256;
  constexpr std::size_t kReach = 192;
  const char* src = text.data();
  const std::size_t size = text.size();
  const cpu::Features& kernels = cpu::Kernels();
  std::size_t used = out.size();
  std::size_t i = 0;
  while (i < size) {
    const std::size_t room = out.capacity() > used + kReach ? out.capacity() - used - kReach : 0;
    // Without room enough for a useful piece the string grows, by doubling.
    const std::size_t piece = room >= kMinPiece ? std::min(room, kPiece) : kPiece;
    out.resize(used + piece + kReach);
    char* dst = out.data() + used;
    const std::size_t stop = std::min(size, i + piece);
    if (kernels.Avx2) {
      i = DecodeAvx2(src, size, i, stop, dst);
    } else if (kernels.Sse2) {
      i = DecodeWindows(src, size, i, stop, dst);
    }
    // What the windows left of the piece, the text's last characters among them.
    i = DecodeCharacters(src, size, i, stop, dst);
    used = static_cast<std::size_t>(dst - out.data());
  }
  out.resize(used);
}

std::size_t TYEncEncoder::MaxEncodedSize(std::size_t count) const {
  // Two characters a byte, a line break for every line those can fill and the
  // last one, and the sixteen-byte stores that may reach sixteen past the end.
  return 2 * count + 2 * (2 * count / lineLength_ + 2) + 16;
}

char* TYEncEncoder::EncodeRange(const char* src, std::size_t count, bool endsData, char* dst) {
  const std::size_t lineLength = lineLength_;
  const std::size_t lastColumn = lineLength - 1;
  // Kept in a local: the character stores could otherwise be taken to change it.
  std::size_t column = column_;

  auto put = [&column, lineLength](char* out, unsigned char b, bool atEdge) {
    const auto c = static_cast<unsigned char>(b + kOffset);
    const bool critical = c == 0 || c == '\n' || c == '\r' || c == kEscape;
    const bool edge = atEdge && (IsBlank(static_cast<char>(c)) || (column == 0 && c == '.'));
    if (critical || edge) {
      *out++ = kEscape;
      *out++ = static_cast<char>(c + kEscapeOffset);
      column += 2;
    } else {
      *out++ = static_cast<char>(c);
      ++column;
    }
    if (column >= lineLength) {
      *out++ = '\r';
      *out++ = '\n';
      column = 0;
    }
    return out;
  };

  // The last byte of the data is never taken sixteen at a time, and none on the table path.
  const std::size_t bulkEnd = !cpu::Kernels().Sse2 ? 0 : endsData ? count - std::min<std::size_t>(count, 1) : count;
  const bool avx2 = cpu::Kernels().Avx2;
  std::size_t i = 0;
  while (i < count) {
    // Blocks of thirty-two bytes whose characters all fall between a line's first and last column.
    if (avx2 && column != 0 && column < lastColumn && i + 32 <= bulkEnd) {
      char* const start = dst;
      if (const std::size_t taken = yencavx2::EncodeBlocks(src + i, bulkEnd - i, lastColumn - column, dst)) {
        column += static_cast<std::size_t>(dst - start);
        i += taken;
        continue;
      }
    }
    // Between a line's first and last column only the critical bytes need a
    // look: up to sixteen at a time.
    if (column != 0 && column < lastColumn && i + 16 <= bulkEnd) {
      const std::size_t take = std::min<std::size_t>(16, lastColumn - column);
      Shift16(src + i, dst);
      const unsigned critical = bytescan::InRangesMask16<kCriticalBytes>(src + i) & ((1u << take) - 1);
      if (critical == 0) {
        dst += take;
        column += take;
        i += take;
        continue;
      }
      const auto run = static_cast<std::size_t>(std::countr_zero(critical));
      dst += run;
      column += run;
      i += run;
      dst = put(dst, static_cast<unsigned char>(src[i]), false);
      ++i;
      continue;
    }
    const bool atEdge = column == 0 || column >= lastColumn || (endsData && i + 1 == count);
    dst = put(dst, static_cast<unsigned char>(src[i]), atEdge);
    ++i;
  }
  column_ = column;
  return dst;
}

char* TYEncEncoder::EndLine(bool last, char* dst) {
  if (last && column_ != 0) {
    *dst++ = '\r';
    *dst++ = '\n';
    column_ = 0;
  }
  return dst;
}

std::size_t TYEncEncoder::Encode(std::string_view data, bool last, char* out) {
  return static_cast<std::size_t>(EndLine(last, EncodeRange(data.data(), data.size(), last, out)) - out);
}

void TYEncEncoder::Encode(std::string_view data, bool last, std::string& out) {
  // The string grows a piece at a time, by what the piece can give at most.
  constexpr std::size_t kPiece = 16384;
  TOutputBuffer output(out, out.size());
  output.Advance(out.data() + out.size());
  for (std::size_t i = 0; i < data.size(); i += kPiece) {
    const std::size_t count = std::min(kPiece, data.size() - i);
    char* dst = output.Room(MaxEncodedSize(count));
    output.Advance(EncodeRange(data.data() + i, count, last && i + count == data.size(), dst));
  }
  output.Advance(EndLine(last, output.Room(2)));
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
