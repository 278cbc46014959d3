#pragma once

// Which way IsValidUtf8 checks and Utf8ToUtf16 converts: with SSSE3 vectors
// 16 bytes at a time where the CPU has them (asked once), else one sequence
// at a time. Tests run both.
namespace nx::platform::utf8 {

bool VectorInUse();
void UseScalarOnly(bool value);

}  // namespace nx::platform::utf8
