#include "codec/CpuFeatures.h"

#include <atomic>

namespace nx::cpu {
namespace {

Features Ask() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  // "avx2" is reported only where the system saves the wide registers too.
  const bool avx2 = __builtin_cpu_supports("avx2") != 0;
  return {__builtin_cpu_supports("sse2") != 0, __builtin_cpu_supports("ssse3") != 0,
          __builtin_cpu_supports("pclmul") != 0, avx2, avx2 && __builtin_cpu_supports("vpclmulqdq") != 0};
#else
  return {};
#endif
}

const Features& Processor() {
  static const Features features = Ask();
  return features;
}

// The processor's features as each restriction leaves them.
const Features& Within(Paths paths) {
  static const Features none{};
  static const Features upToSsse3 = [] {
    Features features = Processor();
    features.Avx2 = false;
    features.Vpclmul = false;
    return features;
  }();
  switch (paths) {
    case Paths::Tables:
      return none;
    case Paths::UpToSsse3:
      return upToSsse3;
    case Paths::All:
      break;
  }
  return Processor();
}

std::atomic<Paths> restriction{Paths::All};

}  // namespace

const Features& Kernels() { return Within(restriction.load(std::memory_order_relaxed)); }

void RestrictKernels(Paths paths) { restriction.store(paths, std::memory_order_relaxed); }

}  // namespace nx::cpu
