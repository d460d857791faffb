/*
 * Tests a POP3 client against a scripted fake line server: each test scripts the server's lines in
 * order, points the client at its port, runs client calls and compares outcomes with the lines the
 * server received. SessionFixture logs in with USER and PASS, then scripts one answer followed by
 * a mark line or a close. The operation cases compare three things: the result or exception text,
 * the next line left unread, and the command sent. Other suites cover answers cut off by a close,
 * login by USER/PASS, PLAIN, XOAUTH2, OAUTHBEARER and APOP, the two ways of quitting and a refused
 * connect.
 */
#include "pop3/pop3.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/base64.h"
#include "core/convert.h"
#include "core/md5.h"
#include "net/exceptions.h"
#include "pop3/reply_error.h"
#include "pop3/sasl.h"
#include "tests/support/fake_line_server.h"

namespace {

using Lines = std::vector<std::string>;

// Sent by the server after every scripted answer: the next line the client
// reads tells what the operation left unread.
const char kMark[] = "MARK";

// Bounds every wait of a test that goes wrong.
constexpr std::uint32_t kSilenceLimit = 5000;

// Flattens an exception into comparable text, "ClassName: Message", and appends the reply code for
// reply errors. For example, a refused STAT gives "EIdProtocolReplyError: -ERR mailbox locked
// (code 0)". Exceptions outside the library's hierarchy fall back to what().
std::string Describe(const std::exception& error) {
  if (const auto* e = dynamic_cast<const Exception*>(&error)) {
    std::string text = std::string(e->ClassName()) + ": " + e->Message();
    if (const auto* reply = dynamic_cast<const EIdProtocolReplyError*>(e)) {
      text += " (code " + std::to_string(reply->ReplyCode()) + ")";
    }
    return text;
  }
  return error.what();
}

// Brackets each line so that empty lines stay visible in the text. Lines "a" and "" give "[a][]",
// and an empty list gives "".
std::string Join(const TStrings& lines) {
  std::string text;
  for (int i = 0; i < lines.Count(); ++i) {
    text += "[" + lines[i] + "]";
  }
  return text;
}

// A client logged in to a server that answers one command with `answer`,
// then sends the mark line or, with `close`, ends the connection.
class SessionFixture {
 public:
  // The script pairs each reply with one expected client line: the greeting, then the answers to
  // USER and PASS. The last ExpectLine stands for the operation's command, so the answer lines are
  // only sent once that command arrives.
  explicit SessionFixture(const Lines& answer, bool close = false) {
    server.SendLine("+OK ready")
        .ExpectLine()
        .SendLine("+OK")
        .ExpectLine()
        .SendLine("+OK")
        .ExpectLine();
    for (const std::string& line : answer) {
      server.SendLine(line);
    }
    if (close) {
      server.Close();
    } else {
      server.SendLine(kMark);
    }
    // The server must be listening before OpenConnection dials its port.
    EXPECT_TRUE(server.Start());
    client.Host = "127.0.0.1";
    client.Port = server.port();
    client.UserId = "alice";
    client.Password = "secret";
    client.ReadSilenceLimit = kSilenceLimit;
    // Consumes the greeting and both +OK lines, so the next thing the client reads is the
    // operation's answer.
    client.OpenConnection();
  }

  FakeLineServer server;
  TIdPOP3 client;
  // Output targets for the header and raw fetches; they live in the fixture so the case's run
  // function can fill them and still return a string.
  TIdMessage message;
  TStringList list;
};

struct OperationCase {
  const char* name;
  // Runs the operation and describes its outcome.
  std::function<std::string(SessionFixture&)> run;
  Lines answer;
  const char* command;
  std::string outcome;
  const char* next_line;  // what the client reads after the operation
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes, which include
// a std::function.
void PrintTo(const OperationCase& c, std::ostream* os) { *os << c.name; }

std::string Count(SessionFixture& f) {
  return std::to_string(f.client.GetMessageCount());
}
std::string Size(SessionFixture& f) {
  // Every sized, fetched and deleted message uses number 7, so the expected commands read "LIST
  // 7", "TOP 7 0", "RETR 7" and "DELE 7".
  return std::to_string(f.client.FetchMessageSize(7));
}
std::string Header(SessionFixture& f) {
  const bool result = f.client.FetchHeader(7, f.message);
  return (result ? "true " : "false ") + Join(f.message.HeaderLines());
}
std::string Raw(SessionFixture& f) {
  // The pre-seeded line shows that a fetch appends to the list rather than clearing it: a refused
  // fetch still yields "[before]".
  f.list.Add("before");
  const bool result = f.client.FetchRawMessage(7, f.list);
  return (result ? "true " : "false ") + Join(f.list);
}
std::string RawNegative(SessionFixture& f) {
  // A negative message number is sent as it stands ("RETR -3"); the client does not reject it
  // locally.
  return f.client.FetchRawMessage(-3, f.list) ? "true" : "false";
}
std::string Delete(SessionFixture& f) {
  return f.client.DeleteMessage(7) ? "true" : "false";
}

// The text of a conversion error on empty input. A STAT answer with a missing size field, or with
// two spaces after "+OK", fails with this message, so the number being parsed there is empty.
const std::string kNotInteger = NotAnIntegerError("").Message();

class OperationTest : public ::testing::TestWithParam<OperationCase> {};

// next_line shows how far the operation read. kMark means the whole answer was consumed. "." means
// the operation stopped before the terminator and left it for the next reader.
TEST_P(OperationTest, SendsCommandAndReadsAnswer) {
  const OperationCase& c = GetParam();
  SessionFixture f(c.answer);
  std::string outcome;
  try {
    outcome = c.run(f);
  } catch (const std::exception& e) {
    outcome = Describe(e);
  }
  EXPECT_EQ(outcome, c.outcome);
  EXPECT_EQ(f.client.ReadLine(), c.next_line);
  const Lines received = f.server.ReceivedLines();
  // The server receives exactly USER, PASS and the one command. Asserting the size first keeps
  // received[2] in range.
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[2], c.command);
}

// STAT needs "+OK count size" with single spaces, or it raises a conversion error. LIST yields -1
// on refusal, a missing size or a trailing word, and accepts a lone size. TOP returns false when
// the answer is refused, has bad encoding or has a body line after the blank line, while keeping
// the header lines it parsed; the last two leave the "." unread. RETR un-stuffs leading dots and
// returns false for -ERR or any non-+OK reply such as "250 fine". DELE raises on -ERR.
INSTANTIATE_TEST_SUITE_P(
    Cases, OperationTest,
    ::testing::Values(
        OperationCase{"count", Count, {"+OK 2 320"}, "STAT", "2", kMark},
        OperationCase{"count_zero", Count, {"+OK 0 0"}, "STAT", "0", kMark},
        OperationCase{
            "count_two_digits", Count, {"+OK 12 999"}, "STAT", "12", kMark},
        OperationCase{"count_without_size",
                      Count,
                      {"+OK 2"},
                      "STAT",
                      "EConvertError: " + kNotInteger,
                      kMark},
        OperationCase{"count_two_spaces",
                      Count,
                      {"+OK  2 320"},
                      "STAT",
                      "EConvertError: " + kNotInteger,
                      kMark},
        OperationCase{"count_not_a_number",
                      Count,
                      {"+OK 2a 320"},
                      "STAT",
                      "EConvertError: " + NotAnIntegerError("2a").Message(),
                      kMark},
        OperationCase{"count_refused",
                      Count,
                      {"-ERR mailbox locked"},
                      "STAT",
                      "EIdProtocolReplyError: -ERR mailbox locked (code 0)",
                      kMark},
        OperationCase{"size", Size, {"+OK 2 320"}, "LIST 7", "320", kMark},
        OperationCase{"size_alone", Size, {"+OK 320"}, "LIST 7", "320", kMark},
        OperationCase{"size_with_word",
                      Size,
                      {"+OK 2 320 octets"},
                      "LIST 7",
                      "-1",
                      kMark},
        OperationCase{"size_zero", Size, {"+OK 7 0"}, "LIST 7", "0", kMark},
        OperationCase{"size_missing", Size, {"+OK"}, "LIST 7", "-1", kMark},
        OperationCase{"size_refused",
                      Size,
                      {"-ERR no such message"},
                      "LIST 7",
                      "-1",
                      kMark},
        OperationCase{"header",
                      Header,
                      {"+OK", "Subject: a", "", "."},
                      "TOP 7 0",
                      "true [Subject: a]",
                      kMark},
        OperationCase{"header_blank_lines_before_dot",
                      Header,
                      {"+OK", "Subject: a", "", "", "", "."},
                      "TOP 7 0",
                      "true [Subject: a]",
                      kMark},
        // A message that is only a header block: "." follows its lines.
        OperationCase{"header_only",
                      Header,
                      {"+OK", "Subject: a", "To: b", "."},
                      "TOP 7 0",
                      "true [Subject: a][To: b]",
                      kMark},
        OperationCase{"header_only_bad_encoding",
                      Header,
                      {"+OK", "Subject: =?ISO-8859-1?Q?a=ZZ?=", "."},
                      "TOP 7 0",
                      "false [Subject: =?ISO-8859-1?Q?a=ZZ?=]",
                      kMark},
        OperationCase{"header_refused",
                      Header,
                      {"-ERR no such message"},
                      "TOP 7 0",
                      "false ",
                      kMark},
        OperationCase{"header_body_follows",
                      Header,
                      {"+OK", "Subject: a", "", "body", "."},
                      "TOP 7 0",
                      "false [Subject: a]",
                      "."},
        OperationCase{"header_dot_unstuffed",
                      Header,
                      {"+OK", "..x: y", " fold", "", "."},
                      "TOP 7 0",
                      "true [.x: y][ fold]",
                      kMark},
        OperationCase{"header_bad_encoding",
                      Header,
                      {"+OK", "Subject: =?ISO-8859-1?Q?a=ZZ?=", "", "."},
                      "TOP 7 0",
                      "false [Subject: =?ISO-8859-1?Q?a=ZZ?=]",
                      "."},
        OperationCase{"raw_refused",
                      Raw,
                      {"-ERR no such message"},
                      "RETR 7",
                      "false [before]",
                      kMark},
        OperationCase{"raw",
                      Raw,
                      {"+OK 120 octets", "Subject: a", "", "..x", "..", "."},
                      "RETR 7",
                      "true [before][Subject: a][][.x][.]",
                      kMark},
        OperationCase{"raw_empty_message",
                      Raw,
                      {"+OK", "."},
                      "RETR 7",
                      "true [before]",
                      kMark},
        OperationCase{"raw_any_reply_accepted",
                      Raw,
                      {"250 fine"},
                      "RETR 7",
                      "false [before]",
                      kMark},
        OperationCase{"raw_negative_number",
                      RawNegative,
                      {"-ERR"},
                      "RETR -3",
                      "false",
                      kMark},
        OperationCase{
            "delete", Delete, {"+OK deleted"}, "DELE 7", "true", kMark},
        OperationCase{"delete_refused",
                      Delete,
                      {"-ERR no such message"},
                      "DELE 7",
                      "EIdProtocolReplyError: -ERR no such message (code 0)",
                      kMark}),
    [](const auto& info) { return std::string(info.param.name); });

// ClosedCase has no command or next line to check, because the connection is gone once the answer
// is cut off.
struct ClosedCase {
  const char* name;
  std::function<std::string(SessionFixture&)> run;
  Lines answer;
  std::string outcome;
};

void PrintTo(const ClosedCase& c, std::ostream* os) { *os << c.name; }

class ClosedMidAnswerTest : public ::testing::TestWithParam<ClosedCase> {};

// The server ends the connection after `answer`: the operations that pass
// transport failures on raise, the others report failure; a whole-message
// fetch keeps the lines it got.
TEST_P(ClosedMidAnswerTest, ReportsTransportFailure) {
  const ClosedCase& c = GetParam();
  // With close set, the server ends the connection where the mark line would have gone.
  SessionFixture f(c.answer, true);
  std::string outcome;
  try {
    outcome = c.run(f);
  } catch (const std::exception& e) {
    outcome = Describe(e);
  }
  EXPECT_EQ(outcome, c.outcome);
}

// The description Describe gives for a connection the server closed.
const std::string kClosed =
    "EIdConnClosedGracefully: Connection Closed Gracefully.";

// Reports both the exception and whatever lines the fetch had stored before the close, or "no
// exception" if the fetch returned normally.
std::string RawLines(SessionFixture& f) {
  try {
    f.client.FetchRawMessage(7, f.list);
  } catch (const std::exception& e) {
    return Describe(e) + " " + Join(f.list);
  }
  return "no exception";
}

// STAT, DELE and RETR raise the close. LIST swallows it and yields -1. TOP returns false with the
// header lines read so far. RETR keeps its partial lines already un-stuffed: "..b" arrives as
// ".b".
INSTANTIATE_TEST_SUITE_P(
    Cases, ClosedMidAnswerTest,
    ::testing::Values(
        ClosedCase{"count", Count, {}, kClosed},
        ClosedCase{"size", Size, {}, "-1"},
        ClosedCase{"header_in_block", Header, {"+OK", "Subject: a"},
                   "false [Subject: a]"},
        ClosedCase{"header_before_dot", Header, {"+OK", "Subject: a", ""},
                   "false [Subject: a]"},
        ClosedCase{"raw_reply", RawLines, {}, kClosed + " "},
        ClosedCase{"raw_in_message", RawLines, {"+OK", "a", "..b"},
                   kClosed + " [a][.b]"},
        ClosedCase{"delete", Delete, {}, kClosed}),
    [](const auto& info) { return std::string(info.param.name); });

struct LoginCase {
  const char* name;
  // The first entry is sent unprompted; each later one is sent only after one more client line
  // arrives.
  Lines replies;  // greeting, then one reply per client line
  std::string user;
  std::string password;
  std::string outcome;
  Lines received;
  // Defaults to USER/PASS, so the first table leaves the mechanism out.
  TIdLoginMechanism mechanism = TIdLoginMechanism::User;
};

void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.name; }

class LoginTest : public ::testing::TestWithParam<LoginCase> {};

TEST_P(LoginTest, LogsInOrQuitsAndReleases) {
  const LoginCase& c = GetParam();
  FakeLineServer server;
  for (std::size_t i = 0; i < c.replies.size(); ++i) {
    if (i > 0) {
      server.ExpectLine();
    }
    server.SendLine(c.replies[i]);
  }
  ASSERT_TRUE(server.Start());
  TIdPOP3 client;
  client.Host = "127.0.0.1";
  client.Port = server.port();
  client.UserId = c.user;
  client.Password = c.password;
  client.Login = c.mechanism;
  client.ReadSilenceLimit = kSilenceLimit;
  // The outcome stays "connected" unless OpenConnection raises, in which case it holds the
  // exception's description.
  std::string outcome = "connected";
  try {
    client.OpenConnection();
  } catch (const std::exception& e) {
    outcome = Describe(e);
  }
  EXPECT_EQ(outcome, c.outcome);
  // A failed login must leave no socket allocated, and a successful one must keep it.
  EXPECT_EQ(client.Binding().Allocated(), outcome == "connected");
  if (outcome == "connected") {
    // Failed logins have already sent "Quit", as every refused case's received list shows. Only a
    // connected client is closed here.
    client.CloseConnection();
  }
  // The final "Quit" may reach the server after the client call returns, so the test waits for the
  // full count before comparing.
  ASSERT_TRUE(server.WaitForLines(c.received.size(), 5000));
  EXPECT_EQ(server.ReceivedLines(), c.received);
}

// Empty credentials are still sent, as "USER " and "PASS " with the trailing space. Every failure,
// including a negative greeting, ends with "Quit". A "+ " continuation where +OK was required
// raises with code 1000.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoginTest,
    ::testing::Values(
        LoginCase{"accepted",
                  {"+OK hello", "+OK", "+OK"},
                  "alice",
                  "secret",
                  "connected",
                  {"USER alice", "PASS secret", "Quit"}},
        LoginCase{"empty_credentials_sent_as_is",
                  {"+OK hello", "+OK", "+OK"},
                  "",
                  "",
                  "connected",
                  {"USER ", "PASS ", "Quit"}},
        LoginCase{"negative_greeting",
                  {"-ERR go away"},
                  "alice",
                  "secret",
                  "EIdProtocolReplyError: -ERR go away (code 0)",
                  {"Quit"}},
        LoginCase{"user_refused",
                  {"+OK hello", "-ERR unknown user"},
                  "bob",
                  "x",
                  "EIdProtocolReplyError: -ERR unknown user (code 0)",
                  {"USER bob", "Quit"}},
        LoginCase{"wrong_password",
                  {"+OK hello", "+OK", "-ERR invalid password"},
                  "alice",
                  "wrong",
                  "EIdProtocolReplyError: -ERR invalid password (code 0)",
                  {"USER alice", "PASS wrong", "Quit"}},
        LoginCase{"continuation_instead_of_ok_refused",
                  {"+OK hello", "+ go on"},
                  "alice",
                  "secret",
                  "EIdProtocolReplyError: + go on (code 1000)",
                  {"USER alice", "Quit"}}),
    [](const auto& info) { return std::string(info.param.name); });

using M = TIdLoginMechanism;
// The refusal description shared by the mechanism cases whose final reply is "-ERR no".
const std::string kRefused = "EIdProtocolReplyError: -ERR no (code 0)";
// An error challenge as a bearer mechanism's server sends it.
const std::string kErrorChallenge =
    "+ eyJzdGF0dXMiOiI0MDEiLCJzY2hlbWVzIjoiYmVhcmVyIn0=";

// A token that puts "AUTH XOAUTH2" with the initial response for user at
// `octets` octets, CR LF included.
std::string TokenForAuthLine(std::size_t octets) {
  // "AUTH XOAUTH2 " plus CR LF is 15 octets.
  const std::size_t fixed = std::string("AUTH XOAUTH2 \r\n").size();
  // The response's length with an empty token, which is the part that does not grow with the
  // token.
  const std::size_t around = XOAuth2Response("user", "").size();
  // Base64 grows three bytes to four; the line length is a multiple of
  // four plus the fixed part.
  return std::string((octets - fixed) / 4 * 3 - around, 't');
}

// The base64 initial response the client is expected to send for user "user" with the given token.
std::string XOAuth2For(const std::string& token) {
  return Base64Encode(XOAuth2Response("user", token));
}

// PLAIN sends its response on the AUTH line and answers a later "+ " with "*". After an error
// challenge, XOAUTH2 answers with an empty line and OAUTHBEARER with "AQ==", one Ctrl-A byte in
// base64. A +OK after an answered challenge still fails. A 255-octet line goes in one step. One
// more token byte gives 181 bytes, 244 base64 characters and a 259-octet line, so "AUTH XOAUTH2"
// is sent alone and the response follows the "+ ". APOP sends the MD5 hex of the greeting's
// timestamp plus the password.
INSTANTIATE_TEST_SUITE_P(
    Mechanisms, LoginTest,
    ::testing::Values(
        LoginCase{"plain_initial_response",
                  {"+OK hello", "+OK"},
                  "user",
                  "secret",
                  "connected",
                  {"AUTH PLAIN AHVzZXIAc2VjcmV0", "Quit"},
                  M::Plain},
        LoginCase{"plain_refused",
                  {"+OK hello", "-ERR no"},
                  "user",
                  "secret",
                  kRefused,
                  {"AUTH PLAIN AHVzZXIAc2VjcmV0", "Quit"},
                  M::Plain},
        LoginCase{"plain_challenged_after_response_cancels",
                  {"+OK hello", "+ ", "-ERR no"},
                  "user",
                  "secret",
                  kRefused,
                  {"AUTH PLAIN AHVzZXIAc2VjcmV0", "*", "Quit"},
                  M::Plain},
        LoginCase{"xoauth2_initial_response",
                  {"+OK hello", "+OK"},
                  "user",
                  "tok",
                  "connected",
                  {"AUTH XOAUTH2 dXNlcj11c2VyAWF1dGg9QmVhcmVyIHRvawEB", "Quit"},
                  M::XOAuth2},
        LoginCase{"xoauth2_error_challenge_answered_empty",
                  {"+OK hello", kErrorChallenge, "-ERR no"},
                  "user",
                  "tok",
                  kRefused,
                  {"AUTH XOAUTH2 dXNlcj11c2VyAWF1dGg9QmVhcmVyIHRvawEB", "",
                   "Quit"},
                  M::XOAuth2},
        LoginCase{"mechanism_not_offered",
                  {"+OK hello", "-ERR no"},
                  "user",
                  "tok",
                  kRefused,
                  {"AUTH XOAUTH2 dXNlcj11c2VyAWF1dGg9QmVhcmVyIHRvawEB", "Quit"},
                  M::XOAuth2},
        LoginCase{"oauthbearer_initial_response",
                  {"+OK hello", "+OK"},
                  "user",
                  "tok",
                  "connected",
                  {"AUTH OAUTHBEARER bixhPXVzZXIsAWF1dGg9QmVhcmVyIHRvawEB",
                   "Quit"},
                  M::OAuthBearer},
        LoginCase{"oauthbearer_error_challenge_answered_with_ctrl_a",
                  {"+OK hello", kErrorChallenge, "-ERR no"},
                  "user",
                  "tok",
                  kRefused,
                  {"AUTH OAUTHBEARER bixhPXVzZXIsAWF1dGg9QmVhcmVyIHRvawEB",
                   "AQ==", "Quit"},
                  M::OAuthBearer},
        LoginCase{"challenge_answered_then_ok_still_fails",
                  {"+OK hello", kErrorChallenge, "+OK"},
                  "user",
                  "tok",
                  "EIdLoginError: the server went on with the login after "
                  "its challenge",
                  {"AUTH OAUTHBEARER bixhPXVzZXIsAWF1dGg9QmVhcmVyIHRvawEB",
                   "AQ==", "Quit"},
                  M::OAuthBearer},
        // RFC 5034: the initial response only when the line fits 255 octets.
        LoginCase{"line_of_255_octets_in_one_step",
                  {"+OK hello", "+OK"},
                  "user",
                  TokenForAuthLine(255),
                  "connected",
                  {"AUTH XOAUTH2 " + XOAuth2For(TokenForAuthLine(255)), "Quit"},
                  M::XOAuth2},
        LoginCase{"longer_line_in_two_steps",
                  {"+OK hello", "+ ", "+OK"},
                  "user",
                  TokenForAuthLine(255) + "t",
                  "connected",
                  {"AUTH XOAUTH2", XOAuth2For(TokenForAuthLine(255) + "t"),
                   "Quit"},
                  M::XOAuth2},
        LoginCase{"two_steps_refused_at_the_command",
                  {"+OK hello", "-ERR no"},
                  "user",
                  TokenForAuthLine(255) + "t",
                  kRefused,
                  {"AUTH XOAUTH2", "Quit"},
                  M::XOAuth2},
        LoginCase{"two_steps_ok_instead_of_continuation",
                  {"+OK hello", "+OK"},
                  "user",
                  TokenForAuthLine(255) + "t",
                  "EIdProtocolReplyError: +OK (code 1)",
                  {"AUTH XOAUTH2", "Quit"},
                  M::XOAuth2},
        // RFC 1939's own example.
        LoginCase{"apop_digest_of_timestamp_and_password",
                  {"+OK POP3 server ready <1896.697170952@dbc.mtview.ca.us>",
                   "+OK"},
                  "mrose",
                  "tanstaaf",
                  "connected",
                  {"APOP mrose c4c9334bac560ecc979e58001b3e22fb", "Quit"},
                  M::APOP},
        LoginCase{"apop_refused",
                  {"+OK ready <1.2@h>", "-ERR no"},
                  "mrose",
                  "wrong",
                  kRefused,
                  {"APOP mrose " + Md5Hex("<1.2@h>wrong"), "Quit"},
                  M::APOP},
        LoginCase{"apop_greeting_without_timestamp",
                  {"+OK ready"},
                  "mrose",
                  "tanstaaf",
                  "EIdLoginError: the greeting has no APOP timestamp",
                  {"Quit"},
                  M::APOP}),
    [](const auto& info) { return std::string(info.param.name); });

// No reply to "Quit" is scripted: the third "+OK" answers PASS. CloseConnection must return
// without waiting for one.
TEST(Pop3SessionTest, QuitIsSixBytesAndReadsNothing) {
  FakeLineServer server;
  server.SendLine("+OK").ExpectLine().SendLine("+OK").ExpectLine().SendLine(
      "+OK");
  ASSERT_TRUE(server.Start());
  TIdPOP3 client;
  // Checks the default port before the test replaces it with the fake server's.
  EXPECT_EQ(client.Port, 110);
  client.Host = "127.0.0.1";
  client.Port = server.port();
  client.UserId = "u";
  client.Password = "p";
  client.OpenConnection();
  client.CloseConnection();
  EXPECT_FALSE(client.Binding().Allocated());
  ASSERT_TRUE(server.WaitForLines(3, 5000));
  // The exact bytes confirm CR LF endings and the "Quit" spelling, which is six bytes with its
  // line ending.
  EXPECT_EQ(server.ReceivedBytes(), "USER u\r\nPASS p\r\nQuit\r\n");
}

// The close that reads the answer to "Quit": only "+OK" returns; every
// other ending raises, and the socket is released either way.
struct ConfirmedQuitCase {
  const char* name;
  // Scripts the server's reaction once "Quit" has arrived.
  std::function<void(FakeLineServer&)> answer;
  std::string outcome;
};

void PrintTo(const ConfirmedQuitCase& c, std::ostream* os) { *os << c.name; }

class ConfirmedQuitTest : public ::testing::TestWithParam<ConfirmedQuitCase> {};

TEST_P(ConfirmedQuitTest, ReturnsOnlyOnOk) {
  const ConfirmedQuitCase& c = GetParam();
  FakeLineServer server;
  server.SendLine("+OK").ExpectLine().SendLine("+OK").ExpectLine().SendLine(
      "+OK");
  // Waits for "Quit" before running the scripted answer, so the answer always follows the command.
  server.ExpectLine();
  c.answer(server);
  ASSERT_TRUE(server.Start());
  TIdPOP3 client;
  client.Host = "127.0.0.1";
  client.Port = server.port();
  // Kept short because the silent case must wait out this limit before the read fails.
  client.ReadSilenceLimit = 300;
  client.OpenConnection();
  std::string outcome = "returned";
  try {
    client.CloseConnectionConfirmed();
  } catch (const std::exception& e) {
    outcome = Describe(e);
  }
  EXPECT_EQ(outcome, c.outcome);
  // The socket is released on every outcome, including the raising ones.
  EXPECT_FALSE(client.Binding().Allocated());
  // No credentials were set, so USER and PASS go out empty.
  EXPECT_EQ(server.ReceivedLines(), (Lines{"USER ", "PASS ", "Quit"}));
}

// A refusal raises a reply error, a close raises the graceful-close error, and a server that stays
// silent past the limit raises socket error 10060.
INSTANTIATE_TEST_SUITE_P(
    Answers, ConfirmedQuitTest,
    ::testing::Values(
        ConfirmedQuitCase{"ok",
                          [](FakeLineServer& s) { s.SendLine("+OK bye"); },
                          "returned"},
        ConfirmedQuitCase{
            "refused",
            [](FakeLineServer& s) {
              s.SendLine("-ERR some deleted messages not removed").Close();
            },
            "EIdProtocolReplyError: -ERR some deleted messages not removed "
            "(code 0)"},
        ConfirmedQuitCase{"closed", [](FakeLineServer& s) { s.Close(); },
                          kClosed},
        ConfirmedQuitCase{"silent", [](FakeLineServer& s) { s.Stall(-1); },
                          "EIdSocketError: " +
                              EIdSocketError(10060).Message()}),
    [](const auto& info) { return std::string(info.param.name); });

// The failed connect runs the overridden close, whose "Quit" cannot be
// written; that failure is dropped and the connect's own error comes out.
TEST(Pop3SessionTest, RefusedConnectRaisesConnectError) {
  std::uint16_t port = 0;
  {
    // The server is destroyed at the end of this block, so its port is closed by the time the
    // client dials it.
    FakeLineServer server;  // a port that was just free, now closed again
    ASSERT_TRUE(server.Start());
    port = server.port();
  }
  TIdPOP3 client;
  client.Host = "127.0.0.1";
  client.Port = port;
  try {
    client.OpenConnection();
    FAIL() << "no exception";
  } catch (const EIdSocketError& e) {
    // 10061 is checked here as the connect's own error, rather than the failure of the close that
    // runs inside the connect.
    EXPECT_EQ(e.ErrorNumber(), 10061);
  }
  EXPECT_FALSE(client.Binding().Allocated());
}

TEST(Pop3SessionTest, QuitOnClosedConnectionRaises) {
  // The client was never connected, so the "Quit" written by CloseConnection meets no connection
  // and raises the graceful-close error.
  TIdPOP3 client;
  try {
    client.CloseConnection();
    FAIL() << "no exception";
  } catch (const EIdConnClosedGracefully& e) {
    EXPECT_EQ(e.Message(), "Connection Closed Gracefully.");
  }
}

}  // namespace
