// Header processing: the lookups of the header list, FillHeaderFields and
// the decoders, against the rules written out plainly. The input is a
// header block, one header line a line; the decoders also get it whole.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "fuzz/reference_convert.h"
#include "fuzz/reference_header.h"
#include "fuzz/reference_lines.h"
#include "message/comma_list.h"
#include "message/header_decode.h"
#include "message/jis.h"
#include "message/mail_date.h"
#include "message/message.h"
#include "message/priority.h"

namespace {

// These names are looked up on every input, whether or not the block holds them, so lookups of
// absent names are checked as well.
constexpr std::string_view kHeaderNames[] = {"Content-Type",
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

// Always answers UTC+9, that is 9 × 3600 = 32400 seconds, so ParseMailDate does not depend on the
// machine's time zone.
class FixedOffset : public TLocalOffsetSource {
 public:
  bool CurrentOffsetSeconds(long& seconds) const override {
    seconds = 9 * 3600;
    return true;
  }
};

// Compares only address and name, not the item's Text.
bool SameAddress(const TIdEMailAddressItem& item, const RefAddress& ref) {
  return item.Address() == ref.address && item.Name() == ref.name;
}

// Order matters: item i must match the reference parse of piece i, after the counts agree.
bool SameAddresses(const TIdEMailAddressList& list,
                   const std::vector<std::string>& pieces) {
  if (list.Count() != static_cast<int>(pieces.size())) {
    return false;
  }
  for (int i = 0; i < list.Count(); ++i) {
    if (!SameAddress(list.Items(i), RefParseAddress(pieces[i]))) {
      return false;
    }
  }
  return true;
}

void CheckLookups(const TIdHeaderList& list,
                  const std::vector<std::string>& lines) {
  std::vector<std::string> names(std::begin(kHeaderNames),
                                 std::end(kHeaderNames));
  // Names the block itself uses, as the fuzzer shapes them.
  for (std::size_t i = 0; i < lines.size() && i < 8; ++i) {
    // Takes the text before the first colon. With no colon, find gives npos and substr keeps the
    // whole line, so "Subject: x" gives "Subject" and "abc" gives "abc". Only the first eight
    // lines add names.
    const std::string name = lines[i].substr(0, lines[i].find(':'));
    if (!name.empty()) {
      names.push_back(name);
    }
  }
  for (const std::string& name : names) {
    FUZZ_CHECK(list.FindName(name) == RefFindName(lines, name));
    FUZZ_CHECK(list.ValueOf(name) == RefValueOf(lines, name));
  }
}

// What the rules make of the four decoded headers.
struct DecodedSteps {
  RefDecoded subject, from, to, cc;
};

// Every field, checked against what the rules give when its step ran
// before `failed_step` and against its cleared value otherwise.
void CheckFields(TIdMessage& m, const std::vector<std::string>& lines,
                 const DecodedSteps& d, int failed_step) {
  // Steps are numbered in FillHeaderFields' order as this check assumes it: 3 Subject, 4 From, 5
  // Message-Id, 6 Newsgroups, 7 To, 8 Cc, 9 and on the rest. A step has run when its number is
  // below failed_step, so 99 means every step ran.
  auto reached = [&](int step) { return step < failed_step; };
  auto value = [&](std::string_view name) { return RefValueOf(lines, name); };
  // Compared without condition, since the earliest step that can fail is 3.
  FUZZ_CHECK(m.ContentType() == value("Content-Type"));
  FUZZ_CHECK(m.ContentTransferEncoding() == value("Content-Transfer-Encoding"));
  // For example, with failed_step 4 (From rejected), reached(3) holds, so Subject must be the
  // decoded text, while From and every later field must stay cleared.
  FUZZ_CHECK(m.Subject() == (reached(3) ? d.subject.text : ""));
  FUZZ_CHECK(SameAddress(
      m.From(), reached(4) ? RefParseAddress(d.from.text) : RefAddress{}));
  FUZZ_CHECK(m.MessageId() == (reached(5) ? value("Message-Id") : ""));
  FUZZ_CHECK(SameLines(m.NewsGroups(), reached(6)
                                           ? RefCommaPieces(value("Newsgroups"))
                                           : std::vector<std::string>{}));
  FUZZ_CHECK(SameAddresses(m.Recipients(), reached(7)
                                               ? RefCommaPieces(d.to.text)
                                               : std::vector<std::string>{}));
  FUZZ_CHECK(SameAddresses(m.CCList(), reached(8)
                                           ? RefCommaPieces(d.cc.text)
                                           : std::vector<std::string>{}));
  // Every failing step is 8 or lower, so all fields from step 9 on stay cleared together, and
  // Priority stays mpNormal.
  if (!reached(9)) {
    // Everything after a failure keeps its cleared value.
    FUZZ_CHECK(m.Organization().empty() && m.References().empty());
    FUZZ_CHECK(m.ReplyTo().Count() == 0 && m.Date() == 0);
    FUZZ_CHECK(m.ReceiptRecipient().Text().empty() &&
               m.Sender().Text().empty());
    FUZZ_CHECK(m.Priority() == mpNormal);
    return;
  }
  FUZZ_CHECK(m.Organization() == value("Organization"));
  // Return-Receipt-To is used only when Disposition-Notification-To parses to an empty address and
  // name, for example when that header is absent.
  RefAddress receipt = RefParseAddress(value("Disposition-Notification-To"));
  if (receipt.address.empty() && receipt.name.empty()) {
    receipt = RefParseAddress(value("Return-Receipt-To"));
  }
  FUZZ_CHECK(SameAddress(m.ReceiptRecipient(), receipt));
  FUZZ_CHECK(m.References() == value("References"));
  FUZZ_CHECK(SameAddresses(m.ReplyTo(), RefCommaPieces(value("Reply-To"))));
  // The date is only required to be finite; its value is not compared.
  FUZZ_CHECK(std::isfinite(m.Date()));
  FUZZ_CHECK(SameAddress(m.Sender(), RefParseAddress(value("Sender"))));
  // Priority wins; X-Priority is used only when Priority is empty or absent.
  const std::string priority = value("Priority");
  FUZZ_CHECK(m.Priority() ==
             RefPriority(priority.empty() ? value("X-Priority") : priority));
}

// Loads the lines into a new message and runs FillHeaderFields. The header list must come out
// unchanged and its lookups must match the reference before any field is compared. EConvertError
// and the time-zone failure are the only exceptions allowed.
void CheckFillHeaderFields(const std::vector<std::string>& lines) {
  TIdMessage m;
  for (const std::string& line : lines) {
    m.HeaderLines().Add(line);
  }
  const std::exception_ptr raised =
      RaisedOnly<EConvertError, EIdFailedToRetreiveTimeZoneInfo>(
          [&] { m.FillHeaderFields(); });
  FUZZ_CHECK(SameLines(m.HeaderLines(), lines));
  CheckLookups(m.HeaderLines(), lines);
  if (As<EIdFailedToRetreiveTimeZoneInfo>(raised) != nullptr) {
    return;  // the machine, not the header: nothing to compare
  }

  // These are the four headers that go through text decoding, and their reference results decide
  // where FillHeaderFields must have stopped.
  const DecodedSteps d{RefDecodeHeaderText(RefValueOf(lines, "Subject")),
                       RefDecodeHeaderText(RefValueOf(lines, "From")),
                       RefDecodeHeaderText(RefValueOf(lines, "To")),
                       RefDecodeHeaderText(RefValueOf(lines, "Cc"))};
  const std::pair<int, const RefDecoded*> steps[] = {
      {3, &d.subject}, {4, &d.from}, {7, &d.to}, {8, &d.cc}};
  // The first header the rules reject, in step order, fixes the failing step. For example, if
  // Subject decodes and From gives kConvertError, EConvertError must carry the message for "$"
  // plus From's text, and the fields are checked with failed_step 4.
  for (const auto& [step, decoded] : steps) {
    if (decoded->kind == RefDecoded::kOpen) {
      return;  // the rules leave this step's outcome to the implementation
    }
    if (decoded->kind == RefDecoded::kConvertError) {
      const EConvertError* error = As<EConvertError>(raised);
      FUZZ_CHECK(error != nullptr);
      FUZZ_CHECK(error->Message() ==
                 RefNotAnIntegerMessage("$" + decoded->text));
      CheckFields(m, lines, d, step);
      return;
    }
  }
  // No header was rejected, so nothing may have been raised and every step must have run.
  FUZZ_CHECK(!raised);
  CheckFields(m, lines, d, 99);
}

// The decoders and parsers on one value.
void CheckDecoders(std::string_view value) {
  // kText needs an exact match and no exception. kConvertError needs an exception. Any other kind
  // only requires that nothing but EConvertError is raised.
  const RefDecoded q = RefDecodeQ(value);
  const std::exception_ptr raised =
      RaisedOnly<EConvertError>([&] { (void)DecodeQuotedWord(value); });
  if (q.kind == RefDecoded::kText) {
    FUZZ_CHECK(!raised && DecodeQuotedWord(value) == q.text);
  } else if (q.kind == RefDecoded::kConvertError) {
    FUZZ_CHECK(raised != nullptr);
  }
  // Called outside RaisedOnly, so any exception from these escapes the fuzz target and ends the
  // run.
  FUZZ_CHECK(DecodeBase64Word(value) == RefDecodeBase64(value));
  FUZZ_CHECK(JisToShiftJis(value) == RefJisToShiftJis(value));

  const RefDecoded header = RefDecodeHeaderText(value);
  std::string decoded;
  const std::exception_ptr header_raised =
      RaisedOnly<EConvertError>([&] { decoded = DecodeHeaderText(value); });
  if (header.kind == RefDecoded::kText) {
    FUZZ_CHECK(!header_raised && decoded == header.text);
  } else if (header.kind == RefDecoded::kConvertError) {
    FUZZ_CHECK(header_raised != nullptr);
  }

  FUZZ_CHECK(ParsePriority(value) == RefPriority(value));
  TIdEMailAddressItem item;
  item.SetText(value);
  FUZZ_CHECK(SameAddress(item, RefParseAddress(value)));
  // An item's Text is empty exactly when both its address and its name are empty.
  FUZZ_CHECK(item.Text().empty() ==
             (item.Address().empty() && item.Name().empty()));
  TIdEMailAddressList list;
  FillAddressList(list, value);
  FUZZ_CHECK(SameAddresses(list, RefCommaPieces(value)));
  TStringList pieces;
  SplitCommaList(pieces, value);
  FUZZ_CHECK(SameLines(pieces, RefCommaPieces(value)));

  TDateTime date = 0;
  // With no allowed types, any exception from ParseMailDate is a finding, and the date it gives
  // must be finite.
  RaisedOnly<>([&] { date = ParseMailDate(value, FixedOffset()); });
  FUZZ_CHECK(std::isfinite(date));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The same input is used twice: split at line feeds as a header block, and whole as a single
  // value.
  CheckFillHeaderFields(SplitAtLf(input));
  CheckDecoders(input);
  return 0;
}
