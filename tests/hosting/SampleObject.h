/*
 * Gives the hosting tests a plain C++ object and the constant tables that expose it to automation.
 * SampleMembers describes the names, ids and types a caller sees, SampleLibrary wraps that table
 * with the library, interface and class data, and SampleBindings ties the same ids to the member
 * functions. A new member therefore needs an entry in both tables under one id.
 */
#pragma once

// A small automation object for the hosting tests: a method with three
// arguments of different types, a boolean one, one that fails, an array
// result and a read/write property.
#include <array>
#include <string>

#include "core/Exception.h"
#include "hosting/AutoObject.h"

namespace nx::hosting {

class TSample {
 public:
  std::string Join(const std::string& text, std::int16_t small, std::int32_t big) {
    return text + "|" + std::to_string(small) + "|" + std::to_string(big);
  }
  bool Negate(bool value) { return !value; }
  void Fail(const std::string& message) { throw EInOutError(message); }
  // Mixes a string with a nested empty array, so converting the result has to handle both.
  TVariant Rows() { return TVariant(TVariant::Array{TVariant(std::string("a")), TVariant(TVariant::Array{})}); }
  const std::string& Name() const { return name_; }
  void SetName(const std::string& value) { name_ = value; }

 private:
  std::string name_;
};

// The declared types follow the C++ signatures, as VT_I2 for int16_t. Reading and writing Name
// share id 5, because they are one property.
inline constexpr TMemberDesc SampleMembers[] = {
    Method("Join", 1, VT_BSTR, {"strText", VT_BSTR}, {"intSmall", VT_I2}, {"intBig", VT_I4}),
    Method("Negate", 2, VT_BOOL, {"bolValue", VT_BOOL}),
    Method("Fail", 3, VT_VOID, {"strMessage", VT_BSTR}),
    Method("Rows", 4, VT_VARIANT),
    PropertyGet("Name", 5, VT_BSTR),
    PropertyPut("Name", 5, VT_BSTR),
};
inline constexpr TTypeLibDesc SampleLibrary{"Sample", "Sample Library", ParseGuid("11111111-2222-3333-4444-555555555555"),
                                            1, 0, 0x0409,
                                            {"ISample", ParseGuid("66666666-2222-3333-4444-555555555555"), SampleMembers},
                                            "Thing", "Sample Thing Object", ParseGuid("77777777-2222-3333-4444-555555555555")};
// The array's type is deduced from its elements, so every Bind helper has to return the same type.
inline constexpr std::array SampleBindings{
    BindMethod<&TSample::Join>(1), BindMethod<&TSample::Negate>(2), BindMethod<&TSample::Fail>(3),
    BindMethod<&TSample::Rows>(4), BindGet<&TSample::Name>(5),     BindPut<&TSample::SetName>(5),
};

}  // namespace nx::hosting
