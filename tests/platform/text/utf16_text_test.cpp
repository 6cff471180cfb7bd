// UTF-16 to UTF-8 and back, every pair of bytes kept.

#include "platform/text/utf16_text.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using platform::ByteOrder;

struct Utf16Case {
  std::string utf16;  // little-endian
  std::string utf8;
};

TEST(Utf16TextTest, ConvertsBothWaysInEitherByteOrder) {
  using namespace std::string_literals;
  const Utf16Case cases[] = {
      {""s, ""},
      {"[\0S\0]\0\r\0\n\0"s, "[S]\r\n"},
      {"\xF6\0"s, "\xC3\xB6"},                    // ö
      {"\x1C\x04\x3E\x04"s, "\xD0\x9C\xD0\xBE"},  // Мо
      {"\x2A\x21"s, "\xE2\x84\xAA"},              // the Kelvin sign
      {"\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80"},  // a surrogate pair
      {"\x3D\xD8"s, "\xED\xA0\xBD"},              // a high surrogate alone
      {"\x00\xDEx\0"s, "\xED\xB8\x80x"},          // a low surrogate alone
      {"\x3D\xD8\x3D\xD8\x00\xDE"s, "\xED\xA0\xBD\xF0\x9F\x98\x80"},
      {"\0\0a\0"s, "\0a"s},  // a NUL is a character
  };
  for (const Utf16Case& c : cases) {
    EXPECT_EQ(platform::Utf16ToUtf8(c.utf16, ByteOrder::kLittleEndian), c.utf8);
    EXPECT_EQ(platform::Utf8ToUtf16(c.utf8, ByteOrder::kLittleEndian), c.utf16);
    std::string big = c.utf16;
    for (std::size_t i = 0; i + 1 < big.size(); i += 2) std::swap(big[i], big[i + 1]);
    EXPECT_EQ(platform::Utf16ToUtf8(big, ByteOrder::kBigEndian), c.utf8);
    EXPECT_EQ(platform::Utf8ToUtf16(c.utf8, ByteOrder::kBigEndian), big);
  }
}

TEST(Utf16TextTest, OddByteAndInvalidUtf8) {
  using namespace std::string_literals;
  EXPECT_EQ(platform::Utf16ToUtf8("a\0b"s, ByteOrder::kLittleEndian), "a");
  // A byte that begins no UTF-8 character is U+FFFD.
  EXPECT_EQ(platform::Utf8ToUtf16("\xFFz", ByteOrder::kLittleEndian), "\xFD\xFFz\0"s);
  EXPECT_EQ(platform::Utf8ToUtf16("\xC3", ByteOrder::kLittleEndian), "\xFD\xFF"s);
}

}  // namespace
