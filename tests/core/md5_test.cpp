#include "core/md5.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// RFC 1321's test suite, the APOP example of RFC 1939, and bytes outside
// ASCII, through the system's library on either platform.
TEST(Md5Test, DigestsAsTheReferenceDoes) {
  struct Case {
    std::string bytes;
    const char* hex;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"1234567890123456789012345678901234567890123456789012345678901234567890"
       "1234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {"<1896.697170952@dbc.mtview.ca.us>tanstaaf",
       "c4c9334bac560ecc979e58001b3e22fb"},
      {std::string("\0\x83\x5c", 3), "d6278222214cf0c69838f8c075fb7cc8"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Md5Hex(c.bytes), c.hex) << c.bytes;
    EXPECT_EQ(Md5Digest(c.bytes).size(), 16u);
  }
}

}  // namespace
