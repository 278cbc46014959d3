// The script host's Python module: CreateObject by ProgID, and objects whose
// attribute reads, writes and calls go through IDispatch.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>

#include "hosting/scripthost/ScriptAttributes.h"
#include "hosting/scripthost/ScriptErrors.h"
#include "hosting/scripthost/ScriptObject.h"
#include "hosting/scripthost/ServerLoader.h"
#include "platform/Registry.h"

namespace py = pybind11;
using namespace nx::platform;
using nx::scripthost::GetScriptAttribute;
using nx::scripthost::RegisterAutomationError;
using nx::scripthost::SetScriptAttribute;
using nx::scripthost::TBoundMethod;
using nx::scripthost::TByReference;
using nx::scripthost::TMissing;
using nx::scripthost::TScriptObject;
using nx::scripthost::TServerLoader;

namespace {

// Each entry takes a reference of its own and keeps the script's order; TScriptObject::Invoke does
// the reversing.
std::vector<py::object> Arguments(const py::args& args) {
  std::vector<py::object> list;
  for (const auto& arg : args) list.push_back(py::reinterpret_borrow<py::object>(arg));
  return list;
}

// Whatever is neither a method nor a get counts as a put.
const char* KindName(INVOKEKIND kind) {
  return kind == INVOKE_FUNC ? "method" : kind == INVOKE_PROPERTYGET ? "get" : "put";
}

}  // namespace

PYBIND11_MODULE(automation, module) {
  module.doc() = "Creates automation objects by ProgID and drives them through IDispatch.";

  RegisterAutomationError(module);

  py::class_<TByReference>(module, "ByRef")
      .def(py::init<py::object>(), "ByRef(value): an argument passed by reference, as a script's variable.")
      .def_readonly("value", &TByReference::value);

  py::class_<TMissing>(module, "MissingType", "The type of Missing.");
  module.attr("Missing") = TMissing{};

  py::class_<TBoundMethod>(module, "Method")
      .def("__call__", [](const TBoundMethod& method, const py::args& args, const py::kwargs& kwargs) {
        // Keywords are the parameters' names, passed as named arguments.
        TScriptObject::TNamedArguments named;
        for (const auto& [name, value] : kwargs)
          named.emplace_back(name.cast<std::u16string>(), py::reinterpret_borrow<py::object>(value));
        return method.object->Invoke(method.dispid, DISPATCH_METHOD, Arguments(args), named);
      });

  py::class_<TScriptObject, std::shared_ptr<TScriptObject>>(module, "Object",
                                                             py::custom_type_setup([](PyHeapTypeObject* type) {
                                                               type->ht_type.tp_getattro = GetScriptAttribute;
                                                               type->ht_type.tp_setattro = SetScriptAttribute;
                                                             }))
      .def("GetIDsOfNames", &TScriptObject::IdOfName, "The dispatch identifier of a member name.")
      .def(
          "Invoke",
          [](const TScriptObject& object, DISPID dispid, WORD flags, const py::args& args) {
            return object.Invoke(dispid, flags, Arguments(args));
          },
          "Invoke(dispid, flags, *args): a call by dispatch identifier.")
      .def(
          "TypeInfo",
          [](const TScriptObject& object) {
            py::list members;
            for (const auto& m : object.Members())
              members.append(py::dict(py::arg("name") = m.name, py::arg("dispid") = m.dispid,
                                      py::arg("kind") = KindName(m.kind), py::arg("params") = m.params,
                                      py::arg("result") = m.result));
            return members;
          },
          "The members as the object's type description lists them.");

  module.def(
      "CreateObject",
      [](const std::string& progId) { return std::make_shared<TScriptObject>(TServerLoader::CreateObject(progId)); },
      "A new object of the class registered under the ProgID.");
  module.def("DllCanUnloadNow", &TServerLoader::CanUnloadNow,
             "DllCanUnloadNow of the library serving the ProgID: 0 (S_OK) or 1 (S_FALSE).");
  module.def("RegistryPath", &TRegistry::DefaultPath, "The registry file in use.");
  module.def(
      "ReadRegistry",
      [] {
        py::list keys;
        const TRegistry registry(TRegistry::DefaultPath());
        for (const auto& key : registry.Keys()) {
          py::list values;
          for (const auto& value : key.values) values.append(py::make_tuple(value.name, value.data));
          keys.append(py::make_tuple(key.path, values));
        }
        return keys;
      },
      "The registry's keys in order, each as (path, [(name, data), ...]).");

  module.attr("S_OK") = S_OK;
  module.attr("S_FALSE") = S_FALSE;
  module.attr("DISPATCH_METHOD") = DISPATCH_METHOD;
  module.attr("DISPATCH_PROPERTYGET") = DISPATCH_PROPERTYGET;
  module.attr("DISPATCH_PROPERTYPUT") = DISPATCH_PROPERTYPUT;
  for (const auto& [name, code] : {std::pair{"E_UNEXPECTED", E_UNEXPECTED}, {"DISP_E_MEMBERNOTFOUND", DISP_E_MEMBERNOTFOUND},
                                   {"DISP_E_UNKNOWNNAME", DISP_E_UNKNOWNNAME}, {"DISP_E_TYPEMISMATCH", DISP_E_TYPEMISMATCH},
                                   {"DISP_E_OVERFLOW", DISP_E_OVERFLOW}, {"DISP_E_BADPARAMCOUNT", DISP_E_BADPARAMCOUNT},
                                   {"DISP_E_PARAMNOTFOUND", DISP_E_PARAMNOTFOUND},
                                   {"RPC_E_WRONG_THREAD", nx::scripthost::RPC_E_WRONG_THREAD}})
    module.attr(name) = static_cast<std::uint32_t>(code);
  for (const auto& [name, vt] : {std::pair{"VT_VOID", VT_VOID}, {"VT_I2", VT_I2}, {"VT_I4", VT_I4},
                                 {"VT_BSTR", VT_BSTR}, {"VT_BOOL", VT_BOOL}, {"VT_VARIANT", VT_VARIANT}})
    module.attr(name) = vt;
}
