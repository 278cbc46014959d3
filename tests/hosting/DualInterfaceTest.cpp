// The dual interface called early-bound, as a compiled client calls it: the
// interface declared by hand the way a C header of the type library
// declares it (a table of function pointers), one slot per member in table
// order, a property's reader before its writer, the result last.
#include <gtest/gtest.h>

#include "hosting/transmuta/Transmuta_TLB.h"
#include "platform/AutoString.h"
#include "platform/ErrorInfo.h"
#include "platform/SharedLibrary.h"
#include "SampleObject.h"

namespace nx::hosting {
namespace {

struct ISample;
// The slots are found by position, not by name, so their order must match the object's table
// exactly. IUnknown takes the first three and IDispatch the next four, which makes Join the
// eighth. The object is passed explicitly as the first argument of each function.
struct ISampleVtbl {
  HRESULT (*QueryInterface)(ISample*, REFIID, void**);
  ULONG (*AddRef)(ISample*);
  ULONG (*Release)(ISample*);
  HRESULT (*GetTypeInfoCount)(ISample*, UINT*);
  HRESULT (*GetTypeInfo)(ISample*, UINT, LCID, ITypeInfo**);
  HRESULT (*GetIDsOfNames)(ISample*, REFIID, OLECHAR**, UINT, LCID, DISPID*);
  HRESULT (*Invoke)(ISample*, DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*);
  HRESULT (*Join)(ISample*, BSTR, SHORT, LONG, BSTR*);
  HRESULT (*Negate)(ISample*, VARIANT_BOOL, VARIANT_BOOL*);
  HRESULT (*Fail)(ISample*, BSTR);
  HRESULT (*Rows)(ISample*, VARIANT*);
  HRESULT (*get_Name)(ISample*, BSTR*);
  HRESULT (*put_Name)(ISample*, BSTR);
};
// An interface pointer leads to a place whose first word is the address of the table. Nothing else
// of the object may be read through this type.
struct ISample {
  const ISampleVtbl* lpVtbl;
};

// A string argument the caller owns for the length of a call.
class TBstr {
 public:
  explicit TBstr(const std::u16string& text) : text_(AllocBstr(text)) {}
  ~TBstr() { SysFreeString(text_); }
  // A copy would free the same string a second time.
  TBstr(const TBstr&) = delete;
  TBstr& operator=(const TBstr&) = delete;
  // Allows a temporary TBstr to be written straight into a call: it lives until the end of the
  // full expression, and so until the call has returned.
  operator BSTR() const { return text_; }

 private:
  BSTR text_;
};

// Takes over a returned string.
std::u16string Taken(BSTR text) {
  // The characters are copied out before the string is freed; text must not be used afterwards.
  std::u16string result = BstrText(text);
  SysFreeString(text);
  return result;
}

// Asks the object for its own interface instead of IDispatch and views the pointer as the table
// declared above. A wrong slot order there would call the wrong function without any message from
// the compiler.
class DualInterfaceTest : public ::testing::Test {
 protected:
  DualInterfaceTest() {
    TDispatchObject* created = TAutoObject<TSample, SampleBindings, SampleMembers>::Create(SampleLibrary, counters_, nullptr);
    // EXPECT and not ASSERT, because ASSERT returns from the function on failure, which a
    // constructor does not allow.
    EXPECT_EQ(created->Inner()->QueryInterface(SampleLibrary.iface.iid, reinterpret_cast<void**>(&sample_)), S_OK);
  }
  ~DualInterfaceTest() override { sample_->lpVtbl->Release(sample_); }

  TServerCounters counters_;
  ISample* sample_ = nullptr;
};

TEST_F(DualInterfaceTest, MembersTakeNativeArgumentsAndGiveTheirResultLast) {
  BSTR joined = nullptr;
  // The arguments stand in reading order and already have their native types; the reversing and
  // converting that Invoke does plays no part here.
  ASSERT_EQ(sample_->lpVtbl->Join(sample_, TBstr(u"a\u20AC"), -7, 70000, &joined), S_OK);
  EXPECT_EQ(Taken(joined), u"a\u20AC|-7|70000");
  // A null string is the empty one.
  ASSERT_EQ(sample_->lpVtbl->Join(sample_, nullptr, 0, 0, &joined), S_OK);
  EXPECT_EQ(Taken(joined), u"|0|0");

  // 0 is VARIANT_FALSE, so the first result shows that the value was really written, and the
  // second that it is overwritten again.
  VARIANT_BOOL negated = 0;
  ASSERT_EQ(sample_->lpVtbl->Negate(sample_, VARIANT_FALSE, &negated), S_OK);
  EXPECT_EQ(negated, VARIANT_TRUE);
  ASSERT_EQ(sample_->lpVtbl->Negate(sample_, VARIANT_TRUE, &negated), S_OK);
  EXPECT_EQ(negated, VARIANT_FALSE);

  ASSERT_EQ(sample_->lpVtbl->put_Name(sample_, TBstr(u"Caf\u00E9")), S_OK);
  BSTR name = nullptr;
  ASSERT_EQ(sample_->lpVtbl->get_Name(sample_, &name), S_OK);
  EXPECT_EQ(Taken(name), u"Caf\u00E9");
}

TEST_F(DualInterfaceTest, AnArrayResultIsAVariantArrayFromZero) {
  VARIANT rows;
  rows.vt = VT_I4;  // an [out] parameter is overwritten, not cleared
  ASSERT_EQ(sample_->lpVtbl->Rows(sample_, &rows), S_OK);
  ASSERT_EQ(rows.vt, VT_ARRAY | VT_VARIANT);
  // Neither expected bound is -1, so a bound that was not written would show.
  LONG lower = -1, upper = -1;
  SafeArrayGetLBound(rows.parray, 1, &lower);
  SafeArrayGetUBound(rows.parray, 1, &upper);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 1);
  VariantClear(&rows);
}

TEST_F(DualInterfaceTest, AFailureReturnsUnexpectedWithTheErrorInformation) {
  // Early-bound, the member's own code comes back directly, where Invoke would return
  // DISP_E_EXCEPTION. Source and description are then fetched from the thread's error information,
  // and both strings belong to the caller.
  ASSERT_EQ(sample_->lpVtbl->Fail(sample_, TBstr(u"Disk full")), E_UNEXPECTED);
  IErrorInfo* info = nullptr;
  ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
  GUID guid{};
  BSTR source = nullptr, description = nullptr;
  info->GetGUID(&guid);
  info->GetSource(&source);
  info->GetDescription(&description);
  info->Release();
  EXPECT_EQ(guid, SampleLibrary.iface.iid);
  EXPECT_EQ(Taken(source), u"Sample.Thing");
  EXPECT_EQ(Taken(description), u"Disk full");
}

TEST_F(DualInterfaceTest, AMissingResultPlaceIsAPointerError) {
  // The results are a string and a variant, and for both a null place gives an error code instead
  // of a write through it.
  EXPECT_EQ(sample_->lpVtbl->Join(sample_, TBstr(u"a"), 1, 2, nullptr), E_POINTER);
  EXPECT_EQ(sample_->lpVtbl->Rows(sample_, nullptr), E_POINTER);
}

TEST_F(DualInterfaceTest, TheDispatchSlotsAreTheObjects) {
  IDispatch* dispatch = nullptr;
  ASSERT_EQ(sample_->lpVtbl->QueryInterface(sample_, IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
  IUnknown* viaDual = nullptr;
  IUnknown* viaDispatch = nullptr;
  sample_->lpVtbl->QueryInterface(sample_, IID_IUnknown, reinterpret_cast<void**>(&viaDual));
  dispatch->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&viaDispatch));
  EXPECT_EQ(viaDual, viaDispatch);
  viaDual->Release();
  viaDispatch->Release();

  // A property set early-bound reads back late-bound, through the dual's own Invoke slot.
  sample_->lpVtbl->put_Name(sample_, TBstr(u"both ways"));
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  VARIANT name;
  VariantInit(&name);
  // 5 is the number of the name property, the same one that late-bound callers use.
  ASSERT_EQ(sample_->lpVtbl->Invoke(sample_, 5, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &name, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(BstrText(name.bstrVal), u"both ways");
  VariantClear(&name);
  // Names are matched without regard to case: NEGATE finds Negate, whose number is 2. The array is
  // writable because the parameter is not const.
  OLECHAR negate[] = u"NEGATE";
  OLECHAR* names[] = {negate};
  DISPID dispid = 0;
  EXPECT_EQ(sample_->lpVtbl->GetIDsOfNames(sample_, GUID_NULL, names, 1, 0, &dispid), S_OK);
  EXPECT_EQ(dispid, 2);
  UINT count = 9;
  // A count of 1 means that the object offers type information.
  EXPECT_EQ(sample_->lpVtbl->GetTypeInfoCount(sample_, &count), S_OK);
  EXPECT_EQ(count, 1u);
  // The fixture and dispatch hold one reference each, so a third makes 3. Creating the object
  // therefore left no extra reference behind, and the fixture's release is the last one.
  EXPECT_EQ(sample_->lpVtbl->AddRef(sample_), 3u);
  EXPECT_EQ(sample_->lpVtbl->Release(sample_), 2u);
  dispatch->Release();
}

// IExpert of the Transmuta library, as its type library lays it out.
struct IExpert;
using TGetText = HRESULT (*)(IExpert*, BSTR*);
using TPutText = HRESULT (*)(IExpert*, BSTR);
using TConvert = HRESULT (*)(IExpert*, BSTR, BSTR*);
using TConvertFile = HRESULT (*)(IExpert*, VARIANT_BOOL*);
// Slots this test does not call are kept as void* to hold their places: 2 + 1 + 4 = 7 slots come
// before get_InputFileName. YEncodeFile and YDecodeFile stand at the very end, after get_Version,
// and not beside the other file conversions.
struct IExpertVtbl {
  void* queryInterfaceAndAddRef[2];
  ULONG (*Release)(IExpert*);
  void* dispatch[4];
  TGetText get_InputFileName;
  TPutText put_InputFileName;
  TGetText get_OutputFileName;
  TPutText put_OutputFileName;
  TGetText get_OutputPath;
  TPutText put_OutputPath;
  TConvert HTMLEncode, HTMLDecode, URLEncode, URLDecode, Base64EncodeStr, Base64DecodeStr;
  TConvertFile Base64EncodeFile, Base64DecodeFile;
  TConvert UUEncodeStr, UUDecodeStr;
  TConvertFile UUEncodeFile, UUDecodeFile;
  TConvert GetMIMEType, GetMIMEExt, GetMIMEDesc;
  TGetText get_Error;
  TGetText get_Version;
  TConvertFile YEncodeFile, YDecodeFile;
};
struct IExpert {
  const IExpertVtbl* lpVtbl;
};

TEST(DualExpertTest, TheServerLibraryAnswersForIExpert) {
  // Declared first and so destroyed last: the code of factory and expert lies in this library, and
  // both must be released while it is still loaded.
  TSharedLibrary library(TRANSMUTA_LIBRARY);
  IClassFactory* factory = nullptr;
  ASSERT_EQ(library.Export<DllGetClassObjectProc>("DllGetClassObject")(Transmuta_TLB::Library.clsid,
                                                                      IID_IClassFactory,
                                                                      reinterpret_cast<void**>(&factory)),
            S_OK);
  IExpert* expert = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, Transmuta_TLB::Library.iface.iid, reinterpret_cast<void**>(&expert)),
            S_OK);
  // The factory is no longer needed once the object exists, because the object holds its own
  // reference.
  factory->Release();

  BSTR text = nullptr;
  ASSERT_EQ(expert->lpVtbl->HTMLEncode(expert, TBstr(u"Caf\u00E9 <b>"), &text), S_OK);
  EXPECT_EQ(Taken(text), u"Caf&eacute; &lt;b&gt;");
  // A failed conversion is not a failed call: the result is S_OK with an empty text, and the
  // reason has to be read from Error.
  ASSERT_EQ(expert->lpVtbl->URLDecode(expert, TBstr(u"%zz"), &text), S_OK);
  EXPECT_EQ(Taken(text), u"");
  ASSERT_EQ(expert->lpVtbl->get_Error(expert, &text), S_OK);
  EXPECT_EQ(Taken(text), u"'$zz' is not a valid integer value");
  ASSERT_EQ(expert->lpVtbl->put_OutputFileName(expert, TBstr(u"out.txt")), S_OK);
  ASSERT_EQ(expert->lpVtbl->get_OutputFileName(expert, &text), S_OK);
  EXPECT_EQ(Taken(text), u"out.txt");
  ASSERT_EQ(expert->lpVtbl->GetMIMEExt(expert, TBstr(u"image/gif"), &text), S_OK);
  EXPECT_EQ(Taken(text), u"gif");
  ASSERT_EQ(expert->lpVtbl->get_Version(expert, &text), S_OK);
  EXPECT_EQ(Taken(text), u"1.5");
  // No input file named: the conversion fails and says so in Error.
  VARIANT_BOOL done = VARIANT_TRUE;
  // done starts as true, so the false below must have been written by the call. YDecodeFile is the
  // last slot, which makes this a check of the table's full length as well.
  ASSERT_EQ(expert->lpVtbl->YDecodeFile(expert, &done), S_OK);
  EXPECT_EQ(done, VARIANT_FALSE);
  expert->lpVtbl->Release(expert);
}

}  // namespace
}  // namespace nx::hosting
