#pragma once

// Which way IsValidUtf8 checks: with SSSE3 vectors 16 bytes at a time where
// the CPU has them (asked once), else one sequence at a time. Tests run both.
namespace nx::platform::utf8 {

bool VectorCheckInUse();
void UseScalarCheckOnly(bool value);

}  // namespace nx::platform::utf8
