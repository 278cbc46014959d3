#include "platform/AnsiCodePage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace nx::platform {

namespace {

// The converter's name of a Windows code page number.
std::string ConverterName(int number) {
  if (number == 20127) return "ASCII";
  if (number > 28590 && number <= 28606) return "ISO-8859-" + std::to_string(number - 28590);
  return "CP" + std::to_string(number);
}

class TConverter {
 public:
  explicit TConverter(const std::string& from) : handle_(iconv_open("UTF-16LE", from.c_str())) {
    if (handle_ == reinterpret_cast<iconv_t>(-1))
      throw std::invalid_argument("unknown code page " + from);
  }
  ~TConverter() { iconv_close(handle_); }
  TConverter(const TConverter&) = delete;
  TConverter& operator=(const TConverter&) = delete;

  // The one UTF-16 unit of a byte; 0 with defined false when the code page
  // leaves the byte undefined. Throws when the byte starts a longer sequence.
  char16_t Convert(unsigned char byte, bool& defined) {
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[8];
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1, outLeft = sizeof out;
    const std::size_t done = iconv(handle_, &inPtr, &inLeft, &outPtr, &outLeft);
    defined = done != static_cast<std::size_t>(-1);
    if (!defined && errno == EINVAL) throw std::invalid_argument("not a single-byte code page");
    if (!defined) return 0;
    if (sizeof out - outLeft != 2) throw std::invalid_argument("not a single-byte code page");
    return static_cast<char16_t>(out[0] | (out[1] << 8));
  }

 private:
  iconv_t handle_;
};

}  // namespace

TAnsiCodePage::TAnsiCodePage(int number) : number_(number), fromUtf16_(0x10000, -1) {
  TConverter converter(ConverterName(number));
  std::array<bool, 256> defined{};
  for (int byte = 0; byte < 256; ++byte) {
    bool isDefined = false;
    toUtf16_[byte] = converter.Convert(static_cast<unsigned char>(byte), isDefined);
    defined[byte] = isDefined;
    if (isDefined && fromUtf16_[toUtf16_[byte]] < 0) fromUtf16_[toUtf16_[byte]] = static_cast<std::int16_t>(byte);
  }
  for (int byte = 0; byte < 256; ++byte) {
    if (defined[byte]) continue;
    toUtf16_[byte] = static_cast<char16_t>(byte);
    if (fromUtf16_[byte] < 0) fromUtf16_[byte] = static_cast<std::int16_t>(byte);
  }
}

const TAnsiCodePage& TAnsiCodePage::Current() {
  static const TAnsiCodePage current = [] {
    if (const char* setting = std::getenv("AUTOMATION_CODEPAGE")) {
      try {
        return TAnsiCodePage(std::stoi(setting));
      } catch (const std::exception&) {
        // An unusable setting leaves the default in force.
      }
    }
    return TAnsiCodePage(1252);
  }();
  return current;
}

std::string TAnsiCodePage::FromUtf16(std::u16string_view text) const {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    // A surrogate pair is one character, and none has an equivalent here.
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000)
      ++i;
    const std::int16_t byte = fromUtf16_[unit];
    bytes.push_back(byte < 0 ? '?' : static_cast<char>(byte));
  }
  return bytes;
}

std::u16string TAnsiCodePage::ToUtf16(std::string_view text) const {
  std::u16string wide;
  wide.reserve(text.size());
  for (const char c : text) wide.push_back(toUtf16_[static_cast<unsigned char>(c)]);
  return wide;
}

}  // namespace nx::platform
