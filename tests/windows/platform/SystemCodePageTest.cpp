// The ANSI code page is the system's, multi-byte ones included (run under
// Wine in the default locale and in a Japanese one).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/AnsiCodePage.h"
#include "platform/win32/Windows.h"

namespace nx::platform {
namespace {

TEST(SystemCodePageTest, CurrentIsTheSystemsAnsiCodePage) {
  EXPECT_EQ(TAnsiCodePage::Current().Number(), static_cast<int>(::GetACP()));
  // The runner names the code page its locale should give, so that a locale
  // that did not take cannot pass unseen.
  if (const char* expected = std::getenv("EXPECTED_ACP")) {
    EXPECT_EQ(::GetACP(), std::stoul(expected));
  }
}

TEST(SystemCodePageTest, AJapaneseSystemConvertsShiftJis) {
  if (::GetACP() != 932) GTEST_SKIP() << "the system's code page is " << ::GetACP();
  const TAnsiCodePage& current = TAnsiCodePage::Current();
  EXPECT_EQ(current.ToUtf16("\x93\xFA\x96\x7B abc"), u"\u65E5\u672C abc");
  EXPECT_EQ(current.FromUtf16(u"\u65E5\u672C \u0416 \u00E9"), "\x93\xFA\x96\x7B \x84\x47 ?");
}

}  // namespace
}  // namespace nx::platform
