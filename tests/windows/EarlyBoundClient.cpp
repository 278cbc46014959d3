// An early-bound client of both servers, as a compiled program uses them:
// the class from its ProgID, CoCreateInstance, a query for the dual
// interface and calls through its vtable. Argument: a scratch directory.
// Prints one line per failed check and closes with "N passed, N failed".
#include <cstdio>
#include <string>

#include "DualInterfaces.h"

namespace {

// Check adds to one of these two counters on each call. wmain prints both and bases its exit code
// on failed alone.
int passed = 0, failed = 0;

// A failed check is counted and printed but stops nothing, so a caller must guard whatever depends
// on it, as CheckExpert does by testing its pointer again.
void Check(const char* name, bool ok) {
  ok ? ++passed : ++failed;
  if (!ok) std::printf("FAIL %s\n", name);
}

// Takes over a returned string.
std::wstring Taken(BSTR text) {
  // The length stored with the BSTR is used, so characters after an embedded null are kept. A null
  // BSTR stands for an empty string and must not reach the pointer constructor.
  std::wstring result = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
  // SysFreeString accepts null. The caller's variable still holds the old pointer afterwards, so
  // it has to be filled by another getter before it is passed here again.
  SysFreeString(text);
  return result;
}

// A string argument owned for the length of a call.
class TBstr {
 public:
  // Used as a temporary in a call, the object lives to the end of the full expression, so the BSTR
  // stays valid until the method has returned.
  explicit TBstr(const std::wstring& text) : text_(SysAllocStringLen(text.data(), UINT(text.size()))) {}
  ~TBstr() { SysFreeString(text_); }
  // A copy would free the same BSTR a second time.
  TBstr(const TBstr&) = delete;
  TBstr& operator=(const TBstr&) = delete;
  operator BSTR() const { return text_; }

 private:
  BSTR text_;
};

// Needs COM initialised on the calling thread. The caller owns the returned reference and must
// release it; null means that the ProgID is not registered or that the object or interface could
// not be had.
template <class Interface>
Interface* Create(const wchar_t* progId, const IID& iid) {
  CLSID clsid;
  Interface* object = nullptr;
  if (FAILED(CLSIDFromProgID(progId, &clsid))) return nullptr;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, reinterpret_cast<void**>(&object))))
    return nullptr;
  return object;
}

// S_FALSE is a success code too, so the two answers are told apart by exact comparison and not
// with SUCCEEDED.
void CheckErrorSupport(IUnknown* object, const IID& iid) {
  ISupportErrorInfo* support = nullptr;
  Check("ISupportErrorInfo", SUCCEEDED(object->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support))));
  if (!support) return;
  Check("supports error information for the interface", support->InterfaceSupportsErrorInfo(iid) == S_OK);
  Check("not for IDispatch", support->InterfaceSupportsErrorInfo(IID_IDispatch) == S_FALSE);
  support->Release();
}

void CheckExpert() {
  IExpert* expert = Create<IExpert>(L"Transmuta.Expert", IID_IExpert);
  Check("Transmuta.Expert answers for IExpert", expert != nullptr);
  if (!expert) return;
  BSTR text = nullptr;
  Check("HTMLEncode", expert->HTMLEncode(TBstr(L"Caf\u00e9 <b>"), &text) == S_OK);
  Check("HTMLEncode result", Taken(text) == L"Caf&eacute; &lt;b&gt;");
  Check("put_OutputFileName", expert->put_OutputFileName(TBstr(L"out.txt")) == S_OK);
  Check("get_OutputFileName", expert->get_OutputFileName(&text) == S_OK && Taken(text) == L"out.txt");
  Check("URLDecode of a bad escape", expert->URLDecode(TBstr(L"%zz"), &text) == S_OK && Taken(text).empty());
  Check("get_Error", expert->get_Error(&text) == S_OK && Taken(text) == L"'$zz' is not a valid integer value");
  Check("get_Version", expert->get_Version(&text) == S_OK && Taken(text) == L"1.5");
  VARIANT_BOOL done = VARIANT_TRUE;
  Check("YDecodeFile without input", expert->YDecodeFile(&done) == S_OK && done == VARIANT_FALSE);
  VARIANT_BOOL unicode = VARIANT_TRUE;
  Check("get_UnicodeText", expert->get_UnicodeText(&unicode) == S_OK && unicode == VARIANT_FALSE);
  Check("put_UnicodeText", expert->put_UnicodeText(VARIANT_TRUE) == S_OK);
  Check("HTMLEncode in Unicode", expert->HTMLEncode(TBstr(L"\u041f\u00e9\U0001F600"), &text) == S_OK &&
                                     Taken(text) == L"&#1055;&eacute;&#128512;");
  Check("Base64EncodeStr in Unicode", expert->Base64EncodeStr(TBstr(L"\U0001F600"), &text) == S_OK &&
                                          Taken(text) == L"8J+YgA==");
  CheckErrorSupport(expert, IID_IExpert);
  expert->Release();
}

void CheckConn(const std::wstring& scratch) {
  IConn* conn = Create<IConn>(L"Newsvane.Conn", IID_IConn);
  Check("Newsvane.Conn answers for IConn", conn != nullptr);
  if (!conn) return;
  BSTR text = nullptr;
  Check("get_Version", conn->get_Version(&text) == S_OK && Taken(text) == L"1.50");
  Check("put_Subject", conn->put_Subject(TBstr(L"Early & bound")) == S_OK);
  Check("get_Subject", conn->get_Subject(&text) == S_OK && Taken(text) == L"Early & bound");
  // Zero differs from both expected values: 70 before anything is set, then 60 read back after the
  // put.
  SHORT wrap = 0;
  Check("get_WordWrapLen", conn->get_WordWrapLen(&wrap) == S_OK && wrap == 70);
  Check("put_WordWrapLen", conn->put_WordWrapLen(60) == S_OK && conn->get_WordWrapLen(&wrap) == S_OK && wrap == 60);
  VARIANT_BOOL connected = VARIANT_TRUE;
  Check("get_Connected", conn->get_Connected(&connected) == S_OK && connected == VARIANT_FALSE);

  // A group list read from a file: the names as an array, an empty element last.
  const std::wstring list = scratch + L"\\groups.txt";
  // Binary mode keeps the CR LF pairs as written; text mode would turn each LF into CR LF and
  // leave a doubled CR.
  FILE* file = _wfopen(list.c_str(), L"wb");
  if (file) {
    std::fputs("alt.test 10 1 y\r\ncomp.misc 5 2 n\r\n", file);
    std::fclose(file);
  }
  VARIANT_BOOL loaded = VARIANT_FALSE;
  Check("GetAllNewsgroups from a file", conn->GetAllNewsgroups(TBstr(list), &loaded) == S_OK && loaded == VARIANT_TRUE);
  VARIANT groups;
  VariantInit(&groups);
  Check("get_NewsGroups", conn->get_NewsGroups(&groups) == S_OK && groups.vt == (VT_ARRAY | VT_VARIANT));
  if (groups.vt == (VT_ARRAY | VT_VARIANT)) {
    // The two groups take indexes 0 and 1 and the empty element index 2, hence an upper bound of
    // 2. The bounds start at -1 so that a failed query cannot pass for 0.
    LONG lower = -1, upper = -1, first = 0, last = 2;
    SafeArrayGetLBound(groups.parray, 1, &lower);
    SafeArrayGetUBound(groups.parray, 1, &upper);
    Check("NewsGroups bounds", lower == 0 && upper == 2);
    VARIANT element;
    VariantInit(&element);
    // SafeArrayGetElement hands out a copy, so element owns its own string and is cleared
    // separately from the array.
    Check("first group", SafeArrayGetElement(groups.parray, &first, &element) == S_OK && element.vt == VT_BSTR &&
                             std::wstring(element.bstrVal) == L"alt.test");
    VariantClear(&element);
    Check("empty last element", SafeArrayGetElement(groups.parray, &last, &element) == S_OK && element.vt == VT_EMPTY);
  }
  VariantClear(&groups);

  // A member that needs a group fails with the error information.
  VARIANT headers;
  Check("escaping failure", conn->GetNextArticleHeaders(5, &headers) == E_UNEXPECTED);
  IErrorInfo* info = nullptr;
  // GetErrorInfo takes the thread's current error object and clears it, so it is called right
  // after the failing method, before another call can replace it.
  Check("error information", GetErrorInfo(0, &info) == S_OK && info != nullptr);
  if (info) {
    GUID guid{};
    BSTR source = nullptr, description = nullptr;
    info->GetGUID(&guid);
    info->GetSource(&source);
    info->GetDescription(&description);
    Check("error GUID", IsEqualGUID(guid, IID_IConn));
    Check("error source", Taken(source) == L"Newsvane.Conn");
    Check("error description", Taken(description) == L"Newsgroup has not been selected");
    info->Release();
  }
  CheckErrorSupport(conn, IID_IConn);
  conn->Release();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Exit code 2 means that COM did not start, so no check ran; 1 means that at least one check
  // failed.
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
  CheckExpert();
  CheckConn(argc > 1 ? argv[1] : L".");
  // Both check functions have released their objects by now, as they must before COM is shut down.
  CoUninitialize();
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
