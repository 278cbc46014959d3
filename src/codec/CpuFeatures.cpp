#include "codec/CpuFeatures.h"

#include <atomic>

namespace nx::cpu {
namespace {

Features Ask() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  // "avx2" is reported only where the system saves the wide registers too.
  return {__builtin_cpu_supports("sse2") != 0, __builtin_cpu_supports("ssse3") != 0, __builtin_cpu_supports("pclmul") != 0,
          __builtin_cpu_supports("avx2") != 0};
#else
  return {};
#endif
}

const Features& Processor() {
  static const Features features = Ask();
  return features;
}

constexpr Features kNone{};
std::atomic<bool> tablesForced{false};

}  // namespace

const Features& Kernels() { return tablesForced.load(std::memory_order_relaxed) ? kNone : Processor(); }

void ForceTablePaths(bool force) { tablesForced.store(force, std::memory_order_relaxed); }

}  // namespace nx::cpu
