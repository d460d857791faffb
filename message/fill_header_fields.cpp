/*
 * Fills the message's typed header fields from header_lines_, which must already hold the received
 * lines. Names are indexed once, so each lookup compares names only, and an absent header gives an
 * empty value. Only Subject, From, To and Cc go through encoded-word decoding.
 */
#include "message/comma_list.h"
#include "message/header_decode.h"
#include "message/header_names.h"
#include "message/message.h"

void TIdMessage::FillHeaderFields() {
  const THeaderNames lines(*header_lines_);
  // The order matters: a failing step leaves the later fields cleared.
  content_type_ = lines.ValueOf("Content-Type");
  content_transfer_encoding_ = lines.ValueOf("Content-Transfer-Encoding");
  subject_ = DecodeHeaderText(lines.ValueOf("Subject"));
  from_->SetText(DecodeHeaderText(lines.ValueOf("From")));
  message_id_ = lines.ValueOf("Message-Id");
  SplitCommaList(*news_groups_, lines.ValueOf("Newsgroups"));
  FillAddressList(*recipients_, DecodeHeaderText(lines.ValueOf("To")));
  FillAddressList(*cc_list_, DecodeHeaderText(lines.ValueOf("Cc")));
  organization_ = lines.ValueOf("Organization");
  receipt_recipient_->SetText(lines.ValueOf("Disposition-Notification-To"));
  // Text is empty only when both address and name are, so the older header is read just when the
  // newer one is absent or empty.
  if (receipt_recipient_->Text().empty()) {
    receipt_recipient_->SetText(lines.ValueOf("Return-Receipt-To"));
  }
  references_ = lines.ValueOf("References");
  FillAddressList(*reply_to_, lines.ValueOf("Reply-To"));
  date_ = ParseMailDate(lines.ValueOf("Date"));
  sender_->SetText(lines.ValueOf("Sender"));
  std::string priority = lines.ValueOf("Priority");
  if (priority.empty())
    priority = lines.ValueOf("X-Priority");
  priority_ = ParsePriority(priority);
}
