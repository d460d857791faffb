// The run modes end to end: which mode wins, the order of messages, the
// separators, the single-number forms and what the server is sent.
#include <gtest/gtest.h>

#include "tests/app/e2e_support.h"

namespace e2e {
namespace {

// One run against the standard three-message box. ModeTest frames after_stat with the login,
// "STAT" and "Quit", so a case lists only the commands its mode adds.
struct TModeCase {
  std::string name;
  std::vector<std::string> args;
  std::string out;
  std::vector<std::string> after_stat;  // commands between "STAT" and "Quit"
};

// Lets gtest show a failing parameter by its case name.
void PrintTo(const TModeCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
std::vector<TModeCase> ModeCases() {
  // The separator as the program prints it: on its own line, ended by CRLF, before each printed
  // message.
  const std::string S = "==sep==\r\n";
  // Headers and sizes are fetched in ascending order, while whole messages are fetched descending,
  // last message first.
  const auto all_tops = Lines({"TOP 1 0", "TOP 2 0", "TOP 3 0"});
  const auto all_lists = Lines({"LIST 1", "LIST 2", "LIST 3"});
  const auto all_retrs = Lines({"RETR 3", "RETR 2", "RETR 1"});
  // Each size line uses the raw stored length: message 1 is 47 bytes, so its line reads "Mail No.
  // 1 : 47 bytes".
  const std::string sizes = SizeLine(1) + SizeLine(2) + SizeLine(3);
  // The cases pin down precedence (-n over -h over -m) and show that "-d" deletes only in
  // whole-message mode. "-b" takes the next argument as the separator whatever it looks like, so
  // in "-b -d" the "-d" becomes the separator and nothing is deleted.
  return {
      // Which mode runs
      {"NoSwitchPrintsWholeMessagesDescending", {}, P(3) + P(2) + P(1), all_retrs},
      {"CountOnly", {"-n"}, "3\r\n", {}},
      {"HeadersAscending", {"-h"}, H(1) + H(2) + H(3), all_tops},
      {"SizesAscending", {"-m"}, sizes, all_lists},
      {"CountBeatsHeadersAndSizes", {"-m", "-h", "-n"}, "3\r\n", {}},
      {"HeadersBeatSizes", {"-m", "-h"}, H(1) + H(2) + H(3), all_tops},
      {"SizesWithDeleteDeleteNothing", {"-m", "-d"}, sizes, all_lists},
      {"CountWithDeleteDeletesNothing", {"-d", "-n"}, "3\r\n", {}},
      {"HeadersWithDeleteDeleteNothing", {"-d", "-h"}, H(1) + H(2) + H(3), all_tops},
      {"DeleteAfterEachPrintedMessage",
       {"-d"},
       P(3) + P(2) + P(1),
       Lines({"RETR 3", "DELE 3", "RETR 2", "DELE 2", "RETR 1", "DELE 1"})},
      // Switch matching: first two characters, with case
      {"SwitchMatchesOnFirstTwoCharacters", {"-number"}, "3\r\n", {}},
      {"UpperCaseIsNotASwitch", {"-N", "-H"}, P(3) + P(2) + P(1), all_retrs},
      {"UnknownArgumentsIgnored", {"x", "-z", "-", "-n"}, "3\r\n", {}},
      // Separators
      {"SeparatorBeforeEachWholeMessage",
       {"-b", "==sep=="},
       S + P(3) + S + P(2) + S + P(1),
       all_retrs},
      {"SeparatorBeforeEachHeader",
       {"-h", "-b", "==sep=="},
       S + H(1) + S + H(2) + S + H(3),
       all_tops},
      {"NoSeparatorInSizeMode", {"-m", "-b", "==sep=="}, sizes, all_lists},
      {"NoSeparatorInCountMode", {"-b", "==sep==", "-n"}, "3\r\n", {}},
      {"EmptySeparatorPrintsNoLine", {"-b", ""}, P(3) + P(2) + P(1), all_retrs},
      {"SeparatorValueIsTakenWhateverItLooksLike",
       {"-b", "-d"},
       "-d\r\n" + P(3) + "-d\r\n" + P(2) + "-d\r\n" + P(1),
       all_retrs},
      {"SeparatorSwitchTakesNextArgumentNotItsTail",
       {"-bxyz", "==sep=="},
       S + P(3) + S + P(2) + S + P(1),
       all_retrs},
      {"LaterSeparatorWins",
       {"-b", "first", "-b", "==sep=="},
       S + P(3) + S + P(2) + S + P(1),
       all_retrs},
      // One message number
      {"OneWholeMessage", {"-r", "2"}, P(2), Lines({"RETR 2"})},
      {"OneWholeMessageHasNoSeparator", {"-b", "==sep==", "-r", "2"}, P(2),
       Lines({"RETR 2"})},
      {"OneWholeMessageDeleted", {"-r", "2", "-d"}, P(2), Lines({"RETR 2", "DELE 2"})},
      {"OneHeaderHasNoSeparator", {"-h", "-b", "==sep==", "-r", "2"}, H(2),
       Lines({"TOP 2 0"})},
      {"OneSizeIsTheBareNumber", {"-m", "-r", "2"}, Size(2) + "\r\n", Lines({"LIST 2"})},
      {"CountIgnoresNumber", {"-n", "-r", "2"}, "3\r\n", {}},
      {"NumberZeroMeansAll", {"-r", "0"}, P(3) + P(2) + P(1), all_retrs},
      {"NegativeNumberMeansAllAndIsConsumed",
       {"-r", "-3"},
       P(3) + P(2) + P(1),
       all_retrs},
      {"NumberWithLeadingBlank", {"-r", " 2"}, P(2), Lines({"RETR 2"})},
      {"NumberInHexadecimal", {"-r", "0x2"}, P(2), Lines({"RETR 2"})},
      {"NumberInDollarHexadecimal", {"-r", "$3"}, P(3), Lines({"RETR 3"})},
      {"NumberWithPlusSign", {"-r", "+1"}, P(1), Lines({"RETR 1"})},
      {"LaterNumberWins", {"-r", "1", "-r", "3"}, P(3), Lines({"RETR 3"})},
  };
}
// clang-format on

class ModeTest : public ::testing::TestWithParam<TModeCase> {};

// Every mode case must end with exit code 0 and nothing on standard error.
TEST_P(ModeTest, PrintsAndSendsExactly) {
  const TModeCase& c = GetParam();
  TFakePop3Server server(Mailbox(kBox));
  server.Start();
  TRunResult r = RunAgainst(server, c.args);
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, c.out);
  // For CountOnly after_stat is empty, giving USER, PASS, STAT, Quit; for
  // DeleteAfterEachPrintedMessage the RETR/DELE pairs sit between STAT and Quit.
  auto expected = Concat(Concat(Concat(Login(), Lines({"STAT"})), c.after_stat),
                         Lines({"Quit"}));
  EXPECT_EQ(server.Received(), expected);
}

// The case name becomes the test name, so names must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Modes, ModeTest, ::testing::ValuesIn(ModeCases()),
                         [](const auto& info) { return info.param.name; });

// An empty mailbox: every mode ends normally and says goodbye.
struct TEmptyCase {
  std::string name;
  std::vector<std::string> args;
  std::string out;
};

void PrintTo(const TEmptyCase& c, std::ostream* os) { *os << c.name; }

class EmptyMailboxTest : public ::testing::TestWithParam<TEmptyCase> {};

// With zero messages the program sends STAT then Quit and nothing else. Count mode prints "0", and
// the other modes print nothing, not even a separator.
TEST_P(EmptyMailboxTest, EndsNormally) {
  TFakePop3Server server(Mailbox({}));
  server.Start();
  TRunResult r = RunAgainst(server, GetParam().args);
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, GetParam().out);
  EXPECT_EQ(server.Received(), Concat(Login(), Lines({"STAT", "Quit"})));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Modes, EmptyMailboxTest,
    ::testing::ValuesIn(std::vector<TEmptyCase>{
        {"Count", {"-n"}, "0\r\n"},
        {"Headers", {"-h", "-b", "S"}, ""},
        {"Sizes", {"-m"}, ""},
        {"WholeWithDelete", {"-d", "-b", "S"}, ""},
    }),
    [](const auto& info) { return info.param.name; });
// clang-format on

// A message that is only a header block, without the empty line after it:
// the server's answer to "TOP" ends with "." right after the header lines.
// The block is printed with its empty line and the run goes on.
struct THeaderOnlyCase {
  std::string name;
  std::vector<std::string> args;
  std::string out;
  std::vector<std::string> after_stat;
};

void PrintTo(const THeaderOnlyCase& c, std::ostream* os) { *os << c.name; }

class HeaderOnlyTest : public ::testing::TestWithParam<THeaderOnlyCase> {};

// No empty line ends this block, so HeaderOf cannot be used for it, and the expected texts add the
// empty line by hand. Its "..x: y" line must come out with both dots.
const std::string kHeaderOnly = "Subject: notice\r\nX-Empty:\r\n..x: y\r\n";
// Messages 1 and 3 stay those of the standard box, so H(1) and H(3) still describe them.
const std::vector<std::string> kBoxWithHeaderOnly = {kBox[0], kHeaderOnly,
                                                     kBox[2]};

TEST_P(HeaderOnlyTest, PrintsTheBlockAndGoesOn) {
  const THeaderOnlyCase& c = GetParam();
  TFakePop3Server server(Mailbox(kBoxWithHeaderOnly));
  server.Start();
  TRunResult r = RunAgainst(server, c.args);
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, c.out);
  // The message's shape changes no command: each case lists only the TOP or RETR lines its mode
  // sends.
  EXPECT_EQ(server.Received(),
            Concat(Concat(AfterLogin({"STAT"}), c.after_stat), Lines({"Quit"})));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Modes, HeaderOnlyTest,
    ::testing::ValuesIn(std::vector<THeaderOnlyCase>{
        {"HeadersLoop", {"-h", "-b", "--"},
         "--\r\n" + H(1) + "--\r\n" + kHeaderOnly + kCrLf + "--\r\n" + H(3),
         Lines({"TOP 1 0", "TOP 2 0", "TOP 3 0"})},
        {"OneHeader", {"-h", "-r", "2"}, kHeaderOnly + kCrLf, Lines({"TOP 2 0"})},
        {"WholeMessageUnchanged", {"-r", "2"}, kHeaderOnly + kCrLf,
         Lines({"RETR 2"})},
    }),
    [](const auto& info) { return info.param.name; });
// clang-format on

// Message bodies reach standard output as the client must see them: stuffed
// dots removed, nothing else changed.
struct TBodyCase {
  std::string name;
  std::string raw;
};

void PrintTo(const TBodyCase& c, std::ostream* os) { *os << c.name; }

class BodyTest : public ::testing::TestWithParam<TBodyCase> {};

// A one-message box with no switches prints the message and then an empty line, so an empty
// message prints just CRLF.
TEST_P(BodyTest, PrintedExactlyAsStored) {
  TFakePop3Server server(Mailbox({GetParam().raw}));
  server.Start();
  TRunResult r = RunAgainst(server, {});
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, 0);
  // Only the output is compared; the commands sent are covered by the mode tests.
  EXPECT_EQ(r.out, GetParam().raw + "\r\n");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Messages, BodyTest,
    ::testing::ValuesIn(std::vector<TBodyCase>{
        {"LeadingDots", "A: b\r\n\r\n.x\r\n..y\r\n.\r\n..\r\n. \r\nz.\r\n"},
        {"EmptyMessage", ""},
        {"LastLineEmpty", "A: b\r\n\r\nbody\r\n\r\n"},
        {"EightBitBytesAndBlanks",
         "Subject: \x83\x65\x83X\x83g\r\n\r\n  \x82\xa0\t \r\n\x81\x40\r\n"},
        {"LoneCarriageReturnInsideLine", "A: b\r\n\r\nx\ry\r\n"},
    }),
    [](const auto& info) { return info.param.name; });
// clang-format on

// A large message goes through whole; printing must not lose or reorder
// anything when the output fills several pipe buffers.
TEST(BodyTest, LargeMessageArrivesWhole) {
  // Every seventh line, 2858 of the 20000 counting from i = 0, begins with a dot, so the server's
  // stuffing and the program's unstuffing run all through the body.
  std::string raw = "Subject: big\r\n\r\n";
  for (int i = 0; i < 20000; ++i) {
    raw += (i % 7 == 0 ? "." : "") + std::to_string(i) + " line of text\r\n";
  }
  // Descending order prints the small message 2 first, so the large one comes last and its end
  // must arrive after everything else.
  TFakePop3Server server(Mailbox({raw, "A: b\r\n\r\nsmall\r\n"}));
  server.Start();
  TRunResult r = RunAgainst(server, {"-b", "--"});
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, 0);
  // Each message gets the "--" separator before it and an empty line after it.
  EXPECT_EQ(r.out, "--\r\nA: b\r\n\r\nsmall\r\n\r\n--\r\n" + raw + "\r\n");
}

}  // namespace
}  // namespace e2e
