#include "codec/Crc32.h"

#include <array>
#include <bit>
#include <cstring>

#include "codec/CpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace nx {
namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320u;

// Table k gives the CRC register after a byte followed by k zero bytes, so
// eight bytes are taken in one step.
constexpr std::array<std::array<std::uint32_t, 256>, 8> kTables = [] {
  std::array<std::array<std::uint32_t, 256>, 8> tables{};
  for (std::uint32_t b = 0; b < 256; ++b) {
    std::uint32_t r = b;
    for (int bit = 0; bit < 8; ++bit) r = (r >> 1) ^ (r & 1 ? kPolynomial : 0);
    tables[0][b] = r;
  }
  for (std::size_t k = 1; k < 8; ++k) {
    for (std::uint32_t b = 0; b < 256; ++b) tables[k][b] = (tables[k - 1][b] >> 8) ^ tables[0][tables[k - 1][b] & 0xFF];
  }
  return tables;
}();

// The register (not inverted) after bytes.
std::uint32_t TableRegister(const unsigned char* p, std::size_t n, std::uint32_t r) {
  for (; n >= 8; n -= 8, p += 8) {
    std::uint32_t low;
    std::uint32_t high;
    std::memcpy(&low, p, 4);
    std::memcpy(&high, p + 4, 4);
    if constexpr (std::endian::native == std::endian::big) {
      low = __builtin_bswap32(low);
      high = __builtin_bswap32(high);
    }
    low ^= r;
    r = kTables[7][low & 0xFF] ^ kTables[6][(low >> 8) & 0xFF] ^ kTables[5][(low >> 16) & 0xFF] ^
        kTables[4][low >> 24] ^ kTables[3][high & 0xFF] ^ kTables[2][(high >> 8) & 0xFF] ^
        kTables[1][(high >> 16) & 0xFF] ^ kTables[0][high >> 24];
  }
  for (; n > 0; --n, ++p) r = (r >> 8) ^ kTables[0][(r ^ *p) & 0xFF];
  return r;
}

#if defined(__x86_64__) || defined(__i386__)

// Carry-less multiplication folds 64 bytes a step into four 128-bit lanes,
// then the lanes into one and that into the 32-bit register (Barrett
// reduction). The constants are powers of x modulo the polynomial, bit-reflected
// and shifted left by one.
__attribute__((target("sse2"))) inline __m128i Load(const unsigned char* q) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
}

// lane moved forward by the distance k stands for, added to next.
__attribute__((target("pclmul,sse2"))) inline __m128i Fold(__m128i lane, __m128i k, __m128i next) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(lane, k, 0x00), _mm_clmulepi64_si128(lane, k, 0x11)), next);
}

// Folds the 16-byte blocks of p[0..n) into x1, then x1 into the 32-bit register.
__attribute__((target("pclmul,sse2"))) std::uint32_t FinishFolding(__m128i x1, const unsigned char* p, std::size_t n) {
  const __m128i by16 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
  for (; n >= 16; n -= 16, p += 16) x1 = Fold(x1, by16, Load(p));

  // 128 bits to 64.
  const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
  __m128i x = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, by16, 0x10));
  const __m128i by4 = _mm_set_epi64x(0, 0x0163cd6124);
  x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, low32), by4, 0x00), _mm_srli_si128(x, 4));
  // 64 bits to 32.
  const __m128i polyAndMu = _mm_set_epi64x(0x01f7011641, 0x01db710641);
  __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, low32), polyAndMu, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), polyAndMu, 0x00);
  x = _mm_xor_si128(x, t);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(x, 4)));
}

// Takes a multiple of 16 bytes, at least 64.
__attribute__((target("pclmul,sse2"))) std::uint32_t FoldedRegister(const unsigned char* p, std::size_t n,
                                                                   std::uint32_t r) {
  __m128i x1 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(r)));
  __m128i x2 = Load(p + 16);
  __m128i x3 = Load(p + 32);
  __m128i x4 = Load(p + 48);
  p += 64;
  n -= 64;
  const __m128i by64 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
  for (; n >= 64; n -= 64, p += 64) {
    x1 = Fold(x1, by64, Load(p));
    x2 = Fold(x2, by64, Load(p + 16));
    x3 = Fold(x3, by64, Load(p + 32));
    x4 = Fold(x4, by64, Load(p + 48));
  }
  const __m128i by16 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
  x1 = Fold(x1, by16, x2);
  x1 = Fold(x1, by16, x3);
  x1 = Fold(x1, by16, x4);
  return FinishFolding(x1, p, n);
}

__attribute__((target("avx2"))) inline __m256i Load32(const unsigned char* q) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
}

__attribute__((target("avx2,vpclmulqdq,pclmul"))) inline __m256i Fold32(__m256i lanes, __m256i k, __m256i next) {
  return _mm256_xor_si256(
      _mm256_xor_si256(_mm256_clmulepi64_epi128(lanes, k, 0x00), _mm256_clmulepi64_epi128(lanes, k, 0x11)), next);
}

// The same with 32-byte carry-less multiplication: eight 128-bit lanes, two to a register, folded
// 128 bytes a step, then into one lane in the order of the data. Takes a multiple of 16 bytes, at
// least 128.
__attribute__((target("avx2,vpclmulqdq,pclmul"))) std::uint32_t WideFoldedRegister(const unsigned char* p,
                                                                                   std::size_t n, std::uint32_t r) {
  __m256i y[4] = {_mm256_xor_si256(Load32(p), _mm256_zextsi128_si256(_mm_cvtsi32_si128(static_cast<int>(r)))),
                  Load32(p + 32), Load32(p + 64), Load32(p + 96)};
  p += 128;
  n -= 128;
  // x^(8 * 128 - 32) and x^(8 * 128 + 32), for a distance of 128 bytes.
  const __m256i by128 = _mm256_set_epi64x(0x014a7fe880, 0x01e88ef372, 0x014a7fe880, 0x01e88ef372);
  for (; n >= 128; n -= 128, p += 128) {
    for (int k = 0; k < 4; ++k) y[k] = Fold32(y[k], by128, Load32(p + 32 * k));
  }
  const __m128i by16 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
  __m128i x1 = _mm256_castsi256_si128(y[0]);
  x1 = Fold(x1, by16, _mm256_extracti128_si256(y[0], 1));
  for (int k = 1; k < 4; ++k) {
    x1 = Fold(x1, by16, _mm256_castsi256_si128(y[k]));
    x1 = Fold(x1, by16, _mm256_extracti128_si256(y[k], 1));
  }
  return FinishFolding(x1, p, n);
}

std::uint32_t Register(const unsigned char* p, std::size_t n, std::uint32_t r) {
  const cpu::Features& kernels = cpu::Kernels();
  if (n >= 64 && kernels.Pclmul) {
    const std::size_t folded = n & ~std::size_t{15};
    r = kernels.Vpclmul && folded >= 256 ? WideFoldedRegister(p, folded, r) : FoldedRegister(p, folded, r);
    p += folded;
    n -= folded;
  }
  return TableRegister(p, n, r);
}

#else

std::uint32_t Register(const unsigned char* p, std::size_t n, std::uint32_t r) { return TableRegister(p, n, r); }

#endif

}  // namespace

std::uint32_t Crc32(std::string_view data, std::uint32_t crc) {
  return ~Register(reinterpret_cast<const unsigned char*>(data.data()), data.size(), ~crc);
}

}  // namespace nx
