// Decoding and encoding whole articles in memory: a 20 MiB multipart/mixed
// article with two base64 attachments, a 20 MiB plain article with uuencoded
// blocks, a 5 MiB quoted-printable text article; decoding only, a 20 MiB
// plain article holding one yEnc block and a hostile article of 16,000
// one-byte uuencoded blocks whose lines end in a lone CR. Reports bytes per
// second and the peak of heap memory a decode adds, as a multiple of the
// article size.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "codec/Crc32.h"
#include "codec/UUCode.h"
#include "codec/YEnc.h"
#include "core/Stream.h"
#include "message/nxmsg.h"

namespace {

// Heap use of the whole program, counted by the replaced operator new/delete.
std::size_t currentBytes = 0;
std::size_t peakBytes = 0;

constexpr std::size_t Header = 16;  // keeps the size and the alignment new promises

void* CountedAlloc(std::size_t size) {
  auto* block = static_cast<char*>(std::malloc(size + Header));
  if (block == nullptr) throw std::bad_alloc();
  *reinterpret_cast<std::size_t*>(block) = size;
  currentBytes += size;
  peakBytes = std::max(peakBytes, currentBytes);
  return block + Header;
}

void CountedFree(void* pointer) noexcept {
  if (pointer == nullptr) return;
  char* block = static_cast<char*>(pointer) - Header;
  currentBytes -= *reinterpret_cast<std::size_t*>(block);
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return CountedAlloc(size); }
void* operator new[](std::size_t size) { return CountedAlloc(size); }
void operator delete(void* pointer) noexcept { CountedFree(pointer); }
void operator delete[](void* pointer) noexcept { CountedFree(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { CountedFree(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { CountedFree(pointer); }

namespace {

enum Kind { MultipartBase64 = 0, PlainUU = 1, QuotedPrintableText = 2, TinyUUBlocksCR = 3, PlainYEnc = 4 };

std::string Bytes(std::size_t size, std::uint64_t seed) {
  std::string data(size, '\0');
  std::uint64_t x = seed;
  for (char& c : data) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    c = static_cast<char>(x);
  }
  return data;
}

void AddAttachment(nx::TnxArticle& article, const std::string& name, std::string data) {
  auto item = std::make_unique<nx::TnxAttItem>();
  item->SetFileName(name);
  item->SetEncoding(1);
  item->Data().Assign(std::move(data));
  article.Attachments().Add(std::move(item));
}

std::unique_ptr<nx::TnxArticle> MakeArticle(Kind kind) {
  auto article = std::make_unique<nx::TnxArticle>();
  article->Sender().SetName("Bench");
  article->Sender().SetAddress("bench@example.org");
  article->SetNewsGroups("bench.test");
  article->SetSubject("benchmark article");
  constexpr std::size_t MiB = 1024 * 1024;
  if (kind == MultipartBase64) {
    article->Body() = {"Two attachments follow.", ""};
    // 57 bytes become 78 bytes of text: two of these make about 20 MiB.
    AddAttachment(*article, "first.bin", Bytes(MiB * 73 / 10, 1));
    AddAttachment(*article, "second.bin", Bytes(MiB * 73 / 10, 2));
  } else if (kind == PlainUU) {
    article->SetEncoding(nx::meUU);
    article->Body() = {"Two uuencoded files follow.", ""};
    // 45 bytes become 63 bytes of text.
    AddAttachment(*article, "first.bin", Bytes(MiB * 71 / 10, 3));
    AddAttachment(*article, "second.bin", Bytes(MiB * 71 / 10, 4));
  } else if (kind == TinyUUBlocksCR) {
    for (int i = 0; i < 16000; ++i) AddAttachment(*article, "f", std::string(1, static_cast<char>('A' + i % 26)));
  } else if (kind == PlainYEnc) {
    // About 1/50 more characters than bytes, with the line breaks.
    article->Body() = {"A yEnc file follows.", ""};
    AddAttachment(*article, "big.bin", Bytes(MiB * 196 / 10, 5));
  } else {
    article->SetCharSet(nx::csISO8859);
    const std::string line = "Gr\xfc\xdf" "e aus K\xf6ln: a line of ordinary text = with an equals sign.";
    auto& body = article->Body();
    for (std::size_t size = 0; size < MiB * 43 / 10; size += line.size() + 2) body.push_back(line);
  }
  return article;
}

struct Fixture {
  std::unique_ptr<nx::TnxArticle> article;
  nx::TMemoryStream text;  // as fetched: with the terminating "." line
};

// The uuencoded layout with every line ended by a lone CR, as the encoder
// never writes it but an article may arrive.
std::string TinyBlocksText(const nx::TnxArticle& article) {
  std::string text = "From: bench@example.org\rSubject: tiny blocks\r\r";
  for (int i = 0; i < article.Attachments().Count(); ++i) {
    text += "begin 644 f\r" + nx::EncodeUULine(article.Attachments().Items(i).Data().View()) + "\r`\rend\r";
  }
  return text;
}

Fixture& FixtureOf(Kind kind) {
  static std::map<Kind, Fixture> fixtures;
  auto found = fixtures.find(kind);
  if (found != fixtures.end()) return found->second;
  Fixture& fixture = fixtures[kind];
  fixture.article = MakeArticle(kind);
  if (kind == TinyUUBlocksCR) {
    fixture.text.WriteString(TinyBlocksText(*fixture.article));
  } else if (kind == PlainYEnc) {
    // The article encoder writes no yEnc: the text is made here, as a poster's program writes it.
    const std::string_view data = fixture.article->Attachments().Items(0).Data().View();
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", nx::Crc32(data));
    std::string text = "From: Bench <bench@example.org>\r\nNewsgroups: bench.test\r\nSubject: big.bin yEnc\r\n\r\n";
    text += "A yEnc file follows.\r\n\r\n=ybegin line=128 size=" + std::to_string(data.size()) + " name=big.bin\r\n";
    nx::TYEncEncoder().Encode(data, true, text);
    text += "=yend size=" + std::to_string(data.size()) + " crc32=" + crc + "\r\n";
    fixture.text.Assign(std::move(text));
  } else {
    fixture.article->SaveToStream(fixture.text);
  }
  fixture.text.Seek(0, nx::SeekOrigin::End);
  fixture.text.WriteString(".\r\n");
  return fixture;
}

// The decoded article must give back what was encoded.
bool SameContent(const nx::TnxArticle& decoded, const nx::TnxArticle& original) {
  if (decoded.Attachments().Count() != original.Attachments().Count()) return false;
  for (int i = 0; i < original.Attachments().Count(); ++i) {
    if (decoded.Attachments().Items(i).Data().View() != original.Attachments().Items(i).Data().View()) return false;
  }
  return original.Attachments().Count() > 0 || decoded.Body() == original.Body();
}

void BM_DecodeArticle(benchmark::State& state) {
  const Kind kind = static_cast<Kind>(state.range(0));
  Fixture& fixture = FixtureOf(kind);
  const auto size = static_cast<double>(fixture.text.Size());
  {
    nx::TnxArticle check;
    check.LoadFromStream(fixture.text);
    if (!SameContent(check, *fixture.article)) state.SkipWithError("decoded article differs from the encoded one");
  }
  double peak = 0;
  for (auto _ : state) {
    const std::size_t before = currentBytes;
    peakBytes = currentBytes;
    nx::TnxArticle article;
    article.LoadFromStream(fixture.text);
    peak = std::max(peak, static_cast<double>(peakBytes - before));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * fixture.text.Size());
  state.counters["article_MiB"] = size / (1024 * 1024);
  state.counters["peak_MiB"] = peak / (1024 * 1024);
  state.counters["peak_per_article_byte"] = peak / size;
}

void BM_EncodeArticle(benchmark::State& state) {
  const Kind kind = static_cast<Kind>(state.range(0));
  Fixture& fixture = FixtureOf(kind);
  std::int64_t written = 0;
  double peak = 0;
  for (auto _ : state) {
    const std::size_t before = currentBytes;
    peakBytes = currentBytes;
    nx::TMemoryStream out;
    fixture.article->SaveToStream(out);
    written = out.Size();
    peak = std::max(peak, static_cast<double>(peakBytes - before));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * written);
  state.counters["article_MiB"] = static_cast<double>(written) / (1024 * 1024);
  state.counters["peak_MiB"] = peak / (1024 * 1024);
}

const char* KindName(Kind kind) {
  switch (kind) {
    case MultipartBase64: return "multipart_base64_20MiB";
    case PlainUU: return "plain_uuencoded_20MiB";
    case TinyUUBlocksCR: return "uuencoded_16000_tiny_blocks_cr";
    case PlainYEnc: return "plain_yenc_20MiB";
    default: return "quoted_printable_text_5MiB";
  }
}

void Register() {
  for (Kind kind : {MultipartBase64, PlainUU, QuotedPrintableText}) {
    benchmark::RegisterBenchmark((std::string("Decode/") + KindName(kind)).c_str(), BM_DecodeArticle)
        ->Arg(kind)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("Encode/") + KindName(kind)).c_str(), BM_EncodeArticle)
        ->Arg(kind)
        ->Unit(benchmark::kMillisecond);
  }
  for (Kind kind : {TinyUUBlocksCR, PlainYEnc}) {
    benchmark::RegisterBenchmark((std::string("Decode/") + KindName(kind)).c_str(), BM_DecodeArticle)
        ->Arg(kind)
        ->Unit(benchmark::kMillisecond);
  }
}

const bool registered = (Register(), true);

}  // namespace
