/*
 * Tests the message object: clearing, the link between Date and UseNowForDate, the one-byte
 * priority, the owner, and FillHeaderFields, which reads the raw lines in HeaderLines and sets the
 * derived fields from them. Filling resets the fields it derives, so an absent header leaves its
 * field empty even if it was set before. It decodes encoded words in some headers and throws
 * EConvertError on a bad one. Fields set before the failing step keep their new values and later
 * ones stay cleared, which the failure cases use to pin down the order of steps. The fill fixture
 * forces TZ to UTC0 so that parsed dates get no local offset.
 */
#include "message/message.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "core/exception.h"

namespace {

// Every field the filling or the caller can set, so clearing has work to do.
void Dirty(TIdMessage& m) {
  m.BccList().Add().SetText("b@x");
  m.Body().Add("body");
  m.SetCharSet("cs");
  m.CCList().Add().SetText("c@x");
  m.SetContentType("ct");
  m.SetContentTransferEncoding("cte");
  m.SetDate(123.5);
  m.ExtraHeaders().Add("X: y");
  m.From().SetText("f@x");
  m.HeaderLines().Add("Subject: s");
  // An empty part is enough to make the parts count nonzero.
  m.MessageParts().Add();
  m.SetMessageId("<id@x>");
  m.NewsGroups().Add("ng");
  m.SetNoDecode(true);
  m.SetOrganization("org");
  m.SetPriority(mpLowest);
  m.SetSubject("s");
  m.ReceiptRecipient().SetText("r@x");
  m.Recipients().Add().SetText("t@x");
  m.SetReferences("ref");
  m.ReplyTo().Add().SetText("rt@x");
  m.Sender().SetText("snd@x");
}

// Lists the state that both a new message and ClearMessage must produce. MessageId and NoDecode
// are left out because ClearMessage keeps them.
void ExpectCleared(TIdMessage& m) {
  EXPECT_EQ(m.BccList().Count(), 0);
  EXPECT_EQ(m.Body().Count(), 0);
  EXPECT_EQ(m.Body().Text(), "");
  EXPECT_EQ(m.CharSet(), "");
  EXPECT_EQ(m.CCList().Count(), 0);
  EXPECT_EQ(m.ContentType(), "");
  EXPECT_EQ(m.ContentTransferEncoding(), "");
  EXPECT_EQ(m.Date(), 0);
  EXPECT_TRUE(m.UseNowForDate());
  EXPECT_EQ(m.ExtraHeaders().Count(), 0);
  EXPECT_EQ(m.From().Text(), "");
  EXPECT_EQ(m.HeaderLines().Count(), 0);
  EXPECT_EQ(m.HeaderLines().Text(), "");
  EXPECT_EQ(m.MessageParts().Count(), 0);
  EXPECT_EQ(m.NewsGroups().Count(), 0);
  EXPECT_EQ(m.Organization(), "");
  EXPECT_EQ(m.Priority(), mpNormal);
  EXPECT_EQ(m.Subject(), "");
  EXPECT_EQ(m.ReceiptRecipient().Text(), "");
  EXPECT_EQ(m.Recipients().Count(), 0);
  EXPECT_EQ(m.References(), "");
  EXPECT_EQ(m.ReplyTo().Count(), 0);
  EXPECT_EQ(m.Sender().Text(), "");
}

// A new message additionally has no id, decoding on and no owner.
TEST(MessageTest, CreatedEmpty) {
  TIdMessage m;
  ExpectCleared(m);
  EXPECT_EQ(m.MessageId(), "");
  EXPECT_FALSE(m.NoDecode());
  EXPECT_EQ(m.Owner(), nullptr);
}

TEST(MessageTest, ClearMessageEmptiesAllButIdAndNoDecode) {
  TIdMessage m;
  // The addresses are taken before dirtying, so the checks at the end prove that the same list
  // objects were emptied.
  TIdHeaderList* header_lines = &m.HeaderLines();
  TStringList* body = &m.Body();
  Dirty(m);
  m.ClearMessage();
  ExpectCleared(m);
  EXPECT_EQ(m.MessageId(), "<id@x>");
  EXPECT_TRUE(m.NoDecode());
  // Lists are emptied in place, never replaced.
  EXPECT_EQ(&m.HeaderLines(), header_lines);
  EXPECT_EQ(&m.Body(), body);
}

// ClearBodyParts empties only the body and message parts. Header lines and header fields such as
// the subject keep their values.
TEST(MessageTest, ClearBodyPartsLeavesHeaderFields) {
  TIdMessage m;
  Dirty(m);
  m.ClearBodyParts();
  EXPECT_EQ(m.Body().Count(), 0);
  EXPECT_EQ(m.MessageParts().Count(), 0);
  EXPECT_EQ(m.HeaderLines().Count(), 1);
  EXPECT_EQ(m.Subject(), "s");
}

// A nonzero date makes UseNowForDate read false. SetUseNowForDate(false) puts Date back to 0,
// after which UseNowForDate reads true.
TEST(MessageTest, UseNowForDateFollowsDate) {
  TIdMessage m;
  m.SetDate(1.25);
  EXPECT_FALSE(m.UseNowForDate());
  m.SetUseNowForDate(false);
  EXPECT_EQ(m.Date(), 0);
  EXPECT_TRUE(m.UseNowForDate());
}

// The priority type is one byte wide and stores values beyond the named ones, here 200, unchanged.
TEST(MessageTest, PriorityHoldsAnyByte) {
  TIdMessage m;
  m.SetPriority(static_cast<TIdMessagePriority>(200));
  EXPECT_EQ(static_cast<int>(m.Priority()), 200);
  EXPECT_EQ(sizeof(TIdMessagePriority), 1u);
}

TEST(MessageTest, OwnerRemembered) {
  TIdMessage owner;
  TIdMessage m(&owner);
  EXPECT_EQ(m.Owner(), &owner);
}

// Fills header lines, runs FillHeaderFields in a fixed zone.
class FillHeaderFieldsTest : public ::testing::Test {
 protected:
  // TZ is saved before UTC0 is forced so TearDown can restore it; tzset makes the C library read
  // the variable again.
  void SetUp() override {
    if (const char* tz = std::getenv("TZ"))
      old_tz_ = tz;
    setenv("TZ", "UTC0", 1);
    tzset();
  }
  // An empty saved value stands for TZ having been absent, so it is unset again.
  void TearDown() override {
    if (old_tz_.empty()) {
      unsetenv("TZ");
    } else {
      setenv("TZ", old_tz_.c_str(), 1);
    }
    tzset();
  }
  // All lines are added first because filling reads the whole header block in one call.
  void Fill(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) m_.HeaderLines().Add(line);
    m_.FillHeaderFields();
  }

  TIdMessage m_;
  std::string old_tz_;
};

TEST_F(FillHeaderFieldsTest, FillsEveryDerivedField) {
  m_.SetCharSet("kept");
  Fill({"Content-Type: text/plain;", "\tcharset=us-ascii",
        "Content-Transfer-Encoding: 7bit",
        "Subject: =?ISO-2022-JP?B?GyRCJEYkOSRIGyhC?=",
        "From: \"Yamada, Taro\" <taro@example.com>",
        "Message-Id: <1@example.com>", "Newsgroups: a.b, c.d",
        "To: plain@example.com, \"Suzuki, Jiro\" <jiro@example.com>",
        "Cc: c1@example.com,c2@example.com", "Organization: Org",
        "Disposition-Notification-To: Notify <n@example.com>",
        "Return-Receipt-To: other@example.com", "References: <r@example.com>",
        "Reply-To: r1@example.com, r2@example.com",
        "Date: Mon, 1 Jan 01 10:00:00 +0900",
        "Sender: s@example.com (Sender Name)", "X-Priority: 1 (Highest)"});
  // The tab-folded charset line is joined to the content type with one space.
  EXPECT_EQ(m_.ContentType(), "text/plain; charset=us-ascii");
  EXPECT_EQ(m_.ContentTransferEncoding(), "7bit");
  EXPECT_EQ(m_.Subject(), "\x82\xc4\x82\xb7\x82\xc6");
  // A quoted display name may hold a comma; address lists split only outside quotes, as the two To
  // recipients also show.
  EXPECT_EQ(m_.From().Name(), "Yamada, Taro");
  EXPECT_EQ(m_.From().Address(), "taro@example.com");
  EXPECT_EQ(m_.MessageId(), "<1@example.com>");
  ASSERT_EQ(m_.NewsGroups().Count(), 2);
  EXPECT_EQ(m_.NewsGroups()[1], "c.d");
  ASSERT_EQ(m_.Recipients().Count(), 2);
  EXPECT_EQ(m_.Recipients().Items(0).Address(), "plain@example.com");
  EXPECT_EQ(m_.Recipients().Items(1).Name(), "Suzuki, Jiro");
  EXPECT_EQ(m_.Recipients().Items(1).Address(), "jiro@example.com");
  ASSERT_EQ(m_.CCList().Count(), 2);
  EXPECT_EQ(m_.CCList().Items(1).Address(), "c2@example.com");
  EXPECT_EQ(m_.Organization(), "Org");
  // Disposition-Notification-To wins over Return-Receipt-To when both give an address.
  EXPECT_EQ(m_.ReceiptRecipient().Text(), "Notify <n@example.com>");
  EXPECT_EQ(m_.References(), "<r@example.com>");
  ASSERT_EQ(m_.ReplyTo().Count(), 2);
  EXPECT_EQ(m_.ReplyTo().Items(0).Address(), "r1@example.com");
  // 10:00 at +0900 is 01:00 UTC, and the UTC0 zone adds no local offset, giving 36892 + 1/24.
  EXPECT_DOUBLE_EQ(m_.Date(), 36892 + 1.0 / 24);  // 2001-01-01 01:00 UTC
  // The text in parentheses after the address becomes the sender's name.
  EXPECT_EQ(m_.Sender().Name(), "Sender Name");
  EXPECT_EQ(m_.Sender().Address(), "s@example.com");
  EXPECT_EQ(m_.Priority(), mpHighest);
  // Filling leaves CharSet as the caller set it.
  EXPECT_EQ(m_.CharSet(), "kept");
  // HeaderLines still holds the 17 raw lines, the continuation line among them; filling reads them
  // but neither folds nor removes any.
  EXPECT_EQ(m_.HeaderLines().Count(), 17);
}

TEST_F(FillHeaderFieldsTest, EmptyBlockGivesClearedValues) {
  m_.SetMessageId("<stale>");
  Fill({});
  // An absent Message-Id clears the id that was set before filling.
  EXPECT_EQ(m_.MessageId(), "");
  EXPECT_EQ(m_.Subject(), "");
  EXPECT_EQ(m_.Priority(), mpNormal);
  EXPECT_EQ(m_.Date(), 0);  // no date and a zone of UTC
  EXPECT_EQ(m_.Recipients().Count(), 0);
}

// "foo>" yields no address, so the Return-Receipt-To value is used instead.
TEST_F(FillHeaderFieldsTest, ReceiptFallsBackWhenFirstReadsEmpty) {
  Fill({"Disposition-Notification-To: foo>",
        "Return-Receipt-To: back@example.com"});
  EXPECT_EQ(m_.ReceiptRecipient().Address(), "back@example.com");
}

// Priority is read before X-Priority and wins when it is not empty: "urgent" gives mpHigh despite
// X-Priority 1.
TEST_F(FillHeaderFieldsTest, PriorityHeaderBeforeXPriority) {
  Fill({"X-Priority: 1", "Priority: urgent"});
  EXPECT_EQ(m_.Priority(), mpHigh);
}

// An empty Priority header counts as absent, so X-Priority 5 decides and gives mpLowest.
TEST_F(FillHeaderFieldsTest, EmptyPriorityFallsBackToXPriority) {
  Fill({"Priority: ", "X-Priority: 5"});
  EXPECT_EQ(m_.Priority(), mpLowest);
}

// This word would throw if decoded; these fields come through unchanged, so Reply-To, Sender and
// Organization are not decoded.
TEST_F(FillHeaderFieldsTest, ReplyToAndSenderAreNotDecoded) {
  const std::string encoded = "=?ISO-8859-1?Q?a=ZZ?= <x@y>";
  Fill({"Reply-To: " + encoded, "Sender: " + encoded,
        "Organization: =?ISO-8859-1?Q?o?="});
  ASSERT_EQ(m_.ReplyTo().Count(), 1);
  EXPECT_EQ(m_.ReplyTo().Items(0).Name(), "=?ISO-8859-1?Q?a=ZZ?=");
  EXPECT_EQ(m_.Sender().Name(), "=?ISO-8859-1?Q?a=ZZ?=");
  EXPECT_EQ(m_.Organization(), "=?ISO-8859-1?Q?o?=");
}

// Which header carries the bad word decides which fields got set before the
// failure: the ones before it keep their new values, later ones stay clear.
struct FailureCase {
  // Name of the header that carries the bad word, appended after the good lines.
  const char* header;
  // Whether the subject got its value before the failure.
  bool subject_set;
  // Whether the To recipient got added before the failure.
  bool recipients_set;
};

class FillHeaderFieldsFailureTest
    : public FillHeaderFieldsTest,
      public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FillHeaderFieldsFailureTest, StopsAtTheFailingStep) {
  const FailureCase& c = GetParam();
  const std::string bad = "=?ISO-8859-1?Q?a=ZZ?=";
  std::vector<std::string> lines = {
      "Content-Type: text/plain", "Subject: subject", "To: to@example.com",
      "Organization: org",        "Date: 1 Jan 2001", "X-Priority: 1"};
  // The bad header comes last in the block, so the failure point is set by the order of steps in
  // filling, not by line order.
  lines.push_back(std::string(c.header) + ": " + bad);
  EXPECT_THROW(Fill(lines), EConvertError);
  // All seven raw lines stay in HeaderLines after the throw.
  EXPECT_EQ(m_.HeaderLines().Count(), 7);
  EXPECT_EQ(m_.ContentType(), "text/plain");
  EXPECT_EQ(m_.Subject(), c.subject_set ? "subject" : "");
  EXPECT_EQ(m_.Recipients().Count(), c.recipients_set ? 1 : 0);
  // Organization, Date and Priority are filled after Cc, so they stay cleared in both cases.
  EXPECT_EQ(m_.Organization(), "");
  EXPECT_EQ(m_.Date(), 0);
  EXPECT_EQ(m_.Priority(), mpNormal);
}

// From fails after Subject but before To is read; Cc fails after To.
INSTANTIATE_TEST_SUITE_P(Headers, FillHeaderFieldsFailureTest,
                         ::testing::Values(FailureCase{"From", true, false},
                                           FailureCase{"Cc", true, true}),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                           return std::string(info.param.header);
                         });

// Content-Transfer-Encoding is set before the subject is decoded, so it survives the failure.
TEST_F(FillHeaderFieldsTest, BadSubjectFailsAfterContentFields) {
  EXPECT_THROW(Fill({"Content-Transfer-Encoding: 8bit",
                     "Subject: =?ISO-8859-1?Q?a=ZZ?="}),
               EConvertError);
  EXPECT_EQ(m_.ContentTransferEncoding(), "8bit");
  EXPECT_EQ(m_.Subject(), "");
}

}  // namespace
