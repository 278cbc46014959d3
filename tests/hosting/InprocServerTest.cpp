// The server library's exports and factory, loaded as a script host loads them.
#include <gtest/gtest.h>

#include "hosting/transmuta/Transmuta_TLB.h"
#include "platform/AutoInterfaces.h"
#include "platform/AutoString.h"
#include "platform/SharedLibrary.h"

namespace nx::platform {
namespace {

namespace TLB = hosting::Transmuta_TLB;

// An outer object for aggregation: counts the references passed to it.
class TOuter final : public IUnknown {
 public:
  // The comma expression clears the out pointer first and then yields E_NOINTERFACE, since COM
  // wants a null pointer from a failed query.
  HRESULT QueryInterface(REFIID, void** object) override { return *object = nullptr, E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs; }
  // Only counts and never deletes: the tests keep the outer on the stack.
  ULONG Release() override { return --refs; }
  // Starts at 1 for the test's own reference, so any count above 1 was added through the object
  // under test.
  ULONG refs = 1;
};

class InprocServerTest : public ::testing::Test {
 protected:
  // Members are initialised in the order of their declaration, so library_ has to stay first: both
  // exports are looked up in it, and it is destroyed last.
  InprocServerTest()
      : library_(TRANSMUTA_LIBRARY),
        getClassObject_(library_.Export<DllGetClassObjectProc>("DllGetClassObject")),
        canUnloadNow_(library_.Export<DllCanUnloadNowProc>("DllCanUnloadNow")) {}

  // Hands the caller one reference, which each test gives back with Release at its end.
  IClassFactory* Factory() {
    IClassFactory* factory = nullptr;
    EXPECT_EQ(getClassObject_(TLB::Library.clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    return factory;
  }

  TSharedLibrary library_;
  DllGetClassObjectProc getClassObject_;
  DllCanUnloadNowProc canUnloadNow_;
};

TEST_F(InprocServerTest, OnlyItsOwnClassHasAFactory) {
  // A non-null start value, so that the null found later proves the server wrote the pointer.
  void* object = reinterpret_cast<void*>(1);
  // The type library's id comes from the same description but names no class, so the class check
  // has to fail before the interface is considered.
  EXPECT_EQ(getClassObject_(TLB::Library.libid, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
  object = reinterpret_cast<void*>(1);
  // Here the class is right and the interface wrong, which gives the other error code.
  EXPECT_EQ(getClassObject_(TLB::Library.clsid, IID_IDispatch, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  IUnknown* unknown = nullptr;
  EXPECT_EQ(getClassObject_(TLB::Library.clsid, IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  unknown->Release();
}

TEST_F(InprocServerTest, CreateInstanceRules) {
  IClassFactory* factory = Factory();
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, nullptr), E_POINTER);

  TOuter outer;
  void* object = reinterpret_cast<void*>(1);
  // COM lets an aggregating caller ask only for IUnknown, because the outer needs the inner
  // object's own reference count; IDispatch with an outer is refused.
  EXPECT_EQ(factory->CreateInstance(&outer, IID_IDispatch, &object), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);

  object = reinterpret_cast<void*>(1);
  // The class is creatable but has no such interface, so the object made for the query must not
  // outlive the call.
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(canUnloadNow_(), S_OK);  // the unwanted object was freed at once

  for (const IID& iid : {IID_IDispatch, TLB::Library.iface.iid, IID_IUnknown}) {
    IUnknown* unknown = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, iid, reinterpret_cast<void**>(&unknown)), S_OK);
    // The factory is held all the while, yet the answer changes with the object alone: S_FALSE
    // while it lives, S_OK once it is gone.
    EXPECT_EQ(canUnloadNow_(), S_FALSE);
    EXPECT_EQ(unknown->Release(), 0u);
    EXPECT_EQ(canUnloadNow_(), S_OK);
  }
  factory->Release();
}

TEST_F(InprocServerTest, AnAggregatedObjectHandsItsReferencesToTheOuter) {
  IClassFactory* factory = Factory();
  TOuter outer;
  IUnknown* inner = nullptr;
  ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&inner)), S_OK);
  IDispatch* dispatch = nullptr;
  // The IUnknown from creation keeps its own count, while interfaces queried from it count on the
  // outer: refs goes from 1 to 2 here and back to 1 at dispatch->Release().
  ASSERT_EQ(inner->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
  EXPECT_EQ(outer.refs, 2u);
  dispatch->Release();
  EXPECT_EQ(outer.refs, 1u);
  EXPECT_EQ(canUnloadNow_(), S_FALSE);
  // Only this pointer holds the inner object, so its release ends the object and the server may
  // unload.
  EXPECT_EQ(inner->Release(), 0u);
  EXPECT_EQ(canUnloadNow_(), S_OK);
  factory->Release();
}

TEST_F(InprocServerTest, LocksAndObjectsKeepTheServerLoaded) {
  IClassFactory* factory = Factory();
  EXPECT_EQ(factory->LockServer(1), S_OK);
  EXPECT_EQ(canUnloadNow_(), S_FALSE);
  IDispatch* first = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&first)), S_OK);
  // The lock is dropped while the object lives, so the next S_FALSE can come from the object only.
  EXPECT_EQ(factory->LockServer(0), S_OK);
  EXPECT_EQ(canUnloadNow_(), S_FALSE);
  // A second reference, 1 to 2 and back to 1, must leave the server loaded; only the last Release
  // frees it.
  first->AddRef();
  EXPECT_EQ(first->Release(), 1u);
  EXPECT_EQ(canUnloadNow_(), S_FALSE);
  first->Release();
  EXPECT_EQ(canUnloadNow_(), S_OK);
  factory->Release();
}

TEST_F(InprocServerTest, TypeInfoDescribesTheInterface) {
  IClassFactory* factory = Factory();
  IDispatch* object = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object)), S_OK);
  UINT count = 0;
  EXPECT_EQ(object->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  ITypeInfo* info = nullptr;
  // With a count of 1 the only valid index is 0.
  EXPECT_EQ(object->GetTypeInfo(1, 0, &info), DISP_E_BADINDEX);
  ASSERT_EQ(object->GetTypeInfo(0, 0, &info), S_OK);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->guid, TLB::Library.iface.iid);
  EXPECT_EQ(attr->lcid, 0x0409u);
  EXPECT_EQ(attr->cFuncs, std::size(TLB::IExpertMembers));
  EXPECT_EQ(attr->wMajorVerNum, 1);
  EXPECT_EQ(attr->wMinorVerNum, 0);
  // The attributes belong to the type info and go back through it, before info itself is released.
  info->ReleaseTypeAttr(attr);
  BSTR name = nullptr;
  ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(BstrText(name), u"IExpert");
  SysFreeString(name);
  BSTR names[2] = {};
  // The first name is the member's own and the rest are its parameters; count now receives how
  // many were filled in.
  ASSERT_EQ(info->GetNames(3, names, 2, &count), S_OK);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(BstrText(names[0]), u"HTMLEncode");
  EXPECT_EQ(BstrText(names[1]), u"strIn");
  // The caller owns the returned strings.
  for (BSTR n : names) SysFreeString(n);
  info->Release();
  object->Release();
  factory->Release();
}

TEST_F(InprocServerTest, NamesResolveWithoutRegardToCase) {
  IClassFactory* factory = Factory();
  IDispatch* object = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object)), S_OK);
  struct TCase {
    std::u16string names[2];
    UINT count;
    HRESULT hr;
    DISPID ids[2];
  };
  // In rows with one name the second id stays at the 0 it started with; in the STRIN row 0 is the
  // id of the first parameter. A known member keeps its id even when its parameter name is
  // unknown.
  const TCase cases[] = {
      {{u"outputpath"}, 1, S_OK, {15, 0}},
      {{u"VERSION"}, 1, S_OK, {22, 0}},
      {{u"urlDecode", u"STRIN"}, 2, S_OK, {6, 0}},
      {{u"urlDecode", u"strOut"}, 2, DISP_E_UNKNOWNNAME, {6, DISPID_UNKNOWN}},
      {{u"Versio"}, 1, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN, 0}},
      {{u"Vérsion"}, 1, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN, 0}},
  };
  // Copied by value, because the name array needs pointers to writable characters.
  for (auto c : cases) {
    OLECHAR* names[2] = {c.names[0].data(), c.names[1].data()};
    DISPID ids[2] = {0, 0};
    EXPECT_EQ(object->GetIDsOfNames(GUID_NULL, names, c.count, 0, ids), c.hr);
    EXPECT_EQ(ids[0], c.ids[0]);
    EXPECT_EQ(ids[1], c.ids[1]);
  }
  object->Release();
  factory->Release();
}

// IProvideClassInfo, on the object and on its dual face: the class's
// identifier and name, which hosts follow to the default interface.
TEST_F(InprocServerTest, ClassInfoDescribesTheClass) {
  IClassFactory* factory = Factory();
  IUnknown* dual = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, TLB::Library.iface.iid, reinterpret_cast<void**>(&dual)), S_OK);
  IProvideClassInfo* provider = nullptr;
  ASSERT_EQ(dual->QueryInterface(IID_IProvideClassInfo, reinterpret_cast<void**>(&provider)), S_OK);
  EXPECT_EQ(provider->GetClassInfo(nullptr), E_POINTER);
  ITypeInfo* info = nullptr;
  ASSERT_EQ(provider->GetClassInfo(&info), S_OK);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->guid, TLB::Library.clsid);
  EXPECT_EQ(attr->cFuncs, 0);
  info->ReleaseTypeAttr(attr);
  BSTR name = nullptr;
  ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(BstrText(name), u"Expert");
  SysFreeString(name);
  FUNCDESC* desc = nullptr;
  EXPECT_EQ(info->GetFuncDesc(0, &desc), TYPE_E_ELEMENTNOTFOUND);
  info->Release();
  provider->Release();
  dual->Release();
  EXPECT_EQ(canUnloadNow_(), S_OK);
  factory->Release();
}

}  // namespace
}  // namespace nx::platform
