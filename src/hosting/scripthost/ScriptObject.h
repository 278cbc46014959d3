#pragma once

#include <pybind11/pybind11.h>

#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/AutoInterfaces.h"

namespace nx::scripthost {

namespace py = pybind11;
using namespace nx::platform;

// A call on an object from a thread other than the one that created it.
inline constexpr HRESULT RPC_E_WRONG_THREAD = MakeHResult(0x8001010E);

// An argument passed by reference, as script engines pass variables: the
// call gets a VT_BYREF|VT_VARIANT pointing at a variant holding value.
struct TByReference {
  py::object value;
};

// An argument left out, as script engines pass one (f(a, , c)): the call
// gets VT_ERROR holding DISP_E_PARAMNOTFOUND.
struct TMissing {};

// An automation object as a Python script uses it: members by name (without
// regard to letter case) or by dispatch identifier, values converted between
// Python and variants (None/bool/int/float/str/tuple <-> empty/boolean/
// integer/double/string/array; TByReference arguments by reference;
// TMissing as an omitted argument).
// Failures raise TAutomationError. Objects are apartment-threaded: only the
// creating thread may call them; the last release may come from any thread.
class TScriptObject {
 public:
  struct TMember {
    std::u16string name;
    DISPID dispid;
    INVOKEKIND kind;
    std::vector<VARTYPE> params;
    VARTYPE result;
  };
  // A member as a script names it.
  struct TNamedMember {
    DISPID dispid;
    bool method;
  };

  // Takes over the caller's reference; the calling thread becomes the object's own.
  explicit TScriptObject(IDispatch* object);
  ~TScriptObject();
  TScriptObject(const TScriptObject&) = delete;
  TScriptObject& operator=(const TScriptObject&) = delete;

  DISPID IdOfName(const std::u16string& name) const;
  // The member a script named before with exactly this spelling (UTF-8), if any.
  const TNamedMember* Named(std::string_view name) const;
  // Asks the object for the member (IdOfName) and keeps the answer under this spelling.
  const TNamedMember& Name(const std::u16string& name, std::string_view spelling);
  // Arguments named by their parameters (named, in the order given) are
  // resolved with GetIDsOfNames after the member's name and passed before
  // the positional ones, as C# and VB.NET pass them.
  using TNamedArguments = std::vector<std::pair<std::u16string, py::object>>;
  py::object Invoke(DISPID dispid, WORD flags, const std::vector<py::object>& args,
                    const TNamedArguments& named = {}) const;
  // Whether the member is a method (called) rather than a property (read).
  bool IsMethod(DISPID dispid) const;
  // The members as the object's type description lists them.
  const std::vector<TMember>& Members() const { return members_; }

 private:
  std::vector<TMember> ReadMembers() const;
  // The parameter positions of the names of method dispid's named arguments.
  std::vector<DISPID> ParameterIds(DISPID dispid, const TNamedArguments& named) const;
  // Throws RPC_E_WRONG_THREAD unless called on the object's own thread.
  void CheckThread() const;

  struct TSpellingHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };

  IDispatch* object_;
  std::thread::id owner_;
  std::vector<TMember> members_;
  // Scripts name the same few members over and over; the name service is asked once per spelling.
  std::unordered_map<std::string, TNamedMember, TSpellingHash, std::equal_to<>> named_;
};

}  // namespace nx::scripthost
