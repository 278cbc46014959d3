#include "hosting/ErrorGuard.h"

#include <string>

#include "core/Exception.h"
#include "platform/ErrorInfo.h"

namespace nx::hosting {

using namespace platform;

namespace {

std::string MessageOf(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return FailureText(e);
  } catch (...) {
    return "Unknown failure";
  }
}

}  // namespace

HRESULT RaiseToHResult(const TTypeLibDesc& library, const std::exception_ptr& failure, TTextForm form) {
  try {
    ICreateErrorInfo* create = nullptr;
    if (Failed(CreateErrorInfo(&create))) return E_UNEXPECTED;
    create->SetGUID(library.iface.iid);
    create->SetSource(StringToUtf16(library.ProgID(), form).c_str());
    create->SetDescription(StringToUtf16(MessageOf(failure), form).c_str());
    IErrorInfo* info = nullptr;
    if (Succeeded(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
      SetErrorInfo(0, info);
      info->Release();
    }
    create->Release();
  } catch (...) {
    // Without a record the caller still learns that the member failed.
  }
  return E_UNEXPECTED;
}

}  // namespace nx::hosting
