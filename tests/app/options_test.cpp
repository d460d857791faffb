/*
 * Tests how command-line arguments and INI files fill TRunSettings. Parse calls ReadIniFiles,
 * which scans the arguments for -i names and loads each through a TIniSource, and then
 * ApplySwitches; this order lets switches override INI values wherever -i stands. FakeIniSource
 * serves INI text from a map and records every name asked for. The Describe helpers flatten the
 * settings into one string, so each table row states a whole expected result. Parameterised suites
 * cover the short switches and bad numbers, and table tests cover INI precedence, the long
 * switches, the login sources and the info requests.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/exception.h"

namespace {

using Args = std::vector<std::string>;

// INI files by name; names not in the map do not exist.
class FakeIniSource : public TIniSource {
 public:
  explicit FakeIniSource(std::map<std::string, std::string> files)
      : files_(std::move(files)) {}
  // Records the name before the lookup, so names that do not exist show in loaded too. A missing
  // name gives nullptr, and ReadIniFiles then leaves the settings as they were. Found text is
  // parsed by a real TIniFile.
  std::unique_ptr<TIniReader> Open(const std::string& name) override {
    loaded.push_back(name);
    auto found = files_.find(name);
    if (found == files_.end()) {
      return nullptr;
    }
    return std::make_unique<TIniFile>(found->second);
  }
  // Every name passed to Open, in call order, repeats included.
  std::vector<std::string> loaded;

 private:
  std::map<std::string, std::string> files_;
};

// Files are taken by value because the fake keeps the map. With the default of no files, any -i
// names a missing file.
TRunSettings Parse(const Args& args,
                   std::map<std::string, std::string> files = {}) {
  // The defaults are what the "none" row shows: Interval 60000, NumOfRcv 0, every flag off and
  // every string empty.
  TRunSettings settings;
  FakeIniSource source(std::move(files));
  ReadIniFiles(args, source, settings);
  ApplySwitches(args, settings);
  return settings;
}

// A compact picture of every setting, so a table row can state all of it.
std::string Describe(const TRunSettings& s) {
  // Flags print as n, h, m and d in that order, or "-" when off. Interval is in milliseconds, so
  // "-t 30" shows as t=30000.
  return std::string(s.GetNumOnly ? "n" : "-") + (s.GetHeaderOnly ? "h" : "-") +
         (s.GetMailSize ? "m" : "-") + (s.DelServerFile ? "d" : "-") +
         " r=" + std::to_string(s.NumOfRcv) +
         " t=" + std::to_string(s.Interval) + " b=[" + s.Boundary + "] s=[" +
         s.Host + "] u=[" + s.UserId + "] p=[" + s.Password + "]";
}

// name labels the generated test, args are the arguments and expected is the Describe text.
struct SwitchCase {
  const char* name;
  Args args;
  const char* expected;
};

class SwitchTest : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(SwitchTest, SetsSettings) {
  EXPECT_EQ(Describe(Parse(GetParam().args)), GetParam().expected);
}

// A short switch matches on its first two characters, with case significant. A value always comes
// from the next argument, even one starting with "-", and never from the rest of the switch. "-s"
// at the end is ignored. In this pass "-i" takes no value, so the "-d" after it still deletes.
// Numbers allow a leading blank and a $ hex prefix ($10 is 16), and -t seconds are multiplied by
// 1000, up to 4294967.
INSTANTIATE_TEST_SUITE_P(
    Cases, SwitchTest,
    ::testing::Values(
        SwitchCase{"none", {}, "---- r=0 t=60000 b=[] s=[] u=[] p=[]"},
        SwitchCase{"flags",
                   {"-d", "-n", "-h", "-m"},
                   "nhmd r=0 t=60000 b=[] s=[] u=[] p=[]"},
        SwitchCase{"first_two_chars",
                   {"-delete", "-nx", "-help", "-more"},
                   "nhmd r=0 t=60000 b=[] s=[] u=[] p=[]"},
        SwitchCase{"case_matters",
                   {"-D", "-N", "-H", "-M", "-S", "x"},
                   "---- r=0 t=60000 b=[] s=[] u=[] p=[]"},
        SwitchCase{
            "too_short", {"-", "d"}, "---- r=0 t=60000 b=[] s=[] u=[] p=[]"},
        SwitchCase{"values",
                   {"-s", "host", "-u", "user", "-p", "pw", "-b", "==", "-r",
                    "2", "-t", "30"},
                   "---- r=2 t=30000 b=[==] s=[host] u=[user] p=[pw]"},
        SwitchCase{"value_from_next_not_rest",
                   {"-bXYZ", "sep"},
                   "---- r=0 t=60000 b=[sep] s=[] u=[] p=[]"},
        SwitchCase{"value_looks_like_switch",
                   {"-b", "-d"},
                   "---- r=0 t=60000 b=[-d] s=[] u=[] p=[]"},
        SwitchCase{"negative_number_consumed",
                   {"-r", "-3", "-n"},
                   "n--- r=-3 t=60000 b=[] s=[] u=[] p=[]"},
        SwitchCase{"value_missing_at_end",
                   {"-n", "-s"},
                   "n--- r=0 t=60000 b=[] s=[] u=[] p=[]"},
        SwitchCase{"later_wins",
                   {"-s", "a", "-s", "b"},
                   "---- r=0 t=60000 b=[] s=[b] u=[] p=[]"},
        SwitchCase{"unknown_ignored",
                   {"x", "-z", "-u", "me"},
                   "---- r=0 t=60000 b=[] s=[] u=[me] p=[]"},
        SwitchCase{"ini_name_is_own_argument",
                   {"-i", "-d"},
                   "---d r=0 t=60000 b=[] s=[] u=[] p=[]"},
        SwitchCase{"leading_blank_number",
                   {"-r", " 7"},
                   "---- r=7 t=60000 b=[] s=[] u=[] p=[]"},
        SwitchCase{"hex_number",
                   {"-r", "$10"},
                   "---- r=16 t=60000 b=[] s=[] u=[] p=[]"},
        SwitchCase{
            "timeout_zero", {"-t", "0"}, "---- r=0 t=0 b=[] s=[] u=[] p=[]"},
        SwitchCase{"timeout_largest",
                   {"-t", "4294967"},
                   "---- r=0 t=4294967000 b=[] s=[] u=[] p=[]"},
        SwitchCase{"bytes_kept",
                   {"-b", "\x83\x5c\r"},
                   "---- r=0 t=60000 b=[\x83\x5c\r] s=[] u=[] p=[]"}),
    [](const auto& info) { return std::string(info.param.name); });

// name labels the test, and args are the arguments that must fail.
struct BadNumberCase {
  const char* name;
  Args args;
  const char* quoted;  // the text the message names
};

class BadNumberTest : public ::testing::TestWithParam<BadNumberCase> {};

// Only the text before the first blank is compared, which is the quoted argument; a missing value
// is quoted as ''. ClassName must also name EConvertError.
TEST_P(BadNumberTest, RaisesConversionErrorForArgument) {
  const BadNumberCase& c = GetParam();
  try {
    Parse(c.args);
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message().substr(0, e.Message().find(' ')),
              std::string("'") + c.quoted + "'");
    EXPECT_STREQ(e.ClassName(), "EConvertError");
  }
}

// -r takes a signed 32-bit number, so 2147483648 is out of range. -t takes non-negative seconds
// whose milliseconds must fit in 32 bits: 4294968 gives 4294968000, above 4294967295, so it is
// refused while 4294967 passes.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadNumberTest,
    ::testing::Values(
        BadNumberCase{"letters", {"-r", "abc"}, "abc"},
        BadNumberCase{"digit_then_letter", {"-r", "7a"}, "7a"},
        BadNumberCase{"missing_r", {"-r"}, ""},
        BadNumberCase{"missing_t", {"-t"}, ""},
        BadNumberCase{"r_out_of_range", {"-r", "2147483648"}, "2147483648"},
        BadNumberCase{"t_letters", {"-t", "1s"}, "1s"},
        BadNumberCase{"t_negative", {"-t", "-1"}, "-1"},
        BadNumberCase{"t_above_32_bits", {"-t", "4294968"}, "4294968"},
        BadNumberCase{
            "t_huge", {"-t", "9223372036854775807"}, "9223372036854775807"}),
    [](const auto& info) { return std::string(info.param.name); });

// a.ini sets every key that a short switch can set. INI numbers read 0x hex, and Timeout is taken
// as milliseconds, so 0x3E8 gives t=1000, while -t 5 gives 5000. GetNumOnly=yes is not a number,
// so the flag stays off. A missing second file changes nothing.
TEST(IniOptionsTest, IniValuesAndSwitchesOverride) {
  const std::map<std::string, std::string> files = {
      {"a.ini",
       "[VELDIN]\nSERVER=srv\nUSER=u\nPASSWORD=p\nBoundary=--\nNumOfRcv=3\n"
       "Timeout=0x3E8\nDelServerFile=1\nGetHeaderOnly=1\nGetMailSize=0\n"
       "GetNumOnly=yes\n"},
      {"b.ini", "[VELDIN]\nUSER=second\n"},
  };
  struct Case {
    Args args;
    const char* expected;
  } cases[] = {
      {{"-i", "a.ini"}, "-h-d r=3 t=1000 b=[--] s=[srv] u=[u] p=[p]"},
      // Switches come after every INI file wherever "-i" stands.
      {{"-s", "cmd", "-i", "a.ini"},
       "-h-d r=3 t=1000 b=[--] s=[cmd] u=[u] p=[p]"},
      // A second file replaces every value, absent keys by their defaults.
      {{"-i", "a.ini", "-i", "b.ini"},
       "---- r=0 t=60000 b=[] s=[] u=[second] p=[]"},
      {{"-i", "missing.ini"}, "---- r=0 t=60000 b=[] s=[] u=[] p=[]"},
      {{"-i", "a.ini", "-i", "missing.ini"},
       "-h-d r=3 t=1000 b=[--] s=[srv] u=[u] p=[p]"},
      {{"-i", "a.ini", "-t", "5"},
       "-h-d r=3 t=5000 b=[--] s=[srv] u=[u] p=[p]"},
      // A flag from the file stays set.
      {{"-i", "a.ini", "-n"}, "nh-d r=3 t=1000 b=[--] s=[srv] u=[u] p=[p]"},
      // A password that begins with "-i" also names an INI file in pass 1.
      {{"-p", "-ipw", "a.ini"},
       "-h-d r=3 t=1000 b=[--] s=[srv] u=[u] p=[-ipw]"},
  };
  for (const Case& c : cases) {
    // PrintToString labels the failing row with its whole argument list.
    EXPECT_EQ(Describe(Parse(c.args, files)), c.expected)
        << ::testing::PrintToString(c.args);
  }
}

// ReadIniFiles alone. Every argument beginning with -i, even another switch's value, names the
// argument after it. That name is then scanned too, so in "-s -i -i q" both "-i" and "q" are
// opened. A -i at the end names the empty string. IniFileName ends as the last name asked for.
TEST(IniOptionsTest, LooksUpEveryIniNameInOrder) {
  struct Case {
    Args args;
    std::vector<std::string> loaded;
  } cases[] = {
      {{"-i"}, {""}},
      {{"-i", "x", "-iy", "z"}, {"x", "z"}},
      {{"-s", "-i", "-i", "q"}, {"-i", "q"}},
      {{"-d"}, {}},
  };
  for (const Case& c : cases) {
    TRunSettings settings;
    FakeIniSource source({});
    ReadIniFiles(c.args, source, settings);
    EXPECT_EQ(source.loaded, c.loaded) << ::testing::PrintToString(c.args);
    // IniFileName is not asserted when no name was asked for.
    if (!c.loaded.empty()) {
      EXPECT_EQ(settings.IniFileName, c.loaded.back());
    }
  }
}

// ApplyIni reads a parsed TIniFile directly. Timeout=-1 is stored in the unsigned Interval and
// comes out as 4294967295.
TEST(IniOptionsTest, NegativeIniTimeoutWrapsToUnsigned) {
  TRunSettings settings;
  ApplyIni(TIniFile("[VELDIN]\nTimeout=-1\n"), settings);
  EXPECT_EQ(settings.Interval, 4294967295u);
}

// The connection settings and the password, which shows what a consumed
// value went to.
std::string DescribeConnection(const Args& args,
                               std::map<std::string, std::string> files = {}) {
  const TRunSettings s = Parse(args, std::move(files));
  // Port is optional: "-" means no port was set, which differs from a set port 0.
  return "port=" + (s.Port ? std::to_string(*s.Port) : std::string("-")) +
         " tls=[" + s.TLS + "] ca=[" + s.CAFile + "] p=[" + s.Password + "]";
}

// Long switches match whole arguments only, with case significant. --port reads 0x hex, so 0x6E is
// 110. Of --starttls and --tls, the later one sets TLS last and wins. --cafile at the end leaves
// the CA file empty.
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
  for (const Case& c : cases) {
    EXPECT_EQ(DescribeConnection(c.args), c.expected) << ::testing::PrintToString(c.args);
  }
}

// AddressFamily stays 0 unless set. Of --ipv4 and --ipv6 the last given wins. A file without the
// key resets it to 0, and a switch overrides any file.
TEST(ConnectionOptionsTest, AddressFamilyFromSwitchesAndIni) {
  const std::map<std::string, std::string> files = {
      {"six.ini", "[VELDIN]\nAddressFamily=6\n"},
      {"four.ini", "[VELDIN]\nAddressFamily=4\n"},
      {"odd.ini", "[VELDIN]\nAddressFamily=5\n"},
      {"word.ini", "[VELDIN]\nAddressFamily=ipv6\n"},
      {"none.ini", "[VELDIN]\nUSER=u\n"},
  };
  struct Case {
    Args args;
    std::int32_t family;
  } cases[] = {
      {{}, 0},
      {{"--ipv4"}, 4},
      {{"--ipv6"}, 6},
      {{"--ipv4", "--ipv6"}, 6},
      {{"--ipv6", "--ipv4"}, 4},
      // Whole arguments only; a consumed value is never one.
      {{"--ipv", "--ipv66", "-p", "--ipv6"}, 0},
      {{"-i", "six.ini"}, 6},
      {{"-i", "four.ini"}, 4},
      // Checked when connecting, not here.
      {{"-i", "odd.ini"}, 5},
      // A malformed number takes the default, as with every INI number.
      {{"-i", "word.ini"}, 0},
      {{"-i", "six.ini", "-i", "none.ini"}, 0},
      {{"-i", "six.ini", "--ipv4"}, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parse(c.args, files).AddressFamily, c.family)
        << ::testing::PrintToString(c.args);
  }
}

// Each argument list raises EConvertError: letters, a missing value, a number too large for 32
// bits, and a following switch that is taken as the value and fails to convert.
TEST(ConnectionOptionsTest, MalformedPortIsAConversionError) {
  for (const Args& args :
       {Args{"--port", "abc"}, Args{"--port"}, Args{"--port", "99999999999"},
        Args{"--port", "-s"}}) {
    EXPECT_THROW(DescribeConnection(args), EConvertError)
        << ::testing::PrintToString(args);
  }
}

// Port=0x3E3 is hex for 995, and Port=0 stays a set port. A malformed Port leaves the port unset
// without error, unlike --port, and that file's TLS key still applies.
TEST(ConnectionOptionsTest, EveryIniFileSetsTheKeysOrTheirDefaults) {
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
    EXPECT_EQ(DescribeConnection(c.args, files), c.expected)
        << ::testing::PrintToString(c.args);
  }
}

// The trace: only the whole switch turns it on; no INI key does.
TEST(VerboseOptionTest, OnlyTheWholeSwitch) {
  struct Case {
    Args args;
    bool verbose;
  } cases[] = {
      {{}, false},
      {{"--verbose"}, true},
      {{"-s", "host", "--verbose", "-n"}, true},
      {{"--verbos"}, false},
      {{"--verbose=1"}, false},
      {{"--Verbose"}, false},
      {{"-p", "--verbose"}, false},  // the password's value
      {{"-i", "v.ini"}, false},
  };
  for (const Case& c : cases) {
    // Only the last row names v.ini, and its Verbose=1 still leaves the trace off.
    EXPECT_EQ(Parse(c.args, {{"v.ini", "[VELDIN]\nVerbose=1\n"}}).Verbose,
              c.verbose)
        << ::testing::PrintToString(c.args);
  }
}

// The login settings, the password and client secret with their sources.
std::string DescribeLogin(const Args& args,
                          std::map<std::string, std::string> files = {}) {
  // Each source group prints as value|file|command, so a row shows which of the three a switch or
  // key filled.
  const TRunSettings s = Parse(args, std::move(files));
  return "auth=[" + s.Auth + "] p=[" + s.Password + "|" + s.PasswordFile +
         "|" + s.PasswordCommand + "] url=[" + s.OAuthTokenURL + "] id=[" +
         s.OAuthClientId + "] cs=[" + s.OAuthClientSecret + "|" +
         s.OAuthClientSecretFile + "|" + s.OAuthClientSecretCommand +
         "] scope=[" + s.OAuthScope + "]";
}

// Each login switch stores the next argument as it is. --password is not a switch, so it is
// ignored, and so is the unknown x after it.
TEST(LoginOptionsTest, SwitchesAreWholeArgumentsAndTakeTheNextOne) {
  struct Case {
    Args args;
    const char* expected;
  } cases[] = {
      {{}, "auth=[] p=[||] url=[] id=[] cs=[||] scope=[]"},
      {{"--auth", "xoauth2", "--oauth-token-url", "https://t/x",
        "--oauth-client-id", "app", "--oauth-client-secret", "cs",
        "--oauth-scope", "s/.default"},
       "auth=[xoauth2] p=[||] url=[https://t/x] id=[app] cs=[cs||] "
       "scope=[s/.default]"},
      {{"--password-file", "pw.txt"}, "auth=[] p=[|pw.txt|] url=[] id=[] cs=[||] scope=[]"},
      {{"--password-command", "pass show x"},
       "auth=[] p=[||pass show x] url=[] id=[] cs=[||] scope=[]"},
      {{"--oauth-client-secret-file", "f", "--oauth-client-secret-command", "c"},
       "auth=[] p=[||] url=[] id=[] cs=[|f|c] scope=[]"},
      // A consumed value is never a switch itself.
      {{"--password-command", "--auth"},
       "auth=[] p=[||--auth] url=[] id=[] cs=[||] scope=[]"},
      {{"--auth", "-p", "x"}, "auth=[-p] p=[||] url=[] id=[] cs=[||] scope=[]"},
      // Never matched by prefix, nor by their first two bytes.
      {{"--authx", "--Auth", "--password", "x"},
       "auth=[] p=[||] url=[] id=[] cs=[||] scope=[]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DescribeLogin(c.args), c.expected) << ::testing::PrintToString(c.args);
  }
}

// Each INI key, and the rule between the command line and the INI file: a
// password source named by a switch sets aside all of the file's sources
// (the same for the client secret); every other key is replaced one by one.
TEST(LoginOptionsTest, CommandLineSourcesSetAsideTheIniFilesSources) {
  const std::map<std::string, std::string> files = {
      {"all.ini",
       "[VELDIN]\nAuth=apop\nPASSWORD=ini-pw\nPasswordFile=ini.txt\n"
       "PasswordCommand=ini-cmd\nOAuthTokenURL=https://t\nOAuthClientId=id\n"
       "OAuthClientSecret=ini-cs\nOAuthClientSecretFile=cs.txt\n"
       "OAuthClientSecretCommand=cs-cmd\nOAuthScope=sc\n"},
      {"none.ini", "[VELDIN]\nUSER=u\n"},
  };
  // In the fourth row, --password-file stands before -i yet still sets aside the file's three
  // password sources, leaving pw and f. In the fifth, --auth plain replaces only Auth, while the
  // client-secret file from the command line sets aside all three of the file's client-secret
  // sources.
  struct Case {
    Args args;
    const char* expected;
  } cases[] = {
      {{"-i", "all.ini"},
       "auth=[apop] p=[ini-pw|ini.txt|ini-cmd] url=[https://t] id=[id] "
       "cs=[ini-cs|cs.txt|cs-cmd] scope=[sc]"},
      {{"-i", "all.ini", "-i", "none.ini"},
       "auth=[] p=[||] url=[] id=[] cs=[||] scope=[]"},
      {{"-i", "all.ini", "--password-command", "cmd"},
       "auth=[apop] p=[||cmd] url=[https://t] id=[id] "
       "cs=[ini-cs|cs.txt|cs-cmd] scope=[sc]"},
      {{"--password-file", "f", "-i", "all.ini", "-p", "pw"},
       "auth=[apop] p=[pw|f|] url=[https://t] id=[id] "
       "cs=[ini-cs|cs.txt|cs-cmd] scope=[sc]"},
      {{"-i", "all.ini", "--oauth-client-secret-file", "mine.txt", "--auth",
        "plain"},
       "auth=[plain] p=[ini-pw|ini.txt|ini-cmd] url=[https://t] id=[id] "
       "cs=[|mine.txt|] scope=[sc]"},
      // "-p" at the very end names an empty password: still the command
      // line's, so the file's sources are set aside.
      {{"-i", "all.ini", "-p"},
       "auth=[apop] p=[||] url=[https://t] id=[id] "
       "cs=[ini-cs|cs.txt|cs-cmd] scope=[sc]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DescribeLogin(c.args, files), c.expected)
        << ::testing::PrintToString(c.args);
  }
}

// The switch, the INI key (absent: off again, as every key read) and the
// command line over the files.
TEST(PipeliningOptionTest, SwitchAndIniKey) {
  const std::map<std::string, std::string> files = {
      {"on.ini", "[VELDIN]\nPipelining=1\n"},
      {"off.ini", "[VELDIN]\nPipelining=0\n"},
      {"none.ini", "[VELDIN]\nUSER=u\n"},
      {"word.ini", "[VELDIN]\nPipelining=yes\n"},
  };
  // Like GetNumOnly, Pipelining=yes is not a number, so the flag stays off.
  struct Case {
    Args args;
    bool expected;
  } cases[] = {
      {{}, false},
      {{"--pipelining"}, true},
      {{"-i", "on.ini"}, true},
      {{"-i", "on.ini", "-i", "none.ini"}, false},
      {{"-i", "off.ini", "--pipelining"}, true},
      {{"-i", "word.ini"}, false},
      // A whole argument only, and never a consumed value.
      {{"--pipe"}, false},
      {{"--pipelining=1"}, false},
      {{"-b", "--pipelining"}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parse(c.args, files).Pipelining, c.expected)
        << ::testing::PrintToString(c.args);
  }
}

TEST(UidlFileOptionTest, SwitchAndIniKeyNameTheFile) {
  const std::map<std::string, std::string> files = {
      {"state.ini", "[VELDIN]\nUIDLFile=C:\\mail\\seen.txt\n"},
      {"none.ini", "[VELDIN]\nUSER=u\n"},
  };
  // The INI value keeps its backslashes as written. A --uidl-file given before -i still wins over
  // the file. --uidl-file at the end leaves the name empty.
  struct Case {
    Args args;
    const char* expected;
  } cases[] = {
      {{}, ""},
      {{"--uidl-file", "seen"}, "seen"},
      {{"-i", "state.ini"}, "C:\\mail\\seen.txt"},
      {{"-i", "state.ini", "-i", "none.ini"}, ""},
      {{"--uidl-file", "cli", "-i", "state.ini"}, "cli"},
      {{"--uidl-file", "-d"}, "-d"},
      {{"--uidl-file"}, ""},
      {{"--uidl", "x", "--uidl-file=x"}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parse(c.args, files).UidlFile, c.expected)
        << ::testing::PrintToString(c.args);
  }
  // The "-d" taken as the file name is not also read as the delete switch.
  EXPECT_FALSE(Parse({"--uidl-file", "-d"}, files).DelServerFile);
}

// FindInfoRequest scans the arguments by itself. The first of --help or --version wins, and a bad
// number earlier does not stop it. Another switch's value, a short -h and any word that only
// resembles a switch all give kNone.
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
  for (const Case& c : cases) {
    EXPECT_EQ(FindInfoRequest(c.args), c.expected)
        << ::testing::PrintToString(c.args);
  }
}

}  // namespace
