/*
 * Makes a new automation object through create_ for each accepted request and hands out the
 * interface asked for, while server locks go to the shared counters.
 */
#include "hosting/ClassFactory.h"

namespace nx::hosting {

HRESULT TClassFactory::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid != IID_IUnknown && iid != IID_IClassFactory) return *object = nullptr, E_NOINTERFACE;
  *object = static_cast<IClassFactory*>(this);
  AddRef();
  return S_OK;
}

HRESULT TClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  // An aggregating outer object needs the new object's own unknown, since the other interfaces
  // send their reference counts back to outer.
  if (outer != nullptr && iid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
  TDispatchObject* created = nullptr;
  try {
    created = create_(library_, counters_, outer);
  } catch (...) {
    return E_UNEXPECTED;
  }
  // Held for the request, so that an object no interface holds is freed here.
  IUnknown* inner = created->Inner();
  inner->AddRef();
  const HRESULT hr = inner->QueryInterface(iid, object);
  inner->Release();
  return hr;
}

HRESULT TClassFactory::LockServer(int lock) {
  counters_.Lock(lock != 0);
  return S_OK;
}

}  // namespace nx::hosting
