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
  if (number == 65001) return "UTF-8";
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

  // The one UTF-16 unit of a byte; nothing when the code page leaves the byte
  // undefined. Throws when the byte starts a longer sequence.
  std::optional<char16_t> Convert(unsigned char byte) {
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[8];
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1, outLeft = sizeof out;
    const std::size_t done = iconv(handle_, &inPtr, &inLeft, &outPtr, &outLeft);
    const bool defined = done != static_cast<std::size_t>(-1);
    if (!defined && errno == EINVAL) throw std::invalid_argument("not a single-byte code page");
    if (!defined) return std::nullopt;
    if (sizeof out - outLeft != 2) throw std::invalid_argument("not a single-byte code page");
    return static_cast<char16_t>(out[0] | (out[1] << 8));
  }

 private:
  iconv_t handle_;
};

}  // namespace

bool TAnsiCodePage::SingleByteUnits(int number, std::array<std::optional<char16_t>, 256>& units) {
  TConverter converter(ConverterName(number));
  try {
    for (int byte = 0; byte < 256; ++byte) units[byte] = converter.Convert(static_cast<unsigned char>(byte));
  } catch (const std::invalid_argument&) {
    return false;  // a byte starts a longer sequence
  }
  return true;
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

}  // namespace nx::platform
