// INI files opened from disk through the platform's reader. Whatever reads
// the text, integers and Booleans follow the program's own conversion.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/ini_file.h"
#include "app/options.h"
#include "app/settings.h"

namespace {

namespace fs = std::filesystem;

// A scratch folder that is the current directory while a test runs, so
// relative names are looked up there.
class IniSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    folder_ = fs::temp_directory_path() /
              ("veldin-ini-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder_ / "folder.ini");
    fs::current_path(folder_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }

  static void Write(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }

  // Opens a file holding `text` by a name relative to the current directory.
  std::unique_ptr<TIniReader> OpenWith(const std::string& text) {
    Write("veldin.ini", text);
    return source_.Open("veldin.ini");
  }

  TIniFileSource source_;

 private:
  fs::path previous_;
  fs::path folder_;
};

TEST_F(IniSourceTest, OnlyAnExistingFileOpens) {
  EXPECT_EQ(source_.Open("absent.ini"), nullptr);
  EXPECT_EQ(source_.Open(""), nullptr);
  EXPECT_EQ(source_.Open("folder.ini"), nullptr) << "a directory";
  Write("empty.ini", "");
  EXPECT_NE(source_.Open("empty.ini"), nullptr);
}

// A bare name must reach the reader as a full path: the system's reader
// would otherwise look for it in a folder of its own.
TEST_F(IniSourceTest, ARelativeNameIsReadInTheCurrentDirectory) {
  const auto ini = OpenWith("[VELDIN]\r\nSERVER=pop.example\r\n");
  ASSERT_NE(ini, nullptr);
  EXPECT_EQ(ini->ReadString("VELDIN", "SERVER", ""), "pop.example");
  EXPECT_EQ(ini->ReadString("VELDIN", "USER", "none"), "none");
  EXPECT_EQ(ini->ReadString("OTHER", "SERVER", "none"), "none");
}

TEST_F(IniSourceTest, LongValuesAreCutTo2047Bytes) {
  const auto ini =
      OpenWith("[VELDIN]\r\nBoundary=" + std::string(3000, 'x') + "\r\n");
  ASSERT_NE(ini, nullptr);
  EXPECT_EQ(ini->ReadString("VELDIN", "Boundary", ""), std::string(2047, 'x'));
}

// Values on which a system's own integer reading would disagree with the
// program's rules.
TEST_F(IniSourceTest, NumbersFollowTheProgramsConversion) {
  struct Row {
    const char* value;
    std::int32_t timeout;
    bool flag;
  };
  const Row rows[] = {
      {"0X1e", 30, true},   {"$1E", 30, true},         {"12abc", -7, false},
      {"1.5", -7, false},   {"2147483648", -7, false}, {"yes", -7, false},
      {"  42  ", 42, true}, {"-1", -1, true},          {"0", 0, false},
      {"", -7, false},
  };
  for (const Row& row : rows) {
    const auto ini = OpenWith(std::string("[VELDIN]\r\nTimeout=") + row.value +
                              "\r\nGetNumOnly=" + row.value + "\r\n");
    ASSERT_NE(ini, nullptr);
    EXPECT_EQ(ini->ReadInteger("VELDIN", "Timeout", -7), row.timeout)
        << "'" << row.value << "'";
    EXPECT_EQ(ini->ReadBool("VELDIN", "GetNumOnly", false), row.flag)
        << "'" << row.value << "'";
  }
}

// The sample shipped with veldin.exe, read where it lies (by its full path,
// from the test's own directory): its keys must be the program's, and its
// commented-out lines must stay out of the settings.
TEST(IniSampleTest, TheShippedSampleGivesTheSettingsItsCommentsDescribe) {
  TIniFileSource source;
  const auto ini = source.Open(VELDIN_INI_SAMPLE);
  ASSERT_NE(ini, nullptr) << VELDIN_INI_SAMPLE;
  TRunSettings settings;
  ApplyIni(*ini, settings);
  EXPECT_EQ(settings.Host, "pop.example.net");
  EXPECT_EQ(settings.UserId, "batch");
  EXPECT_EQ(settings.Password, "secret");
  EXPECT_EQ(settings.TLS, "implicit");
  EXPECT_EQ(settings.Port, std::nullopt);
  EXPECT_EQ(settings.CAFile, "");
  EXPECT_EQ(settings.Interval, 30000u);
  EXPECT_FALSE(settings.GetNumOnly || settings.GetHeaderOnly || settings.GetMailSize ||
               settings.DelServerFile);
  EXPECT_EQ(settings.NumOfRcv, 0);
  EXPECT_EQ(settings.Boundary, std::string(62, '-'));
  // The examples left as comments: the login, the family, pipelining and
  // the UIDL file all keep their defaults.
  EXPECT_EQ(settings.Auth, "");
  EXPECT_EQ(settings.PasswordFile + settings.PasswordCommand, "");
  EXPECT_EQ(settings.OAuthTokenURL + settings.OAuthClientId +
                settings.OAuthClientSecretFile + settings.OAuthScope,
            "");
  EXPECT_EQ(settings.AddressFamily, 0);
  EXPECT_FALSE(settings.Pipelining);
  EXPECT_EQ(settings.UidlFile, "");
}

}  // namespace
