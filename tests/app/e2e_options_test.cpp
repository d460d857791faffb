// Settings from INI files and switches, end to end: what the program sends
// and prints shows which values it took.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "tests/app/e2e_support.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// "$A" and "$P" in an INI text stand for the server's address and port.
std::string WithServer(std::string text, const TFakePop3Server& server) {
  for (const auto& [place, value] :
       {std::pair<std::string, std::string>{"$A", server.Address()},
        {"$P", std::to_string(server.Port())}}) {
    for (size_t at; (at = text.find(place)) != std::string::npos;) {
      text.replace(at, 2, value);
    }
  }
  return text;
}

const std::string kNoPassword = "[VELDIN]\nSERVER=$A\nPort=$P\nUSER=user\n";
const std::string kLogin = kNoPassword + "PASSWORD=secret\n";

struct TIniCase {
  std::string name;
  std::string ini;                  // written as a.ini
  std::vector<std::string> args;    // "$I" stands for the INI file's path
  std::string password = "secret";  // the mailbox's
  int exit_code;
  std::string out;
  std::vector<std::string> received;
};

void PrintTo(const TIniCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> LoggedIn(std::initializer_list<std::string> lines) {
  return Concat(Login(), Lines(lines));
}

// clang-format off
std::vector<TIniCase> IniCases() {
  const auto all = LoggedIn({"STAT", "RETR 3", "RETR 2", "RETR 1", "Quit"});
  const auto count = LoggedIn({"STAT", "Quit"});
  const std::string whole = P(3) + P(2) + P(1);
  const std::string S = "==\r\n";
  return {
      {"LoginFromFile", kLogin + "GetNumOnly=1\n", {"-i", "$I"}, "secret", 0, "3\r\n",
       count},
      {"NamesWithoutCase",
       "[veldin]\nserver=$A\nport=$P\nuser=user\npassword=secret\ngetnumonly=1\n",
       {"-i", "$I"}, "secret", 0, "3\r\n", count},
      {"BlanksAroundNamesAndValuesTrimmed",
       "[VELDIN]\n  SERVER  =  $A  \n  Port  =  $P  \nUSER\t=\tuser\t\nPASSWORD = secret \n"
       "GetNumOnly = 1\n",
       {"-i", "$I"}, "secret", 0, "3\r\n", count},
      {"DoubleQuotesRemoved", kNoPassword + "PASSWORD=\" se cret \"\nGetNumOnly=1\n",
       {"-i", "$I"}, " se cret ", 0, "3\r\n",
       Lines({"USER user", "PASS  se cret ", "STAT", "Quit"})},
      {"SingleQuotesRemoved", kNoPassword + "PASSWORD='a\"b'\nGetNumOnly=1\n",
       {"-i", "$I"}, "a\"b", 0, "3\r\n",
       Lines({"USER user", "PASS a\"b", "STAT", "Quit"})},
      {"CommentLineIgnored", kLogin + ";GetNumOnly=1\n", {"-i", "$I"}, "secret", 0,
       whole, all},
      {"CarriageReturnLineEnds",
       "[VELDIN]\r\nSERVER=$A\r\nPort=$P\r\nUSER=user\r\nPASSWORD=secret\r\nGetNumOnly=1\r\n",
       {"-i", "$I"}, "secret", 0, "3\r\n", count},
      {"OtherSectionIgnored", kLogin + "[OTHER]\nGetNumOnly=1\n", {"-i", "$I"},
       "secret", 0, whole, all},
      {"BooleanWordIsFalse", kLogin + "GetNumOnly=yes\n", {"-i", "$I"}, "secret", 0,
       whole, all},
      {"BooleanZeroIsFalse", kLogin + "GetNumOnly=0\n", {"-i", "$I"}, "secret", 0,
       whole, all},
      {"BooleanMinusOneIsTrue", kLogin + "GetNumOnly=-1\n", {"-i", "$I"}, "secret", 0,
       "3\r\n", count},
      {"BooleanHexadecimalIsTrue", kLogin + "GetNumOnly=0x10\n", {"-i", "$I"},
       "secret", 0, "3\r\n", count},
      {"HeaderModeAndBoundary", kLogin + "GetHeaderOnly=1\nBoundary===\n",
       {"-i", "$I"}, "secret", 0, S + H(1) + S + H(2) + S + H(3),
       LoggedIn({"STAT", "TOP 1 0", "TOP 2 0", "TOP 3 0", "Quit"})},
      {"SizeMode", kLogin + "GetMailSize=1\nNumOfRcv=2\n", {"-i", "$I"}, "secret", 0,
       std::to_string(kBox[1].size()) + "\r\n", LoggedIn({"STAT", "LIST 2", "Quit"})},
      {"NumberAndDeletion", kLogin + "NumOfRcv=2\nDelServerFile=1\n", {"-i", "$I"},
       "secret", 0, P(2), LoggedIn({"STAT", "RETR 2", "DELE 2", "Quit"})},
      {"NumberInHexadecimal", kLogin + "NumOfRcv=0X3\n", {"-i", "$I"}, "secret", 0,
       P(3), LoggedIn({"STAT", "RETR 3", "Quit"})},
      {"MalformedNumberGivesDefault", kLogin + "NumOfRcv=2x\n", {"-i", "$I"},
       "secret", 0, whole, all},
      {"SwitchBeatsFileWhereverTheFileIsNamed", kLogin + "NumOfRcv=2\n",
       {"-r", "3", "-i", "$I"}, "secret", 0, P(3),
       LoggedIn({"STAT", "RETR 3", "Quit"})},
      {"SwitchBeatsFileForLogin", "[VELDIN]\nSERVER=$A\nPort=$P\nUSER=user\nPASSWORD=wrong\n",
       {"-i", "$I", "-p", "secret", "-n"}, "secret", 0, "3\r\n", count},
      {"FlagFromFileStays", kLogin + "GetNumOnly=1\n", {"-i", "$I", "-m"}, "secret",
       0, "3\r\n", count},
      {"LongValueCutTo2047Bytes",
       kLogin + "Boundary=" + std::string(3000, 'x') + "\nNumOfRcv=-1\nGetHeaderOnly=1\n",
       {"-i", "$I"}, "secret", 0,
       std::string(2047, 'x') + "\r\n" + H(1) + std::string(2047, 'x') + "\r\n" + H(2) +
           std::string(2047, 'x') + "\r\n" + H(3),
       LoggedIn({"STAT", "TOP 1 0", "TOP 2 0", "TOP 3 0", "Quit"})},
  };
}
// clang-format on

class IniTest : public ::testing::TestWithParam<TIniCase> {};

TEST_P(IniTest, SettingsTakeEffect) {
  const TIniCase& c = GetParam();
  TMailbox box = Mailbox(kBox);
  box.password = c.password;
  TFakePop3Server server(box);
  server.Start();
  TTempDir dir;
  std::string ini = dir.Write("a.ini", WithServer(c.ini, server));
  std::vector<std::string> args;
  for (const auto& a : c.args) args.push_back(a == "$I" ? ini : a);
  TRunResult r = RunVeldin(args);
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, c.exit_code);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(server.Received(), c.received);
}

INSTANTIATE_TEST_SUITE_P(Files, IniTest, ::testing::ValuesIn(IniCases()),
                         [](const auto& info) { return info.param.name; });

// A second file replaces every value of the first, also the ones it lacks.
TEST(IniFilesTest, LastFileReplacesAllValues) {
  TFakePop3Server server(Mailbox(kBox));
  server.Start();
  TTempDir dir;
  std::string first =
      dir.Write("first.ini",
                WithServer(kLogin + "GetHeaderOnly=1\nBoundary===\n", server));
  std::string second =
      dir.Write("second.ini", WithServer(kLogin + "NumOfRcv=2\n", server));
  TRunResult r = RunVeldin({"-i", first, "-i", second});
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, P(2));
  EXPECT_EQ(server.Received(), LoggedIn({"STAT", "RETR 2", "Quit"}));
}

// A file name is looked up from the working directory; missing files and
// directories are passed over without a word.
struct TLookupCase {
  std::string name;
  std::vector<std::string> args;  // after the login switches
  std::string out;
};

void PrintTo(const TLookupCase& c, std::ostream* os) { *os << c.name; }

class IniLookupTest : public ::testing::TestWithParam<TLookupCase> {};

TEST_P(IniLookupTest, FindsOrSkipsSilently) {
  TFakePop3Server server(Mailbox(kBox));
  server.Start();
  TTempDir dir;
  dir.Write("count.ini", WithServer(kLogin + "GetNumOnly=1\n", server));
  fs::create_directory(dir.Path() + "/folder.ini");
  TRunOptions options;
  options.args = Concat(ServerSwitches(server), {"-u", "user", "-p", "secret"});
  options.args.insert(options.args.end(), GetParam().args.begin(),
                      GetParam().args.end());
  options.working_dir = dir.Path();
  TRunResult r = RunProgram(kProgram, options);
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, GetParam().out);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Files, IniLookupTest,
    ::testing::ValuesIn(std::vector<TLookupCase>{
        {"RelativeToWorkingDirectory", {"-i", "count.ini"}, "3\r\n"},
        {"MissingFileSkipped", {"-i", "none.ini", "-r", "1"}, P(1)},
        {"DirectorySkipped", {"-i", "folder.ini", "-r", "1"}, P(1)},
        {"NameAtEndReadsNothing", {"-r", "1", "-i"}, P(1)},
        // "-p" consumes "-ix" in the second pass, but the first pass still
        // reads the argument after it as a file name.
        {"PasswordLookingLikeFileSwitch", {"-p", "-ix", "count.ini", "-p", "secret"},
         "3\r\n"},
    }),
    [](const auto& info) { return info.param.name; });
// clang-format on

// Login values from switches, sent byte for byte.
struct TLoginCase {
  std::string name;
  std::vector<std::string> args;  // after "-s address"
  std::string user;               // the mailbox's user and password
  std::string password;
  std::vector<std::string> received;
};

void PrintTo(const TLoginCase& c, std::ostream* os) { *os << c.name; }

class LoginTest : public ::testing::TestWithParam<TLoginCase> {};

TEST_P(LoginTest, SendsCredentialsAsGiven) {
  const TLoginCase& c = GetParam();
  TMailbox box = Mailbox(kBox);
  box.user = c.user;
  box.password = c.password;
  TFakePop3Server server(box);
  server.Start();
  std::vector<std::string> args = Concat(ServerSwitches(server), {"-n"});
  args.insert(args.end(), c.args.begin(), c.args.end());
  TRunResult r = RunVeldin(args);
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "3\r\n");
  EXPECT_EQ(server.Received(), c.received);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Switches, LoginTest,
    ::testing::ValuesIn(std::vector<TLoginCase>{
        {"EmptyUserAndPassword", {"-u", "", "-p", ""}, "", "",
         Lines({"USER ", "PASS ", "STAT", "Quit"})},
        {"NoUserOrPasswordGiven", {}, "", "", Lines({"USER ", "PASS ", "STAT", "Quit"})},
        {"BlanksAndEightBitBytesKept", {"-u", " a b ", "-p", "\x82\xa0 x\t"}, " a b ",
         "\x82\xa0 x\t", Lines({"USER  a b ", "PASS \x82\xa0 x\t", "STAT", "Quit"})},
        {"LaterSwitchWins", {"-u", "x", "-u", "user", "-p", "y", "-p", "secret"},
         "user", "secret", Lines({"USER user", "PASS secret", "STAT", "Quit"})},
        {"ValueLooksLikeSwitch", {"-u", "-n", "-p", "-d"}, "-n", "-d",
         Lines({"USER -n", "PASS -d", "STAT", "Quit"})},
    }),
    [](const auto& info) { return info.param.name; });
// clang-format on

// The host: the last "-s" counts; none at all cannot connect.
TEST(HostTest, LaterServerSwitchWins) {
  TFakePop3Server server(Mailbox(kBox));
  server.Start();
  TRefusingAddress nobody(server.Port());
  TRunResult r = RunVeldin({"-s", nobody.Address(), "-u", "user", "-p",
                            "secret", "-n", "-s", server.Address(), "--port",
                            std::to_string(server.Port())});
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "3\r\n");
}

// A loopback port that is listened on but never served: whether a run
// connected to it shows afterwards as a connection waiting to be accepted.
class TWatchedPort {
 public:
  TWatchedPort() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    if (fd_ < 0 || bind(fd_, raw, length) != 0 || listen(fd_, 8) != 0 ||
        getsockname(fd_, raw, &length) != 0)
      throw std::runtime_error("no listening socket on 127.0.0.1");
    port_ = ntohs(address.sin_port);
  }
  ~TWatchedPort() { close(fd_); }
  TWatchedPort(const TWatchedPort&) = delete;
  TWatchedPort& operator=(const TWatchedPort&) = delete;

  std::string Port() const { return std::to_string(port_); }
  bool Connected() const {
    const int accepted = accept(fd_, nullptr, nullptr);
    if (accepted >= 0)
      close(accepted);
    return accepted >= 0;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// No server at all is the connection failure before anything is looked up
// or sent. A resolver may take the empty name for the local machine, whose
// own name is a loopback address on the test machines: the run is pointed
// at a watched port there, so a connection it made would show.
struct TNoServerCase {
  std::string name;
  std::string ini;                // written as a.ini when not empty
  std::vector<std::string> args;  // "$I" stands for the INI file's path
};

void PrintTo(const TNoServerCase& c, std::ostream* os) { *os << c.name; }

class NoServerTest : public ::testing::TestWithParam<TNoServerCase> {};

TEST_P(NoServerTest, IsAConnectErrorWithNothingSent) {
  const TNoServerCase& c = GetParam();
  TTempDir dir;
  const std::string ini = dir.Write("a.ini", c.ini);
  TWatchedPort port;
  // A run that did connect would wait for a greeting until the watchdog.
  std::vector<std::string> args = {"--port", port.Port(), "-u", "user", "-p",
                                   "secret", "-n", "-t", "5"};
  for (const auto& a : c.args) args.push_back(a == "$I" ? ini : a);
  TRunResult r = RunVeldin(args);
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, ErrLine(texts::kConnectFailed));
  EXPECT_FALSE(port.Connected()) << "the run connected to the local machine";
}

INSTANTIATE_TEST_SUITE_P(
    Host, NoServerTest,
    ::testing::ValuesIn(std::vector<TNoServerCase>{
        {"NoServerSwitch", "", {}},
        {"ServerSwitchWithoutValue", "", {"-s"}},
        {"EmptyServerSwitch", "", {"-s", ""}},
        {"IniWithoutServer", "[VELDIN]\nUSER=user\n", {"-i", "$I"}},
        {"IniWithEmptyServer", "[VELDIN]\nSERVER=\n", {"-i", "$I"}},
        {"IniWithQuotedEmptyServer", "[VELDIN]\nSERVER=\"\"\n", {"-i", "$I"}},
        {"EmptyServerSwitchAfterIni", "[VELDIN]\nSERVER=127.0.0.1\n",
         {"-i", "$I", "-s", ""}},
    }),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
