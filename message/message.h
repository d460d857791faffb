/*
 * Holds one mail message: owned lists of addresses, body lines, header lines, extra headers, parts
 * and newsgroups, each reached by reference, plus plain fields read by getters and changed by
 * setters. Each list sits behind a unique_ptr that its accessor dereferences without a check, so
 * every one of them must exist before any accessor runs. Date doubles as a flag: the value 0 means
 * the date is to be taken as now.
 */
#pragma once

#include <memory>
#include <string>

#include "core/strings.h"
#include "message/base_component.h"
#include "message/email_address.h"
#include "message/header_list.h"
#include "message/mail_date.h"
#include "message/message_parts.h"
#include "message/priority.h"

// The mail message that fetches fill: the raw header lines and body lines,
// and the fields taken from the header lines. Clearing empties every list
// and never replaces one, so references to them stay valid.
class TIdMessage : public TIdBaseComponent {
 public:
  explicit TIdMessage(TIdBaseComponent* owner = nullptr);
  ~TIdMessage() override;

  virtual void ClearMessage();
  void ClearHeaderFields();
  void ClearBodyParts();
  // Sets the derived fields from HeaderLines. Raises EConvertError for a
  // malformed "Q" word and EIdFailedToRetreiveTimeZoneInfo; fields set
  // before the failure keep their new values.
  void FillHeaderFields();

  // Callers get the list itself, not a copy; changes made through the returned reference change
  // the message.
  TIdEMailAddressList& BccList() { return *bcc_list_; }
  TStringList& Body() { return *body_; }
  TIdEMailAddressList& CCList() { return *cc_list_; }
  TIdHeaderList& ExtraHeaders() { return *extra_headers_; }
  TIdEMailAddressItem& From() { return *from_; }
  TIdHeaderList& HeaderLines() { return *header_lines_; }
  TIdMessageParts& MessageParts() { return *message_parts_; }
  TStringList& NewsGroups() { return *news_groups_; }
  TIdEMailAddressItem& ReceiptRecipient() { return *receipt_recipient_; }
  TIdEMailAddressList& Recipients() { return *recipients_; }
  TIdEMailAddressList& ReplyTo() { return *reply_to_; }
  TIdEMailAddressItem& Sender() { return *sender_; }

  // The string getters return references into the message, so a later setter call changes what an
  // earlier reference shows.
  const std::string& CharSet() const { return char_set_; }
  // Setters take the value by copy and move it in; passing a temporary costs no second copy.
  void SetCharSet(std::string value) { char_set_ = std::move(value); }
  const std::string& ContentType() const { return content_type_; }
  void SetContentType(std::string value) { content_type_ = std::move(value); }
  const std::string& ContentTransferEncoding() const {
    return content_transfer_encoding_;
  }
  void SetContentTransferEncoding(std::string value) {
    content_transfer_encoding_ = std::move(value);
  }
  TDateTime Date() const { return date_; }
  void SetDate(TDateTime value) { date_ = value; }
  const std::string& MessageId() const { return message_id_; }
  void SetMessageId(std::string value) { message_id_ = std::move(value); }
  bool NoDecode() const { return no_decode_; }
  void SetNoDecode(bool value) { no_decode_ = value; }
  const std::string& Organization() const { return organization_; }
  void SetOrganization(std::string value) { organization_ = std::move(value); }
  TIdMessagePriority Priority() const { return priority_; }
  void SetPriority(TIdMessagePriority value) { priority_ = value; }
  const std::string& References() const { return references_; }
  void SetReferences(std::string value) { references_ = std::move(value); }
  const std::string& Subject() const { return subject_; }
  void SetSubject(std::string value) { subject_ = std::move(value); }

  // True exactly when Date is 0; setting it either way zeroes Date.
  bool UseNowForDate() const { return date_ == 0; }
  // The argument is not read: after SetDate with a nonzero value, SetUseNowForDate(false) still
  // makes UseNowForDate return true.
  void SetUseNowForDate(bool) { date_ = 0; }

 private:
  // The owned lists, freed with the message; from_, receipt_recipient_ and sender_ hold single
  // addresses rather than lists.
  std::unique_ptr<TIdEMailAddressList> bcc_list_;
  std::unique_ptr<TStringList> body_;
  std::string char_set_;
  std::unique_ptr<TIdEMailAddressList> cc_list_;
  std::string content_type_;
  std::string content_transfer_encoding_;
  // Starts at 0, so a new message reports UseNowForDate until SetDate gives it another value.
  TDateTime date_ = 0;
  std::unique_ptr<TIdHeaderList> extra_headers_;
  std::unique_ptr<TIdEMailAddressItem> from_;
  std::unique_ptr<TIdHeaderList> header_lines_;
  std::unique_ptr<TIdMessageParts> message_parts_;
  std::string message_id_;
  std::unique_ptr<TStringList> news_groups_;
  bool no_decode_ = false;
  std::string organization_;
  // A new message has priority mpNormal, the value 2.
  TIdMessagePriority priority_ = mpNormal;
  std::string subject_;
  std::unique_ptr<TIdEMailAddressItem> receipt_recipient_;
  std::unique_ptr<TIdEMailAddressList> recipients_;
  std::string references_;
  std::unique_ptr<TIdEMailAddressList> reply_to_;
  std::unique_ptr<TIdEMailAddressItem> sender_;
};
