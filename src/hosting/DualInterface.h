#pragma once

#include "platform/AutoInterfaces.h"

namespace nx::hosting {

using namespace platform;

class TDispatchObject;

// One slot of a vtable built by hand; each is cast back to its real type by
// the caller, as a compiled interface does.
using TSlot = void (*)();

// The dual interface as an early-bound caller holds it: a pointer to a vtable
// whose first seven slots are those of IUnknown and IDispatch, followed by one
// slot per member of the description (see DualVtable.h). Every slot takes the
// face as its first argument, as a virtual function takes its object.
struct TDualFace {
  const TSlot* vtable;
  TDispatchObject* owner;
};

// The IUnknown and IDispatch slots: each forwards to the owner, in the
// platform's calling convention of interface methods.
HRESULT NX_STDCALL DualQueryInterface(TDualFace* self, REFIID iid, void** object);
ULONG NX_STDCALL DualAddRef(TDualFace* self);
ULONG NX_STDCALL DualRelease(TDualFace* self);
HRESULT NX_STDCALL DualGetTypeInfoCount(TDualFace* self, UINT* count);
HRESULT NX_STDCALL DualGetTypeInfo(TDualFace* self, UINT index, LCID lcid, ITypeInfo** info);
HRESULT NX_STDCALL DualGetIDsOfNames(TDualFace* self, REFIID iid, OLECHAR** names, UINT count, LCID lcid, DISPID* dispids);
HRESULT NX_STDCALL DualInvoke(TDualFace* self, DISPID dispid, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr);

}  // namespace nx::hosting
