/*
 * Checks the memory rules of the platform layer's strings, variants and arrays: where a string
 * keeps its length, which copies are independent of their source, and which array bounds and
 * element types are accepted. Each test frees what it allocates, in the way a caller of these
 * functions has to.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/AutoString.h"
#include "platform/AutoVariant.h"

namespace nx::platform {
namespace {

TEST(AutoStringTest, LengthPrefixedWithATerminatorAndAnyCharacter) {
  // The explicit length keeps the null in the middle; without it the text would end after "a".
  const std::u16string text(u"a\0\u20AC", 3);
  BSTR bstr = AllocBstr(text);
  std::uint32_t bytes = 0;
  // The four bytes before the characters count bytes, not characters, and leave out the
  // terminator: 3 * 2 = 6.
  std::memcpy(&bytes, reinterpret_cast<char*>(bstr) - 4, 4);
  EXPECT_EQ(bytes, 6u);
  EXPECT_EQ(SysStringLen(bstr), 3u);
  EXPECT_EQ(bstr[3], u'\0');
  EXPECT_EQ(BstrText(bstr), text);
  SysFreeString(bstr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(BstrText(nullptr), u"");
}

TEST(AutoVariantTest, CopiesArraysAndStringsDeeply) {
  VARIANT source;
  VariantInit(&source);
  source.vt = VT_ARRAY | VT_VARIANT;
  source.parray = SafeArrayCreateVector(VT_VARIANT, 0, 2);
  auto* items = static_cast<VARIANT*>(source.parray->pvData);
  items[0].vt = VT_BSTR;
  items[0].bstrVal = AllocBstr(u"row");
  items[1].vt = VT_I4;
  items[1].lVal = 42;

  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
  // Clearing the source first shows that the copy shares neither the array nor the string "row"
  // with it.
  VariantClear(&source);
  EXPECT_EQ(source.vt, VT_EMPTY);
  ASSERT_EQ(copy.vt, VT_ARRAY | VT_VARIANT);
  LONG index = 0;
  VARIANT element;
  ASSERT_EQ(SafeArrayGetElement(copy.parray, &index, &element), S_OK);
  EXPECT_EQ(BstrText(element.bstrVal), u"row");
  VariantClear(&element);
  index = 1;
  ASSERT_EQ(SafeArrayGetElement(copy.parray, &index, &element), S_OK);
  EXPECT_EQ(element.lVal, 42);
  VariantClear(&copy);
}

TEST(AutoVariantTest, VectorsKeepTheirLowerBound) {
  // Three elements from 5 have the indexes 5, 6 and 7, so 4 and 8 below are the nearest ones
  // outside. Dimensions count from 1.
  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 5, 3);
  LONG lower = 0, upper = 0;
  EXPECT_EQ(SafeArrayGetLBound(array, 1, &lower), S_OK);
  EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
  EXPECT_EQ(lower, 5);
  EXPECT_EQ(upper, 7);
  EXPECT_EQ(SafeArrayGetUBound(array, 2, &upper), DISP_E_BADINDEX);
  VARIANT element;
  LONG outside = 4;
  EXPECT_EQ(SafeArrayGetElement(array, &outside, &element), DISP_E_BADINDEX);
  outside = 8;
  EXPECT_EQ(SafeArrayGetElement(array, &outside, &element), DISP_E_BADINDEX);
  SafeArrayDestroy(array);
  EXPECT_EQ(SafeArrayCreateVector(VT_BSTR, 0, 1), nullptr);  // only arrays of variants
}

}  // namespace
}  // namespace nx::platform
