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
};

// What the kernels may use now: the processor's features, or none while table paths are forced.
const Features& Kernels();

// While true every codec takes its plain path as on a processor without these instructions, so
// that tests run both paths of every kernel on one machine.
void ForceTablePaths(bool force);

}  // namespace nx::cpu
