#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "hosting/TypeLibDescription.h"
#include "platform/Variant.h"

namespace nx::hosting {

using platform::TVariant;

// How the dispatch reaches one member of the C++ class T: the member's
// description as its C++ signature gives it, and the call.
template <class T>
struct TBinding {
  DISPID dispid;
  INVOKEKIND kind;
  VARTYPE result;
  std::size_t paramCount;
  std::array<VARTYPE, MaxParams> params;
  TVariant (*call)(T& object, const std::vector<TVariant>& args);
};

namespace binding_detail {

template <class>
struct TMemberTraits;
template <class C, class R, class... A>
struct TMemberTraits<R (C::*)(A...)> {
  using Class = C;
  using Result = R;
  using Args = std::tuple<std::decay_t<A>...>;
};
template <class C, class R, class... A>
struct TMemberTraits<R (C::*)(A...) const> : TMemberTraits<R (C::*)(A...)> {};

template <class V>
constexpr VARTYPE VarTypeOf() {
  using D = std::decay_t<V>;
  if constexpr (std::is_void_v<D>) return platform::VT_VOID;
  else if constexpr (std::is_same_v<D, bool>) return platform::VT_BOOL;
  else if constexpr (std::is_same_v<D, std::int16_t>) return platform::VT_I2;
  else if constexpr (std::is_same_v<D, std::int32_t>) return platform::VT_I4;
  else if constexpr (std::is_same_v<D, std::string>) return platform::VT_BSTR;
  else if constexpr (std::is_same_v<D, TVariant>) return platform::VT_VARIANT;
  else static_assert(sizeof(D) == 0, "type has no automation form");
}

template <class V>
V FromValue(const TVariant& value) {
  if constexpr (std::is_same_v<V, bool>) return value.AsBoolean();
  else if constexpr (std::is_same_v<V, std::int16_t>) return value.AsInt16();
  else if constexpr (std::is_same_v<V, std::int32_t>) return value.AsInt32();
  else if constexpr (std::is_same_v<V, std::string>) return value.AsString();
  else return value;
}

template <class R>
TVariant ToValue(R&& value) {
  using D = std::decay_t<R>;
  if constexpr (std::is_same_v<D, TVariant>) return std::forward<R>(value);
  else return TVariant(D(std::forward<R>(value)));
}

template <auto Member>
TVariant Call(typename TMemberTraits<decltype(Member)>::Class& object, const std::vector<TVariant>& args) {
  using Traits = TMemberTraits<decltype(Member)>;
  using Args = typename Traits::Args;
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    if constexpr (std::is_void_v<typename Traits::Result>) {
      (object.*Member)(FromValue<std::tuple_element_t<I, Args>>(args[I])...);
      return TVariant();
    } else {
      return ToValue((object.*Member)(FromValue<std::tuple_element_t<I, Args>>(args[I])...));
    }
  }(std::make_index_sequence<std::tuple_size_v<Args>>{});
}

template <auto Member>
constexpr auto Bind(DISPID dispid, INVOKEKIND kind) {
  using Traits = TMemberTraits<decltype(Member)>;
  using Args = typename Traits::Args;
  TBinding<typename Traits::Class> binding{dispid, kind, VarTypeOf<typename Traits::Result>(),
                                           std::tuple_size_v<Args>, {}, &Call<Member>};
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((binding.params[I] = VarTypeOf<std::tuple_element_t<I, Args>>()), ...);
  }(std::make_index_sequence<std::tuple_size_v<Args>>{});
  return binding;
}

}  // namespace binding_detail

template <auto Member>
constexpr auto BindMethod(DISPID dispid) {
  return binding_detail::Bind<Member>(dispid, platform::INVOKE_FUNC);
}
template <auto Member>
constexpr auto BindGet(DISPID dispid) {
  return binding_detail::Bind<Member>(dispid, platform::INVOKE_PROPERTYGET);
}
template <auto Member>
constexpr auto BindPut(DISPID dispid) {
  return binding_detail::Bind<Member>(dispid, platform::INVOKE_PROPERTYPUT);
}

// True when the bindings describe the members of the table one for one, in
// its order, with the same identifiers, kinds and types.
template <class T, std::size_t N>
constexpr bool Matches(std::span<const TMemberDesc> members, const std::array<TBinding<T>, N>& bindings) {
  if (members.size() != N) return false;
  for (std::size_t i = 0; i < N; ++i) {
    const TMemberDesc& member = members[i];
    const TBinding<T>& binding = bindings[i];
    if (member.dispid != binding.dispid || member.kind != binding.kind || member.result != binding.result ||
        member.paramCount != binding.paramCount)
      return false;
    for (std::size_t p = 0; p < member.paramCount; ++p)
      if (member.params[p].type != binding.params[p]) return false;
  }
  return true;
}

}  // namespace nx::hosting
