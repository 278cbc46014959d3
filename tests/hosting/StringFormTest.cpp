// An object's strings at the interface: the ANSI code page by default, UTF-8
// while the object is in Unicode mode, on the dispatch and the dual path,
// for arguments, results, arrays and error descriptions alike.
#include <gtest/gtest.h>

#include "core/Exception.h"
#include "hosting/AutoObject.h"
#include "platform/AutoString.h"
#include "platform/ErrorInfo.h"

namespace nx::hosting {
namespace {

class TWords {
 public:
  bool UnicodeText() const { return unicode_; }
  void SetUnicodeText(bool value) { unicode_ = value; }
  // The bytes a string argument arrives as, in hexadecimal.
  std::string Bytes(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (const char c : text) {
      hex.push_back(digits[static_cast<unsigned char>(c) >> 4]);
      hex.push_back(digits[static_cast<unsigned char>(c) & 15]);
    }
    return hex;
  }
  std::string Echo(const std::string& text) { return text; }
  TVariant Listed(const std::string& text) { return TVariant(TVariant::Array{TVariant(text)}); }
  void Fail(const std::string& message) { throw EInOutError(message); }
  bool Negate(bool value) { return !value; }

 private:
  bool unicode_ = false;
};

inline constexpr TMemberDesc WordsMembers[] = {
    PropertyGet("UnicodeText", 1, VT_BOOL),
    PropertyPut("UnicodeText", 1, VT_BOOL),
    Method("Bytes", 2, VT_BSTR, {"strText", VT_BSTR}),
    Method("Echo", 3, VT_BSTR, {"strText", VT_BSTR}),
    Method("Listed", 4, VT_VARIANT, {"strText", VT_BSTR}),
    Method("Fail", 5, VT_VOID, {"strMessage", VT_BSTR}),
    Method("Negate", 6, VT_BOOL, {"bolValue", VT_BOOL}),
};
inline constexpr TTypeLibDesc WordsLibrary{"Words", "Words Library", ParseGuid("11111111-2222-3333-4444-666666666666"),
                                           1, 0, 0x0409,
                                           {"IWords", ParseGuid("66666666-2222-3333-4444-666666666666"), WordsMembers},
                                           "Thing", "Words Thing Object", ParseGuid("77777777-2222-3333-4444-666666666666")};
inline constexpr std::array WordsBindings{
    BindGet<&TWords::UnicodeText>(1), BindPut<&TWords::SetUnicodeText>(1), BindMethod<&TWords::Bytes>(2),
    BindMethod<&TWords::Echo>(3),     BindMethod<&TWords::Listed>(4),      BindMethod<&TWords::Fail>(5),
    BindMethod<&TWords::Negate>(6),
};

VARIANT Str(const std::u16string& text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = AllocBstr(text);
  return v;
}
VARIANT Bool(bool value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BOOL;
  v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

// Calls one member with one argument, either way a client can.
class StringFormTest : public ::testing::TestWithParam<bool> {
 protected:
  StringFormTest() {
    object_ = TAutoObject<TWords, WordsBindings, WordsMembers>::Create(WordsLibrary, counters_, nullptr);
    object_->Inner()->AddRef();
  }
  ~StringFormTest() override {
    VariantClear(&result_);
    object_->Inner()->Release();
  }

  // The member at index (of the table) called with argument (taken over).
  HRESULT Call(std::size_t index, VARIANT argument) {
    VariantClear(&result_);
    HRESULT hr;
    if (GetParam()) {
      hr = object_->CallFromVtable(index, &argument, &result_);
    } else {
      const TMemberDesc& member = WordsMembers[index];
      DISPID named = DISPID_PROPERTYPUT;
      const bool put = member.kind == INVOKE_PROPERTYPUT;
      DISPPARAMS params{&argument, put ? &named : nullptr, 1, put ? 1u : 0u};
      EXCEPINFO excep{};
      const WORD flags = put ? DISPATCH_PROPERTYPUT : DISPATCH_METHOD;
      hr = object_->Invoke(member.dispid, GUID_NULL, 0, flags, &params, &result_, &excep, nullptr);
      if (hr == DISP_E_EXCEPTION) hr = excep.scode;
      description_ = BstrText(excep.bstrDescription);
      SysFreeString(excep.bstrSource);
      SysFreeString(excep.bstrDescription);
    }
    VariantClear(&argument);
    return hr;
  }
  void SetUnicode(bool on) { ASSERT_EQ(Call(1, Bool(on)), S_OK); }
  std::u16string ResultText() const { return BstrText(result_.bstrVal); }
  // The description of the last failure: in the exception information of
  // the dispatch path, in the thread's error information on the dual path.
  std::u16string LastErrorDescription() {
    if (!GetParam()) return description_;
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK) return u"";
    BSTR description = nullptr;
    info->GetDescription(&description);
    info->Release();
    std::u16string text = BstrText(description);
    SysFreeString(description);
    return text;
  }

  TServerCounters counters_;
  TDispatchObject* object_ = nullptr;
  VARIANT result_{};
  std::u16string description_;
};

TEST_P(StringFormTest, ArgumentsArriveInTheObjectsForm) {
  struct TCase {
    bool unicode;
    std::u16string text;
    std::u16string bytes;
  };
  const TCase cases[] = {
      {false, u"Caf\u00E9 \u20AC", u"436166E92080"},
      {false, u"\u041F\u65E5", u"3F3F"},  // outside the code page
      {true, u"Caf\u00E9 \u20AC", u"436166C3A920E282AC"},
      {true, u"\u041F\u65E5", u"D09FE697A5"},
      {true, u"\U0001F600\U0001D11E", u"F09F9880F09D849E"},  // surrogate pairs are one character each
      {true, std::u16string(u"a\xD800" "b"), u"61EFBFBD62"},  // a lone surrogate is no character
  };
  for (const auto& c : cases) {
    SetUnicode(c.unicode);
    ASSERT_EQ(Call(2, Str(c.text)), S_OK);
    EXPECT_EQ(ResultText(), c.bytes);
  }
}

TEST_P(StringFormTest, ResultsAndArraysLeaveInTheObjectsForm) {
  for (const std::u16string text : {u"Caf\u00E9", u"\u041F\u0440\u0438\u0432\u0435\u0442 \u65E5\u672C \U0001F600"}) {
    SetUnicode(true);
    ASSERT_EQ(Call(3, Str(text)), S_OK);
    EXPECT_EQ(ResultText(), text);
    ASSERT_EQ(Call(4, Str(text)), S_OK);
    ASSERT_EQ(result_.vt, VT_ARRAY | VT_VARIANT);
    EXPECT_EQ(BstrText(static_cast<VARIANT*>(result_.parray->pvData)[0].bstrVal), text);
  }
  SetUnicode(false);
  ASSERT_EQ(Call(3, Str(u"Caf\u00E9 \u041F")), S_OK);
  EXPECT_EQ(ResultText(), u"Caf\u00E9 ?");
}

TEST_P(StringFormTest, ErrorDescriptionsAreReadInTheObjectsForm) {
  SetUnicode(true);
  EXPECT_EQ(Call(5, Str(u"\u041D\u0435\u0442 \U0001F600")), E_UNEXPECTED);
  EXPECT_EQ(LastErrorDescription(), u"\u041D\u0435\u0442 \U0001F600");
  SetUnicode(false);
  EXPECT_EQ(Call(5, Str(u"Caf\u00E9")), E_UNEXPECTED);
  EXPECT_EQ(LastErrorDescription(), u"Caf\u00E9");
}

TEST_P(StringFormTest, BooleansFromTextReadTheSameInBothForms) {
  for (const bool unicode : {false, true}) {
    SetUnicode(unicode);
    ASSERT_EQ(Call(6, Str(u" true ")), S_OK);
    EXPECT_EQ(result_.boolVal, VARIANT_FALSE);
  }
}

INSTANTIATE_TEST_SUITE_P(BothPaths, StringFormTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Vtable" : "Dispatch"; });

}  // namespace
}  // namespace nx::hosting
