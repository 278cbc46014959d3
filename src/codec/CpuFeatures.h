#pragma once

namespace nx::cpu {

// Instruction sets beyond the build's baseline that the codec kernels may use. The processor is
// asked once, at the first call; a kernel checks its flag and otherwise takes its plain table path,
// which gives the same bytes.
struct Features {
  // The baseline of every 64-bit build; the wide scans of 64 bytes a step depend on it.
  bool Sse2 = false;
  bool Ssse3 = false;
  bool Pclmul = false;
  bool Avx2 = false;
  // 32-byte carry-less multiplication (with AVX2).
  bool Vpclmul = false;
};

// Which kernels the codecs may take: every one the processor allows (the default), the 16-byte
// ones at most (AVX2 and 32-byte carry-less multiplication hidden), or none, which forces every codec's plain table path as on a
// processor without these instructions. Tests set it to run each path on one machine.
enum class Paths { Tables, UpToSsse3, All };
void RestrictKernels(Paths paths);

// What the kernels may use now: the processor's features within the restriction.
const Features& Kernels();

}  // namespace nx::cpu
