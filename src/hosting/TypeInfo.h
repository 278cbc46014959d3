#pragma once

#include <atomic>

#include "hosting/TypeLibDescription.h"

namespace nx::hosting {

using namespace platform;

// The description of one interface handed out by IDispatch::GetTypeInfo:
// its members by index, names and documentation, and the name lookup that
// GetIDsOfNames uses (without regard to letter case, as automation does).
class TTypeInfo final : public ITypeInfo {
 public:
  explicit TTypeInfo(const TTypeLibDesc& library) : library_(library) {}

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override;

  HRESULT GetTypeAttr(TYPEATTR** attr) override;
  HRESULT GetFuncDesc(UINT index, FUNCDESC** desc) override;
  HRESULT GetNames(MEMBERID memid, BSTR* names, UINT maxNames, UINT* count) override;
  // The member's dispatch identifier for names[0], the positions of its
  // parameters for the rest; DISP_E_UNKNOWNNAME (and DISPID_UNKNOWN in
  // each unresolved place) when any name is unknown.
  HRESULT GetIDsOfNames(OLECHAR** names, UINT count, MEMBERID* memids) override;
  HRESULT GetDocumentation(MEMBERID memid, BSTR* name, BSTR* docString, DWORD* helpContext,
                           BSTR* helpFile) override;
  void ReleaseTypeAttr(TYPEATTR* attr) override;
  void ReleaseFuncDesc(FUNCDESC* desc) override;

 private:
  const TTypeLibDesc& library_;
  std::atomic<ULONG> refs_{1};
};

}  // namespace nx::hosting
