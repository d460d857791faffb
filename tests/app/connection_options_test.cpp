// The port, TLS and CA file settings, "--help" and "--version": how the
// switches and INI keys fill them, and which values a run may connect with.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/connection_settings.h"
#include "app/options.h"
#include "core/exception.h"

namespace {

using Args = std::vector<std::string>;

// Serves INI files from memory by name; a name missing from the map loads as absent.
class MapIniSource : public TIniSource {
 public:
  explicit MapIniSource(std::map<std::string, std::string> files)
      : files_(std::move(files)) {}
  std::optional<std::string> Load(const std::string& name) override {
    auto found = files_.find(name);
    if (found == files_.end())
      return std::nullopt;
    return found->second;
  }

 private:
  std::map<std::string, std::string> files_;
};

// "port=<n or ->" "tls=[...]" "ca=[...]" and the password, which shows
// what a consumed value went to.
std::string Describe(const Args& args,
                     const std::map<std::string, std::string>& files = {}) {
  // INI files are read before switches are applied, so a switch overrides the same key from a
  // file.
  TRunSettings s;
  MapIniSource source(files);
  ReadIniFiles(args, source, s);
  ApplySwitches(args, s);
  // An unset port prints as "-", which keeps an absent port apart from 0.
  return "port=" + (s.Port ? std::to_string(*s.Port) : std::string("-")) +
         " tls=[" + s.TLS + "] ca=[" + s.CAFile + "] p=[" + s.Password + "]";
}

// Each row gives the arguments and the port, TLS mode, CA file and password they leave. A later
// switch overrides an earlier one, so "--starttls --tls" ends implicit. "0x6E" is read as
// hexadecimal and gives 110.
TEST(ConnectionOptionsTest, SwitchesAreWholeArgumentsAndTakeTheNextOne) {
  struct Case {
    Args args;
    const char* expected;
  } cases[] = {
      {{}, "port=- tls=[] ca=[] p=[]"},
      {{"--port", "995"}, "port=995 tls=[] ca=[] p=[]"},
      {{"--port", "0x6E"}, "port=110 tls=[] ca=[] p=[]"},
      // Range is checked when connecting, not here.
      {{"--port", "70000"}, "port=70000 tls=[] ca=[] p=[]"},
      {{"--tls"}, "port=- tls=[implicit] ca=[] p=[]"},
      {{"--starttls"}, "port=- tls=[starttls] ca=[] p=[]"},
      {{"--starttls", "--tls"}, "port=- tls=[implicit] ca=[] p=[]"},
      {{"--cafile", "ca.pem"}, "port=- tls=[] ca=[ca.pem] p=[]"},
      // A consumed value is never a switch itself.
      {{"-p", "--tls"}, "port=- tls=[] ca=[] p=[--tls]"},
      {{"--cafile", "--starttls"}, "port=- tls=[] ca=[--starttls] p=[]"},
      {{"--cafile", "-p", "x"}, "port=- tls=[] ca=[-p] p=[]"},
      {{"--cafile"}, "port=- tls=[] ca=[] p=[]"},
      // Never matched by prefix, nor by their first two bytes.
      {{"--tlsv1", "--port=995", "--Tls", "--"}, "port=- tls=[] ca=[] p=[]"},
  };
  // The arguments are printed with a failing row so it can be told apart.
  for (const Case& c : cases) {
    EXPECT_EQ(Describe(c.args), c.expected) << ::testing::PrintToString(c.args);
  }
}

// A bad port value raises instead of being ignored. The cases are non-digits, a missing value, a
// number past the 32-bit range, and "-s", which is taken as the value and not as a switch. A lone
// "--cafile", by contrast, leaves the CA file empty without raising.
TEST(ConnectionOptionsTest, MalformedPortIsAConversionError) {
  for (const Args& args :
       {Args{"--port", "abc"}, Args{"--port"}, Args{"--port", "99999999999"},
        Args{"--port", "-s"}}) {
    EXPECT_THROW(Describe(args), EConvertError)
        << ::testing::PrintToString(args);
  }
}

TEST(ConnectionOptionsTest, EveryIniFileSetsTheKeysOrTheirDefaults) {
  // 0x3E3 is 995 in hexadecimal, as the first row expects; "995x" is not a number, so that port
  // stays absent while the TLS key in the same file still applies.
  const std::map<std::string, std::string> files = {
      {"tls.ini", "[VELDIN]\nPort=0x3E3\nTLS=starttls\nCAFile=/etc/ca.pem\n"},
      {"bad-port.ini", "[VELDIN]\nPort=995x\nTLS=implicit\n"},
      {"zero.ini", "[VELDIN]\nPort=0\n"},
      {"none.ini", "[VELDIN]\nUSER=u\n"},
  };
  struct Case {
    Args args;
    const char* expected;
  } cases[] = {
      {{"-i", "tls.ini"}, "port=995 tls=[starttls] ca=[/etc/ca.pem] p=[]"},
      {{"-i", "tls.ini", "-i", "none.ini"}, "port=- tls=[] ca=[] p=[]"},
      // A malformed number is absent, as with every INI number.
      {{"-i", "bad-port.ini"}, "port=- tls=[implicit] ca=[] p=[]"},
      {{"-i", "zero.ini"}, "port=0 tls=[] ca=[] p=[]"},
      {{"-i", "tls.ini", "--tls", "--port", "2995"},
       "port=2995 tls=[implicit] ca=[/etc/ca.pem] p=[]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Describe(c.args, files), c.expected)
        << ::testing::PrintToString(c.args);
  }
}

// A bad port or TLS value leaves the client as it was: port 7, TLS None and an empty CA file. A
// good pair sets all three, the port falling back to 995 for implicit TLS and to 110 otherwise.
// TLS names match without case, but a leading space fails.
TEST(ConnectionSettingsTest, UsableValuesReachTheClientOthersNothing) {
  struct Case {
    const char* tls;
    std::optional<std::int32_t> port;
    bool usable;
    TIdTLSMode mode;
    std::int32_t client_port;
  } cases[] = {
      {"", std::nullopt, true, TIdTLSMode::None, 110},
      {"no", std::nullopt, true, TIdTLSMode::None, 110},
      {"NO", 2110, true, TIdTLSMode::None, 2110},
      {"implicit", std::nullopt, true, TIdTLSMode::Implicit, 995},
      {"Implicit", 110, true, TIdTLSMode::Implicit, 110},
      {"starttls", std::nullopt, true, TIdTLSMode::StartTLS, 110},
      {"STARTTLS", 1, true, TIdTLSMode::StartTLS, 1},
      {"", 65535, true, TIdTLSMode::None, 65535},
      {"", 0, false, TIdTLSMode::None, 7},
      {"", 65536, false, TIdTLSMode::None, 7},
      {"implicit", 70000, false, TIdTLSMode::None, 7},
      {"", -1, false, TIdTLSMode::None, 7},
      {"yes", std::nullopt, false, TIdTLSMode::None, 7},
      {"tls", std::nullopt, false, TIdTLSMode::None, 7},
      {" implicit", std::nullopt, false, TIdTLSMode::None, 7},
  };
  for (const Case& c : cases) {
    TRunSettings settings;
    settings.TLS = c.tls;
    settings.Port = c.port;
    settings.CAFile = "ca.pem";
    TIdPOP3 client;
    // 7 is a port that no usable row produces, so it shows that a rejected row writes nothing.
    client.Port = 7;
    const std::string row = std::string("tls=[") + c.tls + "] port=" +
                            (c.port ? std::to_string(*c.port) : "-");
    EXPECT_EQ(ApplyConnectionSettings(settings, client), c.usable) << row;
    EXPECT_EQ(client.TLS, c.mode) << row;
    EXPECT_EQ(client.Port, c.client_port) << row;
    // The CA file reaches the client only together with a usable port and TLS mode.
    EXPECT_EQ(client.CAFile, c.usable ? "ca.pem" : "") << row;
  }
}

TEST(InfoRequestTest, OnlyWholeArgumentsThatAreNoValues) {
  struct Case {
    Args args;
    TInfoRequest expected;
  } cases[] = {
      {{"--help"}, TInfoRequest::kHelp},
      {{"--version"}, TInfoRequest::kVersion},
      {{"-n", "--version", "--help"}, TInfoRequest::kVersion},
      {{"-r", "abc", "--help"}, TInfoRequest::kHelp},
      {{"-p", "--help"}, TInfoRequest::kNone},
      {{"--cafile", "--version"}, TInfoRequest::kNone},
      {{"-h"}, TInfoRequest::kNone},
      {{"--helpme", "-help", "--Version"}, TInfoRequest::kNone},
  };
  // Only whole arguments in switch position count: a value taken by "-p" or "--cafile" is not a
  // request, and "-h", "-help" or a different case never match.
  for (const Case& c : cases) {
    EXPECT_EQ(FindInfoRequest(c.args), c.expected)
        << ::testing::PrintToString(c.args);
  }
}

}  // namespace
