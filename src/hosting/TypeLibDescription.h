#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "platform/AutoInterfaces.h"

namespace nx::hosting {

using platform::DISPID;
using platform::GUID;
using platform::INVOKEKIND;
using platform::VARTYPE;

// A type library compiled into the server: one dual interface, one class.
// It is the single source of the member table: the dispatch binding checks
// itself against it at compile time and the registration reads it.

constexpr std::size_t MaxParams = 3;

struct TParamDesc {
  std::string_view name;
  VARTYPE type = platform::VT_EMPTY;
};

// One member as it appears in the interface; a read/write property is two
// entries with one dispatch identifier, its reader and its writer.
struct TMemberDesc {
  std::string_view name;
  DISPID dispid = 0;
  INVOKEKIND kind = platform::INVOKE_FUNC;
  VARTYPE result = platform::VT_VOID;  // VT_VOID: no result
  std::size_t paramCount = 0;
  std::array<TParamDesc, MaxParams> params{};
};

struct TInterfaceDesc {
  std::string_view name;
  GUID iid;
  std::span<const TMemberDesc> members;
};

struct TTypeLibDesc {
  std::string_view name;  // also the first part of the ProgID
  std::string_view helpString;
  GUID libid;
  unsigned short majorVersion;
  unsigned short minorVersion;
  platform::LCID lcid;
  TInterfaceDesc iface;
  std::string_view className;
  std::string_view classHelpString;  // the class description
  GUID clsid;

  std::string ProgID() const { return std::string(name) + "." + std::string(className); }
};

constexpr TMemberDesc Method(std::string_view name, DISPID dispid, VARTYPE result) {
  return {name, dispid, platform::INVOKE_FUNC, result, 0, {}};
}
constexpr TMemberDesc Method(std::string_view name, DISPID dispid, VARTYPE result, TParamDesc param) {
  return {name, dispid, platform::INVOKE_FUNC, result, 1, {param}};
}
constexpr TMemberDesc Method(std::string_view name, DISPID dispid, VARTYPE result, TParamDesc first,
                             TParamDesc second, TParamDesc third) {
  return {name, dispid, platform::INVOKE_FUNC, result, 3, {first, second, third}};
}
constexpr TMemberDesc PropertyGet(std::string_view name, DISPID dispid, VARTYPE type) {
  return {name, dispid, platform::INVOKE_PROPERTYGET, type, 0, {}};
}
constexpr TMemberDesc PropertyPut(std::string_view name, DISPID dispid, VARTYPE type) {
  return {name, dispid, platform::INVOKE_PROPERTYPUT, platform::VT_VOID, 1, {TParamDesc{"Value", type}}};
}

}  // namespace nx::hosting
