#include "codec/URLCodec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "core/Exception.h"
#include "../support/TestHelpers.h"
#include "TestSupport.h"

namespace nx {
namespace {

using test::MessageOf;

TEST(URLEncodeTextTest, EscapesAllButTheSafeCharacters) {
  struct Case {
    std::string text;
    std::string encoded;
  };
  const std::vector<Case> cases = {
      {"a b&c=d", "a+b%26c%3Dd"},
      {"\xE9", "%E9"},
      {"~", "%7E"},
      {"user@host$", "user@host$"},
      {"!$'()*-._@", "!$'()*-._@"},
      {"AZaz09", "AZaz09"},
      {std::string("\0\x7f\xff\n", 4), "%00%7F%FF%0A"},
      {"/?#%+,:;", "%2F%3F%23%25%2B%2C%3A%3B"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(URLEncodeText(c.text), c.encoded) << c.encoded;
}

TEST(URLDecodeTextTest, PlusEscapesAndPercentPairs) {
  struct Case {
    std::string text;
    std::string decoded;
  };
  // "%%" is taken as a pair before hexadecimal digits are looked for, so "%%41" gives "%" and then
  // the plain characters "41", not "A".
  const std::vector<Case> cases = {
      {"a+b%26c", "a b&c"},
      {"%41%42", "AB"},
      {"%%", "%"},
      {"%%41", "%41"},
      {"%e9", "\xE9"},
      {"%E9%eA", "\xE9\xEA"},
      {"%00", std::string("\0", 1)},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      {"++", "  "},
      {"%2B", "+"},
      // A "%" without two characters after it at the end stays.
      {"abc%", "abc%"},
      {"abc%4", "abc%4"},
      {"%", "%"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(URLDecodeText(c.text), c.decoded) << c.text;
}

TEST(URLDecodeTextTest, NonHexadecimalEscapeFailsTheWholeCall) {
  struct Case {
    std::string text;
    std::string message;
  };
  // The message quotes the two characters after "%" behind a "$", and the first bad escape
  // decides: "%x1%zz" reports "x1". A sign or a space is refused even where an integer parser
  // would accept it. The last message holds a zero byte, so its length of 34 is given explicitly.
  const std::vector<Case> cases = {
      {"%zz", "'$zz' is not a valid integer value"},
      {"ok%41%4g", "'$4g' is not a valid integer value"},
      {"%A%", "'$A%' is not a valid integer value"},
      {"%+1", "'$+1' is not a valid integer value"},
      {"% 1", "'$ 1' is not a valid integer value"},
      {"%x1%zz", "'$x1' is not a valid integer value"},
      {std::string("%\0z", 3), std::string("'$\0z' is not a valid integer value", 34)},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageOf<EConvertError>([&] { URLDecodeText(c.text); }), c.message) << c.text;
}

// Plain forms of the algorithms, for the differential tests.
std::string ReferenceEncode(const std::string& text) {
  std::string out;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const bool letterOrDigit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    // strchr also finds the terminating zero of its string, so without the test for 0 a zero byte
    // would pass as a safe character.
    if (letterOrDigit || (c != 0 && std::strchr("!$'()*-._@", c) != nullptr)) {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      // Room for "%", two digits and the terminating zero; c is unsigned, so 0xE9 prints as "%E9"
      // and not as a sign-extended number.
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", c);
      out += escape;
    }
  }
  return out;
}

// The decoded text, or the failure message.
std::variant<std::string, std::string> ReferenceDecode(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == '+') {
      out += ' ';
      ++i;
    } else if (s[i] != '%') {
      out += s[i++];
    } else if (i + 1 < s.size() && s[i + 1] == '%') {
      out += '%';
      i += 2;
    } else if (i + 2 < s.size()) {
      const std::string pair = s.substr(i + 1, 2);
      // Both characters are tested first because std::stoi is more lenient: it would take "+1" or
      // " 1" as 1 and stop at the "g" of "4g".
      if (!std::isxdigit(static_cast<unsigned char>(pair[0])) || !std::isxdigit(static_cast<unsigned char>(pair[1]))) {
        return std::variant<std::string, std::string>(std::in_place_index<1>,
                                                      "'$" + pair + "' is not a valid integer value");
      }
      out += static_cast<char>(std::stoi(pair, nullptr, 16));
      i += 3;
    } else {
      // Reached when fewer than two characters follow the "%". The rest is copied as it stands:
      // "abc%4" keeps "%4", and in a final "%+" the plus does not become a space.
      out += s.substr(i);
      break;
    }
  }
  return std::variant<std::string, std::string>(std::in_place_index<0>, out);
}

std::string RandomUrlText(std::mt19937& random) {
  static const std::string pieces("%%%+ aF9g0zZ.~@$\xE9\x00", 18);
  std::uniform_int_distribution<int> length(0, 80);
  // The upper bound is inclusive, so there is one result more than there are pieces; it stands for
  // a byte drawn from the full range.
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size());
  std::uniform_int_distribution<int> byte(0, 255);
  std::string text;
  for (int n = length(random); n > 0; --n) {
    const std::size_t p = pick(random);
    text += p == pieces.size() ? static_cast<char>(byte(random)) : pieces[p];
  }
  return text;
}

// The codec runs on its slot tables and marked windows, and on its SSSE3 and AVX2 blocks.
class URLCodecPaths : public test::KernelPaths {};

INSTANTIATE_TEST_SUITE_P(Paths, URLCodecPaths, test::KernelPathValues(), test::KernelPathName);

TEST_P(URLCodecPaths, FastPathsMatchPlainAlgorithm) {
  for (unsigned seed : {1u, 2u, 3u, 20261215u}) {
    std::mt19937 random(seed);
    for (int i = 0; i < 5000; ++i) {
      const std::string text = RandomUrlText(random);
      ASSERT_EQ(URLEncodeText(text), ReferenceEncode(text)) << "seed " << seed << " case " << i;
      const auto expected = ReferenceDecode(text);
      try {
        const std::string decoded = URLDecodeText(text);
        ASSERT_EQ(expected.index(), 0u) << "seed " << seed << " case " << i << " should fail";
        ASSERT_EQ(decoded, std::get<0>(expected)) << "seed " << seed << " case " << i;
      } catch (const EConvertError& e) {
        ASSERT_EQ(expected.index(), 1u) << "seed " << seed << " case " << i << ": " << e.Message();
        ASSERT_EQ(e.Message(), std::get<1>(expected)) << "seed " << seed << " case " << i;
      }
    }
  }
}

// Long text made of whole escapes ("%%", "%XY" in either case), "+", and plain bytes, with now
// and then a broken escape, and sometimes a "%" or "%X" at the very end; long enough that escapes
// fall at every offset of the decoder's wide steps and across their ends.
std::string RandomEscapedText(std::mt19937& random, bool withBroken) {
  static const std::string hex = "0123456789abcdefABCDEF";
  std::uniform_int_distribution<int> length(0, 700);
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> byte(0, 255);
  auto hexDigit = [&] { return hex[random() % hex.size()]; };
  std::string text;
  for (int n = length(random); n > 0; --n) {
    // Out of 100: 8 for "%XY", 2 for "%%", 4 for "+" and 1 for a broken escape. When broken ones
    // are not wanted, that 1 falls through to the plain bytes.
    const int kind = percent(random);
    if (kind < 8) {
      text += '%';
      text += hexDigit();
      text += hexDigit();
    } else if (kind < 10) {
      text += "%%";
    } else if (kind < 14) {
      text += '+';
    } else if (kind < 15 && withBroken) {
      text += '%';
      text += static_cast<char>(byte(random));
      text += static_cast<char>(byte(random));
    } else {
      const char plain = static_cast<char>(byte(random));
      // A stray "%" would start an escape with whatever comes next, so it is replaced. Without
      // broken escapes the text therefore decodes without failure.
      text += plain == '%' ? '+' : plain;
    }
  }
  const int end = percent(random);
  if (end < 10) text += '%';
  else if (end < 20) text += std::string("%") + hexDigit();
  return text;
}

TEST_P(URLCodecPaths, LongTextsDecodeAsThePlainAlgorithmDoes) {
  std::mt19937 random(7);
  for (int i = 0; i < 6000; ++i) {
    const std::string text = RandomEscapedText(random, i % 2 == 1);
    const auto expected = ReferenceDecode(text);
    std::string decoded = "left from before";
    try {
      URLDecodeText(text, decoded);
      ASSERT_EQ(expected.index(), 0u) << "case " << i << " should fail";
      ASSERT_EQ(decoded, std::get<0>(expected)) << "case " << i;
    } catch (const EConvertError& e) {
      ASSERT_EQ(expected.index(), 1u) << "case " << i << ": " << e.Message();
      ASSERT_EQ(e.Message(), std::get<1>(expected)) << "case " << i;
    }
  }
}

TEST_P(URLCodecPaths, EveryByteRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(URLDecodeText(URLEncodeText(all)), all);
}

}  // namespace
}  // namespace nx
