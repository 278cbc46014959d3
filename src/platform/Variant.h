#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace nx::platform {

// A script-visible value: empty, boolean, 16- or 32-bit signed integer, 8-bit
// string, a one-dimensional array of values whose lower bound is 0, or a date
// (an automation date: days since 1899-12-30 00:00, the time as a fraction). It has
// exactly the kinds the automation layer hands to scripts, so a host can map
// it one to one onto its own variant type.
class TVariant {
 public:
  enum class Kind { Empty, Boolean, Int16, Int32, String, Array, Date };
  using Array = std::vector<TVariant>;
  struct TDate {
    double days;
    friend bool operator==(const TDate&, const TDate&) = default;
  };

  TVariant() = default;
  explicit TVariant(bool value) : value_(value) {}
  explicit TVariant(std::int16_t value) : value_(value) {}
  explicit TVariant(std::int32_t value) : value_(value) {}
  explicit TVariant(std::string value) : value_(std::move(value)) {}
  explicit TVariant(Array value) : value_(std::move(value)) {}
  explicit TVariant(TDate value) : value_(value) {}

  Kind GetKind() const { return static_cast<Kind>(value_.index()); }
  bool IsEmpty() const { return GetKind() == Kind::Empty; }

  // Each accessor throws std::bad_variant_access on a value of another kind.
  bool AsBoolean() const { return std::get<bool>(value_); }
  std::int16_t AsInt16() const { return std::get<std::int16_t>(value_); }
  std::int32_t AsInt32() const { return std::get<std::int32_t>(value_); }
  const std::string& AsString() const { return std::get<std::string>(value_); }
  const Array& AsArray() const { return std::get<Array>(value_); }
  Array& AsArray() { return std::get<Array>(value_); }
  double AsDate() const { return std::get<TDate>(value_).days; }

  // Upper bound of an array value (its size less one, -1 for no elements).
  std::int32_t UpperBound() const { return static_cast<std::int32_t>(AsArray().size()) - 1; }

  friend bool operator==(const TVariant&, const TVariant&) = default;

 private:
  std::variant<std::monostate, bool, std::int16_t, std::int32_t, std::string, Array, TDate> value_;
};

}  // namespace nx::platform
