#pragma once

#include "hosting/DispatchObject.h"
#include "hosting/MemberBinding.h"

namespace nx::hosting {

// The automation object that holds one T and reaches its members through
// Bindings, which follow the type library's member table entry for entry.
template <class T, const auto& Bindings>
class TAutoObject final : public TDispatchObject {
 public:
  TAutoObject(const TTypeLibDesc& library, TServerCounters& counters, IUnknown* outer)
      : TDispatchObject(library, counters, outer) {}

  // The factory's way of making one.
  static TDispatchObject* Create(const TTypeLibDesc& library, TServerCounters& counters, IUnknown* outer) {
    return new TAutoObject(library, counters, outer);
  }

 protected:
  TVariant CallMember(std::size_t index, const std::vector<TVariant>& args) override {
    return Bindings[index].call(object_, args);
  }

 private:
  T object_;
};

}  // namespace nx::hosting
