// The cost of the automation layer: a string conversion called directly,
// through IDispatch::Invoke of the server library (name already resolved)
// and early-bound through the dual interface's vtable, and the code page
// conversion on its own.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "expert/ConvAuto.h"
#include "platform/AnsiCodePage.h"
#include "platform/AutoInterfaces.h"
#include "platform/AutoString.h"
#include "platform/ModulePath.h"
#include "platform/SharedLibrary.h"

namespace {

using namespace nx::platform;

constexpr CLSID ExpertClass = ParseGuid("CA0A6DD3-FB50-4CA3-B322-37A756BD7C36");
constexpr IID IExpertInterface = ParseGuid("DAAA54A6-918D-4CCB-8469-405296212A90");
// HTMLEncode's slot in IExpert: after IUnknown, IDispatch and six property accessors.
constexpr std::size_t HTMLEncodeSlot = 13;

// A text of n characters, a fifth of them outside ASCII or needing escapes.
std::string Text(std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += "abc<\xE9"[i % 5];
  return text;
}

// The server library next to this program's build folder.
std::string ServerLibrary() {
  const auto program = std::filesystem::path(ModulePathOf(reinterpret_cast<const void*>(&Text)));
  return (program.parent_path().parent_path() / "lib" / "libTransmuta.so").string();
}

// A new Expert of the server library, as the interface iid.
void* CreateExpert(const TSharedLibrary& library, REFIID iid) {
  IClassFactory* factory = nullptr;
  library.Export<DllGetClassObjectProc>("DllGetClassObject")(ExpertClass, IID_IClassFactory,
                                                             reinterpret_cast<void**>(&factory));
  void* expert = nullptr;
  factory->CreateInstance(nullptr, iid, &expert);
  factory->Release();
  return expert;
}

void BM_DirectHTMLEncode(benchmark::State& state) {
  nx::TExpert expert;
  const std::string text = Text(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(expert.HTMLEncode(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_DirectHTMLEncode)->Arg(16)->Arg(4096);

void BM_InvokeHTMLEncode(benchmark::State& state) {
  TSharedLibrary library(ServerLibrary());
  auto* expert = static_cast<IDispatch*>(CreateExpert(library, IID_IDispatch));
  VARIANT arg;
  VariantInit(&arg);
  arg.vt = VT_BSTR;
  arg.bstrVal = AllocBstr(TAnsiCodePage::Current().ToUtf16(Text(static_cast<std::size_t>(state.range(0)))));
  DISPPARAMS params{&arg, nullptr, 1, 0};
  VARIANT result;
  VariantInit(&result);
  for (auto _ : state) {
    if (expert->Invoke(3, GUID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr) != S_OK)
      state.SkipWithError("Invoke failed");
    VariantClear(&result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  VariantClear(&arg);
  expert->Release();
}
BENCHMARK(BM_InvokeHTMLEncode)->Arg(16)->Arg(4096);

void BM_VtableHTMLEncode(benchmark::State& state) {
  using TDual = void* const*;  // an interface: a pointer to its vtable
  using TRelease = ULONG (*)(TDual*);
  using TConvert = HRESULT (*)(TDual*, BSTR, BSTR*);
  TSharedLibrary library(ServerLibrary());
  auto* expert = static_cast<TDual*>(CreateExpert(library, IExpertInterface));
  const auto htmlEncode = reinterpret_cast<TConvert>((*expert)[HTMLEncodeSlot]);
  BSTR text = AllocBstr(TAnsiCodePage::Current().ToUtf16(Text(static_cast<std::size_t>(state.range(0)))));
  for (auto _ : state) {
    BSTR result = nullptr;
    if (htmlEncode(expert, text, &result) != S_OK) state.SkipWithError("HTMLEncode failed");
    SysFreeString(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  SysFreeString(text);
  reinterpret_cast<TRelease>((*expert)[2])(expert);
}
BENCHMARK(BM_VtableHTMLEncode)->Arg(16)->Arg(4096);

void BM_CodePageRoundTrip(benchmark::State& state) {
  const TAnsiCodePage& codePage = TAnsiCodePage::Current();
  const std::string text = Text(1 << 20);
  for (auto _ : state) benchmark::DoNotOptimize(codePage.FromUtf16(codePage.ToUtf16(text)));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (1 << 20));
}
BENCHMARK(BM_CodePageRoundTrip);

}  // namespace
