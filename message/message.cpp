/*
 * Builds a message by allocating its owned lists and address items first, because ClearMessage
 * dereferences each of them. Clearing then runs in two halves: the header fields first, then the
 * body and parts.
 */
#include "message/message.h"

TIdMessage::TIdMessage(TIdBaseComponent* owner) : TIdBaseComponent(owner) {
  body_ = std::make_unique<TStringList>();
  recipients_ = std::make_unique<TIdEMailAddressList>();
  bcc_list_ = std::make_unique<TIdEMailAddressList>();
  cc_list_ = std::make_unique<TIdEMailAddressList>();
  message_parts_ = std::make_unique<TIdMessageParts>();
  news_groups_ = std::make_unique<TStringList>();
  header_lines_ = std::make_unique<TIdHeaderList>();
  from_ = std::make_unique<TIdEMailAddressItem>();
  reply_to_ = std::make_unique<TIdEMailAddressList>();
  sender_ = std::make_unique<TIdEMailAddressItem>();
  extra_headers_ = std::make_unique<TIdHeaderList>();
  receipt_recipient_ = std::make_unique<TIdEMailAddressItem>();
  no_decode_ = false;
  // Not virtual here: a derived class is not built yet.
  TIdMessage::ClearMessage();
}

TIdMessage::~TIdMessage() = default;

void TIdMessage::ClearMessage() {
  ClearHeaderFields();
  ClearBodyParts();
}

void TIdMessage::ClearHeaderFields() {
  cc_list_->Clear();
  bcc_list_->Clear();
  date_ = 0;
  // An empty text clears both the address and the display name of the item.
  from_->SetText("");
  news_groups_->Clear();
  organization_.clear();
  references_.clear();
  reply_to_->Clear();
  subject_.clear();
  recipients_->Clear();
  priority_ = mpNormal;
  receipt_recipient_->SetText("");
  content_type_.clear();
  char_set_.clear();
  content_transfer_encoding_.clear();
  sender_->SetText("");
  // The raw header lines are emptied as well, so a later FillHeaderFields finds no headers and
  // leaves every field it sets empty.
  header_lines_->Clear();
  extra_headers_->Clear();
  SetUseNowForDate(true);
}

void TIdMessage::ClearBodyParts() {
  message_parts_->Clear();
  body_->Clear();
}
