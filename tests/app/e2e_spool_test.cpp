// Messages larger than the memory a message may take: they wait in a
// temporary file until whole, come out byte for byte, and a spool that
// cannot be written fails that message's fetch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/spool.h"
#include "tests/app/e2e_support.h"

namespace e2e {
namespace {

constexpr std::size_t kMemory = TSpool::kMemory;

// A message of exactly `size` bytes: a header, then lines of 76 bytes of
// which some start with a dot (one is a dot alone), the last one padded.
std::string LinedMessage(std::size_t size) {
  std::string m = "Subject: large\r\n\r\n";
  for (int i = 0; m.size() + 80 < size; ++i) {
    std::string line = i % 1000 == 7 ? "." : std::string(i % 9 == 0 ? "." : "") +
                                                 std::string(76, 'a' + i % 26);
    m += line.substr(0, 76) + "\r\n";
  }
  return m + std::string(size - m.size() - 2, 'z') + "\r\n";
}

// A message of exactly `size` bytes that is one line after its header.
std::string OneLineMessage(std::size_t size) {
  const std::string head = "Subject: one line\r\n\r\n";
  std::string line(size - head.size() - 2, 'x');
  for (std::size_t i = 0; i < line.size(); i += 4093) line[i] = 'y';
  return head + line + "\r\n";
}

// `raw` as a server sends it: a dot doubled at the start of each line.
std::string Stuffed(const std::string& raw) {
  std::string wire;
  bool line_start = true;
  for (char c : raw) {
    if (line_start && c == '.')
      wire += '.';
    wire += c;
    line_start = c == '\n';
  }
  return wire;
}

// Both the memory's bytes and messages beyond it, printed and deleted.
struct TSpoolCase {
  const char* name;
  std::vector<std::string> messages;
  // TMPDIR for the run; empty keeps the system's.
  std::string tmpdir;
  std::uint64_t file_size_limit;
  int exit_code;
  int failed;  // the message whose fetch fails, 0 for none
};

void PrintTo(const TSpoolCase& c, std::ostream* os) { *os << c.name; }

class SpoolRuns : public ::testing::TestWithParam<TSpoolCase> {};

TEST_P(SpoolRuns, PrintWholeMessagesOrNothingOfTheFailedOne) {
  const TSpoolCase& c = GetParam();
  // Wine takes the temporary folder from its own settings, and a file size
  // limit would bind Wine's own files as well.
  if ((!c.tmpdir.empty() || c.file_size_limit != 0) && UnderWine())
    GTEST_SKIP() << "the temporary folder cannot be chosen under Wine";
  TFakePop3Server server(Mailbox(c.messages));
  server.Start();
  TRunOptions options;
  options.args = ServerSwitches(server);
  for (const char* arg : {"-u", "user", "-p", "secret", "-d"})
    options.args.push_back(arg);
  if (!c.tmpdir.empty())
    options.env = {"TMPDIR=" + c.tmpdir};
  options.file_size_limit = c.file_size_limit;
  options.deadline = std::chrono::milliseconds(60000);
  const TRunResult r = RunProgram(kProgram, options);
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, c.exit_code);
  std::string out;
  std::vector<std::string> received = AfterLogin({"STAT"});
  const int count = static_cast<int>(c.messages.size());
  for (int n = count; n >= 1; --n) {
    received.push_back("RETR " + std::to_string(n) + kCrLf);
    if (n == c.failed)
      break;
    out += Printed(c.messages[n - 1]);
    received.push_back("DELE " + std::to_string(n) + kCrLf);
  }
  if (c.failed == 0)
    received.push_back("Quit" + kCrLf);
  // Compared by size first: a mismatch of megabytes is not worth printing.
  ASSERT_EQ(r.out.size(), out.size());
  EXPECT_TRUE(r.out == out);
  EXPECT_EQ(r.err, c.failed == 0 ? "" : ErrLine(c.failed, texts::kReceiveFailed));
  EXPECT_EQ(server.Received(), received);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Messages, SpoolRuns,
    ::testing::Values(
        TSpoolCase{"AroundTheMemorysSize",
                   {LinedMessage(kMemory - 1), LinedMessage(kMemory),
                    LinedMessage(kMemory + 1), "Subject: small\r\n\r\nx\r\n"},
                   "", 0, 0, 0},
        TSpoolCase{"OneLineMuchLongerThanTheMemory",
                   {OneLineMessage(2 * kMemory + 12345), LinedMessage(100)},
                   "", 0, 0, 0},
        TSpoolCase{"NoTemporaryFolderFailsOnlyWhatDoesNotFit",
                   {LinedMessage(kMemory + 1), LinedMessage(kMemory)},
                   "/nonexistent-veldin-folder", 0, 2, 1},
        TSpoolCase{"NoRoomForTheSpoolMidway",
                   {"Subject: small\r\n\r\nx\r\n", LinedMessage(3 * kMemory)},
                   "", 2 * kMemory, 2, 2}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(SpoolRun, AConnectionLostAfterSpoolingPrintsNothingOfThatMessage) {
  const std::string big = LinedMessage(2 * kMemory + 100);
  TFakePop3Server server(Mailbox({big, "Subject: small\r\n\r\nx\r\n"}));
  // Most of the message, then the connection closes.
  server.On("RETR 1", TReaction::Close("+OK\r\n" + Stuffed(big.substr(0, kMemory + kMemory / 2))));
  server.Start();
  const TRunResult r = RunAgainst(server, {"-d"});
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.out, "Subject: small\r\n\r\nx\r\n" + kCrLf);
  EXPECT_EQ(r.err, ErrLine(1, texts::kReceiveFailed));
  EXPECT_EQ(server.Received(),
            AfterLogin({"STAT", "RETR 2", "DELE 2", "RETR 1"}));
}

}  // namespace
}  // namespace e2e
