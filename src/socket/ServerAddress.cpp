#include "socket/ServerAddress.h"

#include <charconv>

namespace nx {

namespace {

// Where the port's colon of server is, or npos.
std::size_t PortColon(const std::string& server) {
  if (server.starts_with('[')) {
    const std::size_t close = server.find(']');
    if (close == std::string::npos) return std::string::npos;
    return server.compare(close + 1, 1, ":") == 0 ? close + 1 : std::string::npos;
  }
  return server.find(':');
}

}  // namespace

std::string HostOfServer(const std::string& server) {
  if (server.starts_with('[')) {
    const std::size_t close = server.find(']');
    if (close != std::string::npos) return server.substr(1, close - 1);
  }
  return server.substr(0, server.find(':'));
}

std::uint16_t ExplicitPort(const std::string& server) {
  const std::size_t colon = PortColon(server);
  if (colon == std::string::npos) return 0;
  const std::string text = server.substr(colon + 1);
  const char* first = text.data();
  if (!text.empty() && text[0] == '+') ++first;
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || first == text.data() + text.size()) return 0;
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) % 65536);
}

std::string AddressText(const platform::SocketAddressIn& address) {
  if (address.family != platform::AddressFamilyInet6) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&address.address);
    return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." + std::to_string(bytes[2]) + "." +
           std::to_string(bytes[3]);
  }
  unsigned groups[8];
  for (int i = 0; i < 8; ++i) groups[i] = (unsigned{address.address6[2 * i]} << 8) | address.address6[2 * i + 1];
  // The longest run of two or more zero groups (the first of equal ones) becomes "::".
  int runStart = -1, runLength = 0;
  for (int i = 0; i < 8;) {
    int j = i;
    while (j < 8 && groups[j] == 0) ++j;
    if (j - i > runLength && j - i >= 2) runStart = i, runLength = j - i;
    i = j == i ? i + 1 : j;
  }
  std::string text = "[";
  for (int i = 0; i < 8; ++i) {
    if (i == runStart) {
      text += "::";
      i += runLength - 1;
      continue;
    }
    if (!text.ends_with(':') && text.size() > 1) text += ':';
    char digits[8];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, groups[i], 16);
    text.append(digits, end);
  }
  return text + "]";
}

}  // namespace nx
