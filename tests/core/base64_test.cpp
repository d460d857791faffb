/*
 * Each pair of bytes and text is encoded and then decoded both ways, including empty input, zero
 * bytes and high bytes. The decoder must return no value for text without its full padding, with
 * '=' in the wrong place or data after it, or with line breaks, blanks or characters outside the
 * standard alphabet.
 */
#include "core/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// RFC 4648's vectors, and bytes that only a byte-clean coder keeps.
TEST(Base64Test, EncodesAndDecodesBack) {
  struct Case {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\0user\0pass", 10), "AHVzZXIAcGFzcw=="},
      {"\x01", "AQ=="},
      {"\xff\xfe\xfd\x83\x5c", "//79g1w="},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Base64Encode(c.bytes), c.text) << c.text;
    EXPECT_EQ(Base64Decode(c.text), c.bytes) << c.text;
  }
}

TEST(Base64Test, RefusesWhatIsNotPaddedBase64) {
  for (const char* text :
       {"Zg", "Zg=", "Zm9", "Z===", "Zg=a", "Zm=v", "Zm9v\r\n", "Zm 9",
        "Zm-v", "Zg==Zg==", "===="}) {
    EXPECT_FALSE(Base64Decode(text).has_value()) << text;
  }
}

}  // namespace
