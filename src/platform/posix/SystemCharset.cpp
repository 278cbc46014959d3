// The system's converter on Linux: glibc's iconv.
#include <iconv.h>

#include <cerrno>

#include "platform/CharsetEntry.h"
#include "platform/Utf8Sequence.h"

namespace nx::platform {

namespace {

class TIconv {
 public:
  TIconv(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
  ~TIconv() {
    if (Usable()) iconv_close(handle_);
  }
  TIconv(const TIconv&) = delete;
  TIconv& operator=(const TIconv&) = delete;

  bool Usable() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

  // Appends what the converter still holds: the bytes that return a stateful
  // encoding to its initial state, or a character kept back for a combining
  // mark that might follow.
  void Finish(std::string& out) {
    char buffer[16];
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    iconv(handle_, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, sizeof buffer - outLeft);
  }

  // Converts from in on, appending to out, until the input is used up (0)
  // or the converter stops at a sequence it cannot take (its errno, with in
  // at that sequence).
  int Convert(std::string_view& in, std::string& out) {
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    int error = 0;
    for (;;) {
      const std::size_t start = out.size();
      out.resize(start + inLeft * 4 + 16);
      char* outPtr = out.data() + start;
      std::size_t outLeft = out.size() - start;
      const bool done = iconv(handle_, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
      error = done ? 0 : errno;
      out.resize(out.size() - outLeft);
      if (error != E2BIG) break;
    }
    in = std::string_view(inPtr, inLeft);
    return error;
  }

 private:
  iconv_t handle_;
};

// Windows-1252's five undefined bytes (81 8D 8F 90 9D) stand for the C1
// controls of the same number, as on Windows and in the WHATWG index; iconv
// refuses them.
bool IsUndefinedIn1252(unsigned char byte) {
  return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

}  // namespace

void SystemDecode(const TCharsetEntry& entry, std::string_view bytes, std::string& out) {
  TIconv converter("UTF-8", entry.systemName);
  while (!bytes.empty()) {
    const int error = converter.Usable() ? converter.Convert(bytes, out) : EILSEQ;
    if (error == 0) break;
    const auto byte = static_cast<unsigned char>(bytes.front());
    // Without a converter, ASCII is all that can be read.
    if (!converter.Usable() && byte < 0x80) out.push_back(static_cast<char>(byte));
    else if (entry.codePage == 1252 && IsUndefinedIn1252(byte)) utf8::Append(byte, out);
    else utf8::Append(utf8::Replacement, out);
    bytes.remove_prefix(error == EINVAL ? bytes.size() : 1);
  }
  // A converter that waits for a combining mark (windows-1258, Big5-HKSCS)
  // still holds the last character.
  if (converter.Usable()) converter.Finish(out);
}

bool SystemEncode(const TCharsetEntry& entry, std::string_view text, std::string& out, char32_t& unrepresentable) {
  TIconv converter(entry.systemName, "UTF-8");
  while (!text.empty()) {
    const int error = converter.Usable() ? converter.Convert(text, out) : EILSEQ;
    if (error == 0) break;
    const utf8::TSequence sequence = utf8::Next(text, 0);
    if (!converter.Usable() && sequence.character < 0x80) {
      out.push_back(text.front());
    } else if (entry.codePage == 1252 && sequence.character < 0x100 && IsUndefinedIn1252(sequence.character)) {
      out.push_back(static_cast<char>(sequence.character));
    } else {
      unrepresentable = sequence.character;
      return false;
    }
    text.remove_prefix(sequence.length);
  }
  if (converter.Usable()) converter.Finish(out);
  return true;
}

}  // namespace nx::platform
