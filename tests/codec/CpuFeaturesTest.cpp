#include "codec/CpuFeatures.h"

#include <gtest/gtest.h>

namespace nx {
namespace {

bool AnyOf(const cpu::Features& features) {
  return features.Sse2 || features.Ssse3 || features.Pclmul || features.Avx2 || features.Vpclmul;
}

bool Same(const cpu::Features& a, const cpu::Features& b) {
  return a.Sse2 == b.Sse2 && a.Ssse3 == b.Ssse3 && a.Pclmul == b.Pclmul && a.Avx2 == b.Avx2 && a.Vpclmul == b.Vpclmul;
}

TEST(CpuFeatures, RestrictionsHideFeaturesUntilLifted) {
  const cpu::Features processor = cpu::Kernels();
  cpu::RestrictKernels(cpu::Paths::Tables);
  EXPECT_FALSE(AnyOf(cpu::Kernels()));
  cpu::RestrictKernels(cpu::Paths::UpToSsse3);
  cpu::Features withoutAvx2 = processor;
  withoutAvx2.Avx2 = false;
  withoutAvx2.Vpclmul = false;
  EXPECT_TRUE(Same(cpu::Kernels(), withoutAvx2));
  cpu::RestrictKernels(cpu::Paths::All);
  EXPECT_TRUE(Same(cpu::Kernels(), processor));
}

#if defined(__x86_64__)
// Every 64-bit x86 processor has SSE2; a processor with AVX2 has SSSE3 too.
TEST(CpuFeatures, ReportsWhatThisProcessorHas) {
  EXPECT_TRUE(cpu::Kernels().Sse2);
  EXPECT_TRUE(!cpu::Kernels().Avx2 || cpu::Kernels().Ssse3);
  EXPECT_TRUE(!cpu::Kernels().Vpclmul || (cpu::Kernels().Avx2 && cpu::Kernels().Pclmul));
}
#endif

}  // namespace
}  // namespace nx
