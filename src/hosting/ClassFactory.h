#pragma once

#include <atomic>

#include "hosting/DispatchObject.h"

namespace nx::hosting {

// The server's one multi-instance factory: a new object for every request.
// It lives as long as the library; references and locks do not free it.
class TClassFactory final : public IClassFactory {
 public:
  using Creator = TDispatchObject* (*)(const TTypeLibDesc&, TServerCounters&, IUnknown* outer);

  TClassFactory(const TTypeLibDesc& library, TServerCounters& counters, Creator create)
      : library_(library), counters_(counters), create_(create) {}

  HRESULT NX_STDCALL QueryInterface(REFIID iid, void** object) override;
  ULONG NX_STDCALL AddRef() override { return ++refs_; }
  ULONG NX_STDCALL Release() override { return --refs_; }

  // E_POINTER without a place for the result, which is cleared first;
  // CLASS_E_NOAGGREGATION when an outer object asks for more than IUnknown;
  // E_UNEXPECTED when making the object fails; otherwise the object's answer
  // for iid, the object being freed at once when it has none.
  HRESULT NX_STDCALL CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
  HRESULT NX_STDCALL LockServer(int lock) override;

 private:
  const TTypeLibDesc& library_;
  TServerCounters& counters_;
  Creator create_;
  std::atomic<ULONG> refs_{1};
};

}  // namespace nx::hosting
