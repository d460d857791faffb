// Reading the CAFile: its bytes as they are, and a refusal for every path
// that is not a readable file.
#include "net/tls/ca_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "net/exceptions.h"

namespace {

// A folder of its own under the system's temporary folder, removed after
// the test: other builds' tests may run at the same time.
class CAFileTest : public ::testing::Test {
 protected:
  CAFileTest()
      : dir_(std::filesystem::temp_directory_path() /
             ("veldin-ca-file-" + std::to_string(std::random_device{}()))) {
    std::filesystem::create_directories(dir_);
  }
  ~CAFileTest() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  std::filesystem::path dir_;
};

TEST_F(CAFileTest, BytesComeBackUnchanged) {
  // CR LF, a NUL, a Ctrl-Z and more than one read's worth: a text-mode or
  // C-string read would change or cut them.
  std::string bytes = "-----BEGIN CERTIFICATE-----\r\nMIIB\r\n";
  bytes += std::string("\0\x1a\xff", 3);
  bytes += std::string(10000, 'A') + "\n-----END CERTIFICATE-----\r\n";
  EXPECT_EQ(ReadCAFile(Write("bundle.pem", bytes)), bytes);
  EXPECT_EQ(ReadCAFile(Write("empty.pem", "")), "");
}

TEST_F(CAFileTest, UnreadablePathsAreRefused) {
  const std::string existing = Write("ca.pem", "text");
  const std::string cases[] = {
      (dir_ / "missing.pem").string(),
      dir_.string(),
      existing + std::string("\0.txt", 5),
  };
  for (const std::string& path : cases)
    EXPECT_THROW(ReadCAFile(path), EIdTLSError) << path;
}

}  // namespace
