#pragma once

#include <atomic>
#include <vector>

#include "hosting/DualInterface.h"
#include "hosting/ServerCounters.h"
#include "hosting/StringForm.h"
#include "hosting/TypeLibDescription.h"
#include "platform/Variant.h"

namespace nx::hosting {

using namespace platform;

// An automation object served through IDispatch from its type library's
// description: name lookup, argument checks and conversion, the failure
// guard, counted for the server. Its interface's IID gets the dual face,
// whose vtable (DualVtable.h) reaches the same members early-bound; failures
// set error information, as ISupportErrorInfo tells. It may be aggregated:
// its IUnknown methods then go to the outer object, and Inner() is the
// object's own unknown.
class TDispatchObject : public IDispatch, public ISupportErrorInfo {
 public:
  TDispatchObject(const TTypeLibDesc& library, const TSlot* dualVtable, TServerCounters& counters, IUnknown* outer);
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

  HRESULT InterfaceSupportsErrorInfo(REFIID iid) override;

  // A call through the dual face's slot of member index, with the arguments
  // as variants (last first); result (null for a member without one) gets
  // the member's result. A failure escaping the member gives E_UNEXPECTED
  // and the thread's error information.
  HRESULT CallFromVtable(std::size_t index, const VARIANT* args, VARIANT* result);

 protected:
  // Runs the member at index of the description with arguments already
  // converted to its parameter types; its result is of the member's type.
  virtual TVariant CallMember(std::size_t index, const std::vector<TVariant>& args) = 0;
  // How the object's strings cross the interface now; asked at every call.
  virtual TTextForm StringForm() const { return TTextForm::AnsiCodePage; }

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
  // The member's arguments (last first) converted to its parameter types;
  // on failure argErr (when given) is the position of the one that failed.
  HRESULT ConvertArguments(const TMemberDesc& member, const VARIANT* args, std::vector<TVariant>& values,
                           UINT* argErr) const;
  // Runs the member under the failure guard: S_OK with its result in value,
  // or the guard's failure.
  HRESULT Run(const TMemberDesc& member, const std::vector<TVariant>& args, TVariant& value);

  const TTypeLibDesc& library_;
  TCountedObject counted_;
  TInner inner_;
  IUnknown* controlling_;
  TDualFace dual_;
};

}  // namespace nx::hosting
