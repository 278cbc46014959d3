#pragma once

#include <atomic>

#include "hosting/TypeLibDescription.h"

namespace nx::hosting {

using namespace platform;

// The reduced description handed out where hosts read it (see
// platform/ServerTypeInfo.h): of the interface, for IDispatch::GetTypeInfo,
// its members by index, names and documentation, and the name lookup that
// GetIDsOfNames uses (without regard to letter case, as automation does); of
// the class, for IProvideClassInfo, its identifier and name.
class TTypeInfo final : public ITypeInfo {
 public:
  enum class TDescribes { Interface, Class };

  explicit TTypeInfo(const TTypeLibDesc& library, TDescribes describes = TDescribes::Interface);

  HRESULT NX_STDCALL QueryInterface(REFIID iid, void** object) override;
  ULONG NX_STDCALL AddRef() override { return ++refs_; }
  ULONG NX_STDCALL Release() override;

  HRESULT NX_STDCALL GetTypeAttr(TYPEATTR** attr) override;
  HRESULT NX_STDCALL GetFuncDesc(UINT index, FUNCDESC** desc) override;
  HRESULT NX_STDCALL GetNames(MEMBERID memid, BSTR* names, UINT maxNames, UINT* count) override;
  // The member's dispatch identifier for names[0], the positions of its
  // parameters for the rest; DISP_E_UNKNOWNNAME (and DISPID_UNKNOWN in
  // each unresolved place) when any name is unknown.
  HRESULT NX_STDCALL GetIDsOfNames(OLECHAR** names, UINT count, MEMBERID* memids) override;
  HRESULT NX_STDCALL GetDocumentation(MEMBERID memid, BSTR* name, BSTR* docString, DWORD* helpContext,
                           BSTR* helpFile) override;
  void NX_STDCALL ReleaseTypeAttr(TYPEATTR* attr) override;
  void NX_STDCALL ReleaseFuncDesc(FUNCDESC* desc) override;

 private:
  const TTypeLibDesc& library_;
  GUID guid_;
  std::string_view name_;
  std::span<const TMemberDesc> members_;  // none for the class
  std::atomic<ULONG> refs_{1};
};

}  // namespace nx::hosting
