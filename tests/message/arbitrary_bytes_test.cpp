// Header lines made of arbitrary bytes: processing them may only end in the
// conversion error of a bad "Q" word, never in a crash or a read past the
// end (the sanitizer build watches for those).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/exception.h"
#include "message/comma_list.h"
#include "message/header_decode.h"
#include "message/jis.h"
#include "message/mail_date.h"
#include "message/message.h"
#include "message/priority.h"

namespace {

// Pieces that steer the parsers into their corners, mixed with random bytes.
constexpr std::array<std::string_view, 30> kPieces = {"=?ISO-8859-1?Q?",
                                                      "=?iso-2022-jp?B?",
                                                      "=?ISO-2022-JP?Q?",
                                                      "=?ISO",
                                                      "?=",
                                                      "?",
                                                      "=",
                                                      "=4",
                                                      "=zz",
                                                      "_",
                                                      "\x1b$B",
                                                      "\x1b(B",
                                                      "\x1b",
                                                      "<",
                                                      ">",
                                                      "(",
                                                      ")",
                                                      "\"",
                                                      "'",
                                                      ",",
                                                      ":",
                                                      " ",
                                                      "\t",
                                                      std::string_view("\0", 1),
                                                      "\x81",
                                                      "\xff",
                                                      "Mon, ",
                                                      " Jan ",
                                                      "+09",
                                                      "10:00:"};

// Header names the fuzzed lines may carry, so the field handlers are reached and not only the
// unknown-line path.
constexpr std::array<std::string_view, 17> kNames = {
    "Content-Type",
    "Content-Transfer-Encoding",
    "Subject",
    "From",
    "Message-Id",
    "Newsgroups",
    "To",
    "Cc",
    "Organization",
    "Disposition-Notification-To",
    "Return-Receipt-To",
    "References",
    "Reply-To",
    "Date",
    "Sender",
    "Priority",
    "X-Priority"};

// Reports a fixed offset of 3600 seconds, so date parsing gets the same answer on any host.
class TFixedZone : public TLocalOffsetSource {
 public:
  bool CurrentOffsetSeconds(long& seconds) const override {
    seconds = 3600;
    return true;
  }
};

// A plain list for the comma splitting, so the many rounds stay cheap.
class TVectorStrings : public TStrings {
 public:
  // Out-of-range indexes throw through vector::at instead of reading out of bounds.
  int Count() const override { return static_cast<int>(lines_.size()); }
  std::string_view Get(int index) const override { return lines_.at(index); }
  void Add(std::string_view line) override { lines_.emplace_back(line); }
  void Clear() override { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
};

// Builds from 0 to 12 parts. Each part is, with one chance in three, a random byte and otherwise
// one of the steering pieces, so escapes, encoded-word markers and half dates meet often.
std::string RandomText(std::mt19937& random) {
  std::string text;
  const int parts = std::uniform_int_distribution<int>(0, 12)(random);
  for (int i = 0; i < parts; ++i) {
    if (random() % 3 == 0) {
      text += static_cast<char>(random() % 256);
    } else {
      text += kPieces[random() % kPieces.size()];
    }
  }
  return text;
}

// One line in four is raw text, which may be empty or a continuation; one in four starts with a
// blank; the other half are a known name, a colon and random text.
std::string RandomLine(std::mt19937& random) {
  switch (random() % 4) {
    case 0:
      return RandomText(random);  // continuation, empty or no name at all
    case 1: {
      std::string line(" ");  // appended: prepending trips a false warning
      return line += RandomText(random);
    }
    default:
      return std::string(kNames[random() % kNames.size()]) + ":" +
             RandomText(random);
  }
}

TEST(ArbitraryBytesTest, FillHeaderFieldsFailsOnlyWithConvertError) {
  // A fixed seed keeps every run's lines the same, so a failure can be reproduced.
  std::mt19937 random(20261215);
  TIdMessage message;
  int failures = 0;
  for (int round = 0; round < 500; ++round) {
    // Each round starts from an empty message, so no round sees lines left from an earlier one.
    message.ClearMessage();
    const int count = std::uniform_int_distribution<int>(0, 12)(random);
    for (int i = 0; i < count; ++i)
      message.HeaderLines().Add(RandomLine(random));
    try {
      // Only EConvertError is caught; any other exception fails the test.
      message.FillHeaderFields();
    } catch (const EConvertError&) {
      ++failures;
    }
  }
  // The mix makes bad "Q" words common; none of them may escape otherwise.
  EXPECT_GT(failures, 0);
}

TEST(ArbitraryBytesTest, EachConversionCopesWithAnyText) {
  std::mt19937 random(7);
  const TFixedZone zone;
  for (int round = 0; round < 20000; ++round) {
    const std::string text = RandomText(random);
    try {
      // DecodeHeaderText is the only call here allowed to throw EConvertError; every other
      // conversion below must return normally.
      DecodeHeaderText(text);
    } catch (const EConvertError&) {
    }
    JisToShiftJis(text);
    DecodeBase64Word(text);
    // Whatever the text, the date must come back as a finite number.
    EXPECT_TRUE(std::isfinite(ParseMailDate(text, zone)));
    ParsePriority(text);
    TIdEMailAddressItem item;
    item.SetText(text);
    // Text() of an item is empty exactly when both its address and name are empty after SetText.
    EXPECT_EQ(item.Text().empty(),
              item.Address().empty() && item.Name().empty());
    TIdEMailAddressList list;
    // FillAddressList and SplitCommaList must cut the same text into the same number of pieces.
    FillAddressList(list, text);
    TVectorStrings pieces;
    SplitCommaList(pieces, text);
    EXPECT_EQ(list.Count(), pieces.Count());
  }
}

}  // namespace
