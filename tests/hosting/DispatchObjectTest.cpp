// Invoke through a small object: argument order and conversion, dispatch
// errors, and failures escaping a member.
#include <cmath>
#include <gtest/gtest.h>

#include "hosting/ErrorGuard.h"
#include "platform/AutoString.h"
#include "platform/ErrorInfo.h"
#include "SampleObject.h"

namespace nx::hosting {
namespace {

// The tests call the members by number: 1 joins three arguments, 2 negates, 3 fails with the given
// message, 4 returns rows, and 5 is the name property.
static_assert(Matches(SampleMembers, SampleBindings));
// A binding that disagrees with its description is caught at compile time.
static_assert(!Matches(SampleMembers, std::array{BindMethod<&TSample::Negate>(1)}));

// Owns the variants of one call.
struct TArgs {
  std::vector<VARIANT> values;  // in the platform's order: last argument first
  // Clearing frees the strings held here. For a VT_BYREF variant it leaves the target alone, so
  // variables passed by reference have to be freed by the test that made them.
  ~TArgs() {
    for (auto& v : values) VariantClear(&v);
  }
  // Inserting at the front lets tests add arguments in reading order: text, small, big ends up as
  // big, small, text, so big has position 0 and small position 1. The variant is copied as plain
  // bytes, which means a string in it now belongs to this object and must not be cleared through
  // the original too.
  TArgs& Add(VARIANT v) { return values.insert(values.begin(), v), *this; }
};

VARIANT Str(const std::u16string& text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = AllocBstr(text);
  return v;
}
// The type picks the union member that is set. For VT_BOOL any value but 0 becomes VARIANT_TRUE,
// which is -1, and that is why a true boolean arrives as -1 where a number is expected.
VARIANT Int(VARTYPE vt, long value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = vt;
  if (vt == VT_I2) v.iVal = static_cast<SHORT>(value);
  if (vt == VT_I4) v.lVal = value;
  if (vt == VT_BOOL) v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}
VARIANT Real(double value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_R8;
  v.dblVal = value;
  return v;
}
// A reference as a script passes its variables: VT_BYREF with the type of what it points at.
VARIANT Ref(VARTYPE vt, void* target) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BYREF | vt;
  v.byref = target;
  return v;
}
VARIANT Empty() {
  VARIANT v;
  VariantInit(&v);
  return v;
}
// An argument left out, as a script passes it (f(a, , c)).
VARIANT Omitted() {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ERROR;
  v.scode = DISP_E_PARAMNOTFOUND;
  return v;
}

// Holds one object through its dispatch interface, together with the places Invoke writes to. The
// result, the exception strings and the reference to the object are given back in the destructor.
class DispatchObjectTest : public ::testing::Test {
 protected:
  DispatchObjectTest() {
    TDispatchObject* created = TAutoObject<TSample, SampleBindings, SampleMembers>::Create(SampleLibrary, counters_, nullptr);
    // The reference taken here is the one the destructor releases. That happens in the
    // destructor's body, while counters_, which the object was created with, still exists.
    created->Inner()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&object_));
  }
  ~DispatchObjectTest() override {
    object_->Release();
    VariantClear(&result_);
    SysFreeString(excep_.bstrSource);
    SysFreeString(excep_.bstrDescription);
  }

  // Makes one late-bound call. The put argument names the single value DISPID_PROPERTYPUT, as a
  // property assignment requires; it is separate from flags so that a test can also send an
  // assignment with its value unnamed. The previous result is cleared here, but excep_ is not, so
  // a test that makes members fail twice has to free its strings in between.
  HRESULT Call(DISPID id, WORD flags, TArgs& args, bool put = false) {
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{args.values.data(), put ? &named : nullptr, static_cast<UINT>(args.values.size()), put ? 1u : 0u};
    VariantClear(&result_);
    return object_->Invoke(id, GUID_NULL, 0, flags, &params, &result_, &excep_, &argErr_);
  }
  // Reads the string member without looking at the type, so it may be used after a call that gave
  // a VT_BSTR.
  std::u16string ResultText() const { return BstrText(result_.bstrVal); }

  TServerCounters counters_;
  IDispatch* object_ = nullptr;
  VARIANT result_ = Empty();
  EXCEPINFO excep_{};
  // 99 is no position in these calls, so a test can tell whether Invoke wrote one.
  UINT argErr_ = 99;
};

// Member 1 returns its arguments joined by |, which shows both their order and the value each was
// converted to. The numbers include the limits that still fit: -32768 for the 16-bit argument and
// 2147483647 for the 32-bit one.
TEST_F(DispatchObjectTest, ArgumentsArriveInReverseAndConvertToTheirTypes) {
  struct TCase {
    VARIANT text, small, big;
    std::u16string expected;
  };
  const TCase cases[] = {
      {Str(u"a"), Int(VT_I2, 7), Int(VT_I4, 70000), u"a|7|70000"},
      {Int(VT_I4, 12), Int(VT_I4, -32768), Int(VT_I2, -5), u"12|-32768|-5"},
      {Int(VT_BOOL, 1), Int(VT_BOOL, 1), Int(VT_BOOL, 0), u"True|-1|0"},
      {Int(VT_BOOL, 0), Str(u" 42 "), Str(u"+2147483647"), u"False|42|2147483647"},
      {Empty(), Empty(), Empty(), u"|0|0"},
      {Str(u"\u20AC\u0153"), Str(u"-1"), Str(u"0"), u"\u20AC\u0153|-1|0"},
  };
  // Each case's strings pass to args and are freed at the end of the round, so the table can be
  // run through once.
  for (const auto& c : cases) {
    TArgs args;
    args.Add(c.text).Add(c.small).Add(c.big);
    ASSERT_EQ(Call(1, DISPATCH_METHOD, args), S_OK);
    EXPECT_EQ(result_.vt, VT_BSTR);
    EXPECT_EQ(ResultText(), c.expected);
  }
}

TEST_F(DispatchObjectTest, ScriptVariablesAndRealsArriveAsTheirValues) {
  VARIANT textVariable = Str(u"v");
  VARIANT realVariable = Real(2.5);
  BSTR textReference = AllocBstr(u"r");
  SHORT smallReference = -7;
  LONG bigReference = 123456;
  double realReference = 3.5;
  struct TCase {
    VARIANT text, small, big;
    std::u16string expected;
  };
  const TCase cases[] = {
      {Ref(VT_VARIANT, &textVariable), Ref(VT_VARIANT, &realVariable), Ref(VT_R8, &realReference), u"v|2|4"},
      {Ref(VT_BSTR, &textReference), Ref(VT_I2, &smallReference), Ref(VT_I4, &bigReference), u"r|-7|123456"},
      {Real(2.0), Real(-2.5), Real(1e9), u"2|-2|1000000000"},
      {Real(0.125), Real(32767.4), Str(u"2.5"), u"0.125|32767|2"},
      {Real(1e20), Real(-0.5), Str(u" 1E3 "), u"1E+20|0|1000"},
      {Ref(VT_R8, &realReference), Str(u"-3.5"), Real(2147483647.0), u"3.5|-4|2147483647"},
  };
  for (const auto& c : cases) {
    TArgs args;
    args.Add(c.text).Add(c.small).Add(c.big);
    ASSERT_EQ(Call(1, DISPATCH_METHOD, args), S_OK);
    EXPECT_EQ(ResultText(), c.expected);
  }
  // What a reference points at stays the caller's.
  EXPECT_EQ(BstrText(textVariable.bstrVal), u"v");
  EXPECT_EQ(BstrText(textReference), u"r");
  // args freed nothing behind the references, so the two strings are freed here.
  VariantClear(&textVariable);
  SysFreeString(textReference);
}

TEST_F(DispatchObjectTest, ArgumentsThatDoNotConvertNameTheirPosition) {
  struct TCase {
    VARIANT small, big;
    HRESULT hr;
    UINT argErr;  // position in the platform's order
  };
  // The range is checked after rounding: 32767.4 in the test above becomes 32767 and fits, while
  // 32767.5 becomes 32768 and overflows. In the same way 2147483647.5 becomes 2147483648, one too
  // many for 32 bits.
  const TCase cases[] = {
      {Int(VT_I4, 32768), Int(VT_I4, 0), DISP_E_OVERFLOW, 1},
      {Str(u"12x"), Int(VT_I4, 0), DISP_E_TYPEMISMATCH, 1},
      {Int(VT_I2, 0), Str(u"99999999999"), DISP_E_OVERFLOW, 0},
      {Int(VT_I2, 0), Str(u""), DISP_E_TYPEMISMATCH, 0},
      {Int(VT_I2, 0), Str(u"True"), DISP_E_TYPEMISMATCH, 0},
      {Real(32767.5), Int(VT_I4, 0), DISP_E_OVERFLOW, 1},
      {Int(VT_I2, 0), Real(2147483647.5), DISP_E_OVERFLOW, 0},
      {Int(VT_I2, 0), Real(std::nan("")), DISP_E_OVERFLOW, 0},
      {Ref(VT_I4, nullptr), Int(VT_I4, 0), DISP_E_TYPEMISMATCH, 1},
      {Int(VT_I2, 0), Str(u"1.5.2"), DISP_E_TYPEMISMATCH, 0},
      // No parameter has a default, so one left out is missing.
      {Omitted(), Int(VT_I4, 0), DISP_E_PARAMNOTFOUND, 1},
      {Int(VT_I2, 0), Omitted(), DISP_E_PARAMNOTFOUND, 0},
  };
  for (const auto& c : cases) {
    TArgs args;
    args.Add(Str(u"a")).Add(c.small).Add(c.big);
    // Reset so that a position left by the case before cannot pass for this one's.
    argErr_ = 99;
    EXPECT_EQ(Call(1, DISPATCH_METHOD, args), c.hr);
    EXPECT_EQ(argErr_, c.argErr);
  }
}

TEST_F(DispatchObjectTest, BooleansComeFromNumbersAndWords) {
  struct TCase {
    VARIANT value;
    bool negated;
  };
  const TCase cases[] = {{Int(VT_I4, 5), false}, {Int(VT_I2, 0), true}, {Str(u"true"), false},
                         {Str(u" FALSE "), true}, {Str(u"-1"), false}, {Empty(), true}};
  for (const auto& c : cases) {
    TArgs args;
    args.Add(c.value);
    // Both flags are set, as when a script uses the result of a call and cannot tell a method from
    // a property. Member 2 is a method and accepts the combination.
    ASSERT_EQ(Call(2, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args), S_OK);
    EXPECT_EQ(result_.vt, VT_BOOL);
    EXPECT_EQ(result_.boolVal, c.negated ? VARIANT_TRUE : VARIANT_FALSE);
  }
  TArgs bad;
  bad.Add(Str(u"yes"));
  EXPECT_EQ(Call(2, DISPATCH_METHOD, bad), DISP_E_TYPEMISMATCH);
}

TEST_F(DispatchObjectTest, DispatchErrors) {
  TArgs none, one, two;
  one.Add(Str(u"x"));
  two.Add(Str(u"x")).Add(Str(u"y"));
  EXPECT_EQ(Call(9, DISPATCH_METHOD, none), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(Call(2, DISPATCH_METHOD, none), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(Call(2, DISPATCH_METHOD, two), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(Call(2, DISPATCH_PROPERTYPUT, one, true), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(Call(5, DISPATCH_METHOD, none), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(Call(5, DISPATCH_PROPERTYPUT, one), DISP_E_PARAMNOTFOUND);  // value not named
  DISPID named = 0;
  DISPPARAMS params{one.values.data(), &named, 1, 1};
  EXPECT_EQ(object_->Invoke(2, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(object_->Invoke(2, IID_IDispatch, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
            DISP_E_UNKNOWNINTERFACE);
  DISPPARAMS unlisted{one.values.data(), nullptr, 1, 1};
  EXPECT_EQ(object_->Invoke(2, GUID_NULL, 0, DISPATCH_METHOD, &unlisted, nullptr, nullptr, nullptr), E_INVALIDARG);
}

// Named arguments as C# and VB.NET late binding send them: the named ones
// first in rgvarg, their parameter indexes in rgdispidNamedArgs, then the
// positional ones, last first.
TEST_F(DispatchObjectTest, NamedArgumentsTakeTheirParameters) {
  struct TCase {
    const char* what;
    std::vector<DISPID> names;  // for the first names.size() variants
    std::vector<VARIANT> given;  // as rgvarg holds them
    HRESULT hr;
    std::u16string expected;  // the result, or argErr as a digit
  };
  const TCase cases[] = {
      {"all named, in any order", {2, 0, 1}, {Int(VT_I4, 70000), Str(u"a"), Int(VT_I2, 7)}, S_OK, u"a|7|70000"},
      {"one positional, two named", {2, 1}, {Int(VT_I4, 9), Int(VT_I2, 8), Str(u"p")}, S_OK, u"p|8|9"},
      {"two positional, the last named", {2}, {Int(VT_I4, 3), Int(VT_I2, 2), Str(u"q")}, S_OK, u"q|2|3"},
      {"a name that is no parameter", {1, 5}, {Int(VT_I2, 1), Int(VT_I4, 2), Str(u"x")}, DISP_E_PARAMNOTFOUND, u"1"},
      {"a negative name", {-7}, {Int(VT_I4, 2), Int(VT_I2, 1), Str(u"x")}, DISP_E_PARAMNOTFOUND, u"0"},
      {"a name a positional one took", {0}, {Str(u"y"), Int(VT_I2, 1), Str(u"x")}, DISP_E_PARAMNOTFOUND, u"0"},
      {"a name given twice", {2, 2}, {Int(VT_I4, 1), Int(VT_I4, 2), Str(u"x")}, DISP_E_PARAMNOTFOUND, u"1"},
      {"the property value's name", {DISPID_PROPERTYPUT}, {Int(VT_I4, 1), Int(VT_I2, 1), Str(u"x")},
       DISP_E_PARAMNOTFOUND, u"0"},
      {"a named one that does not convert", {1, 2}, {Str(u"big"), Int(VT_I4, 1), Str(u"x")}, DISP_E_TYPEMISMATCH,
       u"0"},
      {"one missing", {2}, {Int(VT_I4, 1), Str(u"x")}, DISP_E_BADPARAMCOUNT, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TArgs args;
    args.values = c.given;
    std::vector<DISPID> names = c.names;
    DISPPARAMS params{args.values.data(), names.data(), static_cast<UINT>(args.values.size()),
                      static_cast<UINT>(names.size())};
    VariantClear(&result_);
    argErr_ = 99;
    EXPECT_EQ(object_->Invoke(1, GUID_NULL, 0, DISPATCH_METHOD, &params, &result_, &excep_, &argErr_), c.hr);
    if (c.hr == S_OK) {
      EXPECT_EQ(ResultText(), c.expected);
    } else if (!c.expected.empty()) {
      EXPECT_EQ(argErr_, static_cast<UINT>(c.expected[0] - u'0'));
    }
  }
}

// The names a late-bound caller resolves first: the member's, then its
// parameters' (without regard to case), whose dispids are their indexes.
TEST_F(DispatchObjectTest, ParameterNamesResolveToTheIndexesNamedArgumentsUse) {
  std::u16string member = u"join", big = u"INTBIG", text = u"strText", unknown = u"intHuge";
  OLECHAR* names[] = {member.data(), big.data(), text.data()};
  DISPID ids[3] = {};
  ASSERT_EQ(object_->GetIDsOfNames(GUID_NULL, names, 3, 0, ids), S_OK);
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[1], 2);
  EXPECT_EQ(ids[2], 0);
  TArgs args;
  args.values = {Int(VT_I4, 5), Str(u"t"), Int(VT_I2, 4)};
  DISPID named[] = {ids[1], ids[2], 1};
  DISPPARAMS params{args.values.data(), named, 3, 3};
  ASSERT_EQ(object_->Invoke(1, GUID_NULL, 0, DISPATCH_METHOD, &params, &result_, nullptr, &argErr_), S_OK);
  EXPECT_EQ(ResultText(), u"t|4|5");
  // Positional arguments fill the first parameters: intSmall given by
  // position takes strText's place, which its name then finds taken.
  params.cNamedArgs = 2;
  VariantClear(&result_);
  EXPECT_EQ(object_->Invoke(1, GUID_NULL, 0, DISPATCH_METHOD, &params, &result_, nullptr, &argErr_),
            DISP_E_PARAMNOTFOUND);
  EXPECT_EQ(argErr_, 1u);
  names[1] = unknown.data();
  EXPECT_EQ(object_->GetIDsOfNames(GUID_NULL, names, 2, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[1], DISPID_UNKNOWN);
}

TEST_F(DispatchObjectTest, PropertyPutAndGet) {
  TArgs value, none;
  value.Add(Str(u"Caf\u00E9"));
  ASSERT_EQ(Call(5, DISPATCH_PROPERTYPUT, value, true), S_OK);
  EXPECT_EQ(result_.vt, VT_EMPTY);
  ASSERT_EQ(Call(5, DISPATCH_PROPERTYGET, none), S_OK);
  EXPECT_EQ(ResultText(), u"Caf\u00E9");
}

TEST_F(DispatchObjectTest, ArraysBecomeVariantArraysFromZero) {
  TArgs none;
  ASSERT_EQ(Call(4, DISPATCH_METHOD, none), S_OK);
  ASSERT_EQ(result_.vt, VT_ARRAY | VT_VARIANT);
  LONG lower = -1, upper = -1;
  SafeArrayGetLBound(result_.parray, 1, &lower);
  SafeArrayGetUBound(result_.parray, 1, &upper);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 1);
  VARIANT element = Empty();
  LONG index = 1;
  ASSERT_EQ(SafeArrayGetElement(result_.parray, &index, &element), S_OK);
  ASSERT_EQ(element.vt, VT_ARRAY | VT_VARIANT);
  // An empty array from 0 has the upper bound 0 + 0 - 1 = -1.
  SafeArrayGetUBound(element.parray, 1, &upper);
  EXPECT_EQ(upper, -1);
  VariantClear(&element);
  index = 2;
  EXPECT_EQ(SafeArrayGetElement(result_.parray, &index, &element), DISP_E_BADINDEX);
}

TEST_F(DispatchObjectTest, AnEscapingFailureIsAnExceptionWithItsMessage) {
  TArgs message;
  message.Add(Str(u"Disk full \u20AC"));
  // Invoke itself returns DISP_E_EXCEPTION; the member's own code is found in scode.
  ASSERT_EQ(Call(3, DISPATCH_METHOD, message), DISP_E_EXCEPTION);
  EXPECT_EQ(excep_.scode, E_UNEXPECTED);
  EXPECT_EQ(BstrText(excep_.bstrSource), u"Sample.Thing");
  EXPECT_EQ(BstrText(excep_.bstrDescription), u"Disk full \u20AC");
  // The record was handed over to the caller's exception information.
  IErrorInfo* info = reinterpret_cast<IErrorInfo*>(1);
  // info starts as a non-null value, so the null checked next must have been written by
  // GetErrorInfo.
  EXPECT_EQ(GetErrorInfo(0, &info), S_FALSE);
  EXPECT_EQ(info, nullptr);
}

TEST_F(DispatchObjectTest, ErrorInformationIsSupportedForTheInterfaceOnly) {
  ISupportErrorInfo* support = nullptr;
  ASSERT_EQ(object_->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)), S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(SampleLibrary.iface.iid), S_OK);
  // The answer is S_FALSE although the object does implement IDispatch: the question is which
  // interface reports errors this way, not which ones exist.
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(SampleLibrary.libid), S_FALSE);
  // The same object: its unknown is the one the dispatch interface gives.
  IUnknown* viaSupport = nullptr;
  IUnknown* viaDispatch = nullptr;
  // COM identifies an object by its IUnknown pointer, so two interfaces belong to one object when
  // this query gives the same address through both. Each successful query adds a reference that is
  // released below.
  support->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&viaSupport));
  object_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&viaDispatch));
  EXPECT_EQ(viaSupport, viaDispatch);
  viaSupport->Release();
  viaDispatch->Release();
  support->Release();
}

// Calls the guard without an object around it. Unlike Invoke, which moves the details into the
// caller's EXCEPINFO, the guard leaves them as the thread's error information until GetErrorInfo
// takes them.
TEST(ErrorGuardTest, AFailingMemberReturnsUnexpectedAndSetsTheErrorInformation) {
  EXPECT_EQ(GuardedCall(SampleLibrary, [] {}), S_OK);
  EXPECT_EQ(GuardedCall(SampleLibrary, [] { throw std::runtime_error("plain failure"); }), E_UNEXPECTED);
  IErrorInfo* info = nullptr;
  ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
  GUID guid{};
  BSTR source = nullptr, description = nullptr;
  info->GetGUID(&guid);
  info->GetSource(&source);
  info->GetDescription(&description);
  EXPECT_EQ(guid, SampleLibrary.iface.iid);
  EXPECT_EQ(BstrText(source), u"Sample.Thing");
  EXPECT_EQ(BstrText(description), u"plain failure");
  SysFreeString(source);
  SysFreeString(description);
  info->Release();
}

}  // namespace
}  // namespace nx::hosting
