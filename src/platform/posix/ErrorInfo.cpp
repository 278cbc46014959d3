/*
 * Carries a description of an error from the code that fails to the code that reports it, through
 * one slot per thread. A record comes from CreateErrorInfo, is filled through ICreateErrorInfo and
 * is stored through its IErrorInfo side by SetErrorInfo; GetErrorInfo takes it out again. The slot
 * holds its own reference, so the creator still has to release the one it got.
 */
#include "platform/ErrorInfo.h"

#include <atomic>
#include <new>
#include <string>

#include "platform/AutoString.h"

namespace nx::platform {

namespace {

std::u16string Text(const OLECHAR* text) { return text == nullptr ? u"" : std::u16string(text); }

class TErrorInfo final : public IErrorInfo, public ICreateErrorInfo {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    // IUnknown is answered with the IErrorInfo base whichever side is asked, so that comparing
    // IUnknown pointers identifies the object. The casts matter because the two bases lie at
    // different addresses.
    if (iid == IID_IUnknown || iid == IID_IErrorInfo) {
      *object = static_cast<IErrorInfo*>(this);
    } else if (iid == IID_ICreateErrorInfo) {
      *object = static_cast<ICreateErrorInfo*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    // The count is kept in a local because the member is gone after the delete.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT GetGUID(GUID* guid) override { return guid ? (*guid = guid_, S_OK) : E_POINTER; }
  HRESULT GetSource(BSTR* source) override { return Out(source, source_); }
  HRESULT GetDescription(BSTR* description) override { return Out(description, description_); }
  HRESULT GetHelpFile(BSTR* helpFile) override { return Out(helpFile, helpFile_); }
  HRESULT GetHelpContext(DWORD* context) override {
    return context ? (*context = helpContext_, S_OK) : E_POINTER;
  }

  HRESULT SetGUID(REFIID guid) override { return guid_ = guid, S_OK; }
  HRESULT SetSource(const OLECHAR* source) override { return source_ = Text(source), S_OK; }
  HRESULT SetDescription(const OLECHAR* text) override { return description_ = Text(text), S_OK; }
  HRESULT SetHelpFile(const OLECHAR* helpFile) override { return helpFile_ = Text(helpFile), S_OK; }
  HRESULT SetHelpContext(DWORD context) override { return helpContext_ = context, S_OK; }

 private:
  static HRESULT Out(BSTR* out, const std::u16string& text) {
    if (out == nullptr) return E_POINTER;
    *out = AllocBstr(text);
    // Empty text still gets an allocated string, so null here means that memory ran out.
    return *out ? S_OK : E_OUTOFMEMORY;
  }

  // Starts at 1 for the reference handed to the creator.
  std::atomic<ULONG> refs_{1};
  GUID guid_{};
  std::u16string source_, description_, helpFile_;
  DWORD helpContext_ = 0;
};

// The thread's current record; the reference it holds is released on exit.
struct TCurrentErrorInfo {
  IErrorInfo* info = nullptr;
  ~TCurrentErrorInfo() {
    if (info) info->Release();
  }
};
thread_local TCurrentErrorInfo current;

}  // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** info) {
  if (info == nullptr) return E_POINTER;
  auto* record = new (std::nothrow) TErrorInfo;
  *info = record;
  return record ? S_OK : E_OUTOFMEMORY;
}

HRESULT SetErrorInfo(DWORD, IErrorInfo* info) {
  // Adding before releasing keeps a record alive when it is set again while the slot holds its
  // last reference. A null record just empties the slot.
  if (info) info->AddRef();
  if (current.info) current.info->Release();
  current.info = info;
  return S_OK;
}

HRESULT GetErrorInfo(DWORD, IErrorInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = current.info;
  // The slot's reference passes to the caller, hence no AddRef; a second call yields null and
  // S_FALSE.
  current.info = nullptr;
  return *info ? S_OK : S_FALSE;
}

}  // namespace nx::platform
