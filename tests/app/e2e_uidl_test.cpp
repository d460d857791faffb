// Runs with a UIDL file: only messages not printed before are handled, the
// file records each one as its text is out, and a server or a file that
// cannot be trusted ends the run before anything is printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "tests/app/e2e_support.h"

namespace e2e {
namespace {

std::string Account(const TFakePop3Server& server) {
  return "VELDIN-UIDL " + server.Address() + " " + std::to_string(server.Port()) +
         " user";
}

// A UIDL file's text: the account line, then "id size" records.
std::string FileText(const std::string& account,
                     const std::vector<std::string>& records) {
  std::string text = account + kCrLf;
  for (const std::string& record : records) text += record + kCrLf;
  return text;
}

// The record of message n of the standard box.
std::string Rec(int n) { return "uid-" + std::to_string(n) + " " + Size(n); }

std::vector<std::string> LinesOf(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) out.push_back(line + kCrLf);
  return out;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct TUidlCase {
  std::string name;
  std::optional<std::vector<std::string>> before;  // records; none: no file
  std::vector<std::pair<std::string, TReaction>> reactions;
  std::vector<std::string> args;
  int exit_code;
  std::string out;
  std::string err;
  std::vector<std::string> after_stat;  // commands after "STAT"
  std::vector<std::string> after;       // records; the file as it was when
                                        // equal to `before`
};

void PrintTo(const TUidlCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
std::vector<TUidlCase> UidlCases() {
  using R = TReaction;
  using V = std::vector<std::string>;
  const std::string S = "--\r\n";
  const auto lists = V{"UIDL", "LIST"};
  const auto with_lists = [&](V rest) {
    V all = lists;
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
  };
  const V all3 = {Rec(1), Rec(2), Rec(3)};
  return {
      // Whole messages: new ones only, highest first, each recorded
      {"FirstRunPrintsAllAndRecordsThem", {}, {}, {}, 0, P(3) + P(2) + P(1), "",
       with_lists({"RETR 3", "RETR 2", "RETR 1", "Quit"}), {Rec(3), Rec(2), Rec(1)}},
      {"KnownMessagesAreSkipped", V{Rec(2)}, {}, {"-b", "--"}, 0, S + P(3) + S + P(1), "",
       with_lists({"RETR 3", "RETR 1", "Quit"}), {Rec(2), Rec(3), Rec(1)}},
      {"NothingNewPrintsNothingAndWritesNothing", all3, {}, {}, 0, "", "",
       with_lists({"Quit"}), all3},
      {"IdsGoneFromTheServerAreDropped", V{"gone 5", Rec(1)}, {}, {}, 0, P(3) + P(2), "",
       with_lists({"RETR 3", "RETR 2", "Quit"}), {Rec(1), Rec(2), Rec(3)}},
      {"ReusedIdWithAnotherSizeIsNew", V{"uid-2 1", Rec(1), Rec(3)}, {}, {}, 0, P(2), "",
       with_lists({"RETR 2", "Quit"}), {Rec(1), Rec(2), Rec(3)}},
      // Deletion: a new message after its record; a known one unprinted
      {"DeleteNewAfterRecordAndKnownWithoutPrint", V{Rec(2)}, {}, {"-d"}, 0,
       P(3) + P(1), "",
       with_lists({"RETR 3", "DELE 3", "DELE 2", "RETR 1", "DELE 1", "Quit"}),
       {Rec(2), Rec(3), Rec(1)}},
      {"DeleteRefusedKeepsTheRecord", {}, {{"DELE 3", R::Reply("-ERR no")}}, {"-d"}, 3,
       P(3), ErrLine(3, texts::kDeleteFailedInLoop), with_lists({"RETR 3", "DELE 3"}),
       {Rec(3)}},
      {"FetchFailureRecordsNothingOfThatMessage", {}, {{"RETR 2", R::Reply("-ERR no")}},
       {}, 2, P(3), ErrLine(2, texts::kReceiveFailed), with_lists({"RETR 3", "RETR 2"}),
       {Rec(3)}},
      // The other modes look at new messages only and record nothing
      {"CountIsTheNewMessages", V{Rec(2)}, {}, {"-n"}, 0, "2\r\n", "",
       with_lists({"Quit"}), {Rec(2)}},
      {"HeadersOfNewOnly", V{Rec(2)}, {}, {"-h", "-b", "--"}, 0, S + H(1) + S + H(3), "",
       with_lists({"TOP 1 0", "TOP 3 0", "Quit"}), {Rec(2)}},
      {"SizesOfNewOnly", V{Rec(1)}, {}, {"-m"}, 0, SizeLine(2) + SizeLine(3), "",
       with_lists({"LIST 2", "LIST 3", "Quit"}), {Rec(1)}},
      // One number: handled whether known or not, and recorded
      {"OneNumberPrintsEvenAKnownMessage", all3, {}, {"-r", "2", "-d"}, 0, P(2), "",
       with_lists({"RETR 2", "DELE 2", "Quit"}), all3},
      {"OneNumberIsRecorded", {}, {}, {"-r", "2"}, 0, P(2), "",
       with_lists({"RETR 2", "Quit"}), {Rec(2)}},
      {"OneNumberAboveCountFailsAsBefore", {}, {}, {"-r", "7"}, 2, "",
       ErrLine(7, texts::kReceiveFailed), with_lists({"RETR 7"}), {}},
      // A server whose lists cannot be trusted: nothing printed, nothing written
      {"UidlRefused", V{Rec(1)}, {{"UIDL", R::Reply("-ERR unknown command")}}, {}, 1, "",
       ErrLine(texts::kUidlRefused), {"UIDL"}, {Rec(1)}},
      {"UidlListShort", {}, {{"UIDL", R::Raw("+OK\r\n1 a\r\n2 b\r\n.\r\n")}}, {}, 1, "",
       ErrLine(texts::kListMismatch), {"UIDL"}, {}},
      {"UidlListBeyondCount", {},
       {{"UIDL", R::Raw("+OK\r\n1 a\r\n2 b\r\n4 c\r\n.\r\n")}}, {}, 1, "",
       ErrLine(texts::kListMismatch), {"UIDL"}, {}},
      {"UidlTwoMessagesOneId", {},
       {{"UIDL", R::Raw("+OK\r\n1 a\r\n2 b\r\n3 a\r\n.\r\n")}}, {"-n"}, 1, "",
       ErrLine(texts::kListMismatch), {"UIDL"}, {}},
      {"SizeListRefused", {}, {{"LIST", R::Reply("-ERR no")}}, {}, 1, "",
       ErrLine(texts::kListMismatch), lists, {}},
      {"SizeListShort", {}, {{"LIST", R::Raw("+OK\r\n1 10\r\n.\r\n")}}, {"-d"}, 1, "",
       ErrLine(texts::kListMismatch), lists, {}},
  };
}
// clang-format on

// Runs the case against the standard box; with `ahead` the server lists
// PIPELINING and the run has --pipelining. The server's commands after "STAT" come back.
std::vector<std::string> RunCase(const TUidlCase& c, bool ahead) {
  TMailbox box = Mailbox(kBox);
  if (ahead) box.capabilities = {"PIPELINING", "UIDL"};
  TFakePop3Server server(box);
  for (const auto& [command, reaction] : c.reactions) {
    server.On(command, reaction);
  }
  server.Start();
  TTempDir dir;
  const std::string path = dir.Path() + "/seen";
  if (c.before) {
    dir.Write("seen", FileText(Account(server), *c.before));
  }
  std::vector<std::string> args = Concat({"--uidl-file", path}, c.args);
  if (ahead) args.push_back("--pipelining");
  TRunResult r = RunAgainst(server, args);
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, c.exit_code);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(ReadFile(path), FileText(Account(server), c.after));
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));
  const std::vector<std::string> login =
      ahead ? AfterLogin({"CAPA", "STAT"}) : AfterLogin({"STAT"});
  std::vector<std::string> received = server.Received();
  EXPECT_TRUE(received.size() >= login.size() &&
              std::equal(login.begin(), login.end(), received.begin()))
      << ::testing::PrintToString(received);
  received.erase(received.begin(),
                 received.begin() + static_cast<std::ptrdiff_t>(
                                        std::min(login.size(), received.size())));
  return received;
}

class UidlRunTest : public ::testing::TestWithParam<TUidlCase> {};

TEST_P(UidlRunTest, HandlesNewMessagesAndKeepsTheFile) {
  const TUidlCase& c = GetParam();
  EXPECT_EQ(RunCase(c, false), LinesOf(c.after_stat));
}

INSTANTIATE_TEST_SUITE_P(Runs, UidlRunTest, ::testing::ValuesIn(UidlCases()),
                         [](const auto& info) { return info.param.name; });

// Sent ahead, the same outcome; the commands are those of one at a time,
// then at most fetches that went ahead of a failure and were not acted on.
class UidlPipelinedTest : public ::testing::TestWithParam<TUidlCase> {};

TEST_P(UidlPipelinedTest, EndsAsOneCommandAtATime) {
  const TUidlCase& c = GetParam();
  const std::vector<std::string> expected = LinesOf(c.after_stat);
  const std::vector<std::string> received = RunCase(c, true);
  ASSERT_GE(received.size(), expected.size()) << ::testing::PrintToString(received);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), received.begin()))
      << ::testing::PrintToString(received);
  for (std::size_t i = expected.size(); i < received.size(); ++i) {
    const bool fetch = received[i].rfind("RETR ", 0) == 0 ||
                       received[i].rfind("TOP ", 0) == 0 ||
                       received[i].rfind("LIST ", 0) == 0;
    EXPECT_TRUE(fetch) << received[i];
    EXPECT_NE(c.exit_code, 0) << "sent beyond a run that ended well: " << received[i];
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, UidlPipelinedTest, ::testing::ValuesIn(UidlCases()),
                         [](const auto& info) { return info.param.name; });

// A file the run must not use: nothing is sent, the file stays as it is.
struct TFileRefusedCase {
  std::string name;
  std::string text;  // "@" stands for the server's address, "#" for its port
  const char* err;
};

void PrintTo(const TFileRefusedCase& c, std::ostream* os) { *os << c.name; }

class UidlFileRefusedTest : public ::testing::TestWithParam<TFileRefusedCase> {};

TEST_P(UidlFileRefusedTest, EndsBeforeConnecting) {
  const TFileRefusedCase& c = GetParam();
  TFakePop3Server server(Mailbox(kBox));
  server.Start();
  TTempDir dir;
  std::string text = c.text;
  if (size_t at = text.find('@'); at != std::string::npos) {
    text.replace(at, 1, server.Address());
  }
  if (size_t at = text.find('#'); at != std::string::npos) {
    text.replace(at, 1, std::to_string(server.Port()));
  }
  const std::string path = dir.Write("seen", text);
  TRunResult r = RunAgainst(server, {"--uidl-file", path});
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, ErrLine(c.err));
  EXPECT_EQ(server.Connections(), 0);
  EXPECT_EQ(ReadFile(path), text);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UidlFileRefusedTest,
    ::testing::Values(
        TFileRefusedCase{"OtherUser", "VELDIN-UIDL @ # bob\r\nuid-1 1\r\n",
                         texts::kUidlFileOtherAccount},
        TFileRefusedCase{"OtherPort", "VELDIN-UIDL @ 1 user\r\n",
                         texts::kUidlFileOtherAccount},
        TFileRefusedCase{"NotAUidlFile", "[VELDIN]\r\nSERVER=@\r\n",
                         texts::kUidlFileReadFailed},
        TFileRefusedCase{"DamagedRecord", "VELDIN-UIDL @ # user\r\nuid-1\r\n",
                         texts::kUidlFileReadFailed}),
    [](const auto& info) { return info.param.name; });

TEST(UidlFileTest, FileInAMissingDirectoryEndsBeforeConnecting) {
  TFakePop3Server server(Mailbox(kBox));
  server.Start();
  TTempDir dir;
  TRunResult r = RunAgainst(server, {"--uidl-file", dir.Path() + "/no/seen"});
  ExpectExited(r);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, ErrLine(texts::kUidlFileReadFailed));
  EXPECT_EQ(server.Connections(), 0);
}

TEST(UidlFileTest, IniKeyNamesTheFile) {
  TFakePop3Server server(Mailbox(kBox));
  server.Start();
  TTempDir dir;
  const std::string path = dir.Path() + "/seen";
  const std::string ini = dir.Write("v.ini", "[VELDIN]\r\nUIDLFile=" + path + "\r\n");
  TRunResult r = RunAgainst(server, {"-i", ini, "-n"});
  ExpectExited(r);
  EXPECT_EQ(r.out, "3\r\n");
  EXPECT_EQ(ReadFile(path), FileText(Account(server), {}));
}

}  // namespace
}  // namespace e2e
