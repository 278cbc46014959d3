#pragma once

#include <atomic>
#include <vector>

#include "hosting/ServerCounters.h"
#include "hosting/TypeLibDescription.h"
#include "platform/Variant.h"

namespace nx::hosting {

using namespace platform;

// An automation object served through IDispatch from its type library's
// description: name lookup, argument checks and conversion, the failure
// guard, counted for the server. It may be aggregated: its IUnknown methods
// then go to the outer object, and Inner() is the object's own unknown.
class TDispatchObject : public IDispatch {
 public:
  TDispatchObject(const TTypeLibDesc& library, TServerCounters& counters, IUnknown* outer);
  virtual ~TDispatchObject() = default;
  TDispatchObject(const TDispatchObject&) = delete;
  TDispatchObject& operator=(const TDispatchObject&) = delete;

  // The object's own (non-delegating) unknown, holding its reference count.
  IUnknown* Inner() { return &inner_; }

  HRESULT QueryInterface(REFIID iid, void** object) override { return controlling_->QueryInterface(iid, object); }
  ULONG AddRef() override { return controlling_->AddRef(); }
  ULONG Release() override { return controlling_->Release(); }

  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT GetIDsOfNames(REFIID iid, OLECHAR** names, UINT count, LCID lcid, DISPID* dispids) override;
  HRESULT Invoke(DISPID dispid, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                 VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) override;

 protected:
  // Runs the member at index of the description with arguments already
  // converted to its parameter types; its result is of the member's type.
  virtual TVariant CallMember(std::size_t index, const std::vector<TVariant>& args) = 0;

 private:
  class TInner final : public IUnknown {
   public:
    explicit TInner(TDispatchObject& owner) : owner_(owner) {}
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;

   private:
    TDispatchObject& owner_;
    std::atomic<ULONG> refs_{0};
  };

  // The description entry that dispid and the invoke flags select.
  const TMemberDesc* Select(DISPID dispid, WORD flags) const;

  const TTypeLibDesc& library_;
  TCountedObject counted_;
  TInner inner_;
  IUnknown* controlling_;
};

}  // namespace nx::hosting
