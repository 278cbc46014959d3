#pragma once

#include <concepts>

#include "hosting/DispatchObject.h"
#include "hosting/DualVtable.h"
#include "hosting/MemberBinding.h"

namespace nx::hosting {

// The automation object that holds one T and reaches its members through
// Bindings, which follow the member table Members (the type library's)
// entry for entry; its dual face's vtable is made from Members.
// A T with `bool UnicodeText() const` switches its strings to UTF-8 at the
// interface (UTF-16 <-> UTF-8 instead of the ANSI code page) while that
// answers true; any other T keeps the ANSI code page.
template <class T, const auto& Bindings, const auto& Members>
class TAutoObject final : public TDispatchObject {
  static_assert(Matches(Members, Bindings), "bindings differ from the member table");

 public:
  TAutoObject(const TTypeLibDesc& library, TServerCounters& counters, IUnknown* outer)
      : TDispatchObject(library, DualVtable<Members>.slots.data(), counters, outer) {}

  // The factory's way of making one.
  static TDispatchObject* Create(const TTypeLibDesc& library, TServerCounters& counters, IUnknown* outer) {
    return new TAutoObject(library, counters, outer);
  }

 protected:
  TVariant CallMember(std::size_t index, const std::vector<TVariant>& args) override {
    return Bindings[index].call(object_, args);
  }
  TTextForm StringForm() const override {
    if constexpr (requires(const T& object) { { object.UnicodeText() } -> std::same_as<bool>; })
      return object_.UnicodeText() ? TTextForm::Utf8 : TTextForm::AnsiCodePage;
    else
      return TTextForm::AnsiCodePage;
  }

 private:
  T object_;
};

}  // namespace nx::hosting
