#include "codec/CpuFeatures.h"

#include <gtest/gtest.h>

namespace nx {
namespace {

bool AnyOf(const cpu::Features& features) {
  return features.Sse2 || features.Ssse3 || features.Pclmul || features.Avx2;
}

TEST(CpuFeatures, ForcingTheTablePathsHidesEveryFeatureUntilReleased) {
  const cpu::Features processor = cpu::Kernels();
  cpu::ForceTablePaths(true);
  EXPECT_FALSE(AnyOf(cpu::Kernels()));
  cpu::ForceTablePaths(false);
  const cpu::Features again = cpu::Kernels();
  EXPECT_EQ(again.Sse2, processor.Sse2);
  EXPECT_EQ(again.Ssse3, processor.Ssse3);
  EXPECT_EQ(again.Pclmul, processor.Pclmul);
  EXPECT_EQ(again.Avx2, processor.Avx2);
}

#if defined(__x86_64__)
// Every 64-bit x86 processor has SSE2; a processor with AVX2 has SSSE3 too.
TEST(CpuFeatures, ReportsWhatThisProcessorHas) {
  EXPECT_TRUE(cpu::Kernels().Sse2);
  EXPECT_TRUE(!cpu::Kernels().Avx2 || cpu::Kernels().Ssse3);
}
#endif

}  // namespace
}  // namespace nx
