#include "pop3/message_client.h"

void TIdMessageClient::ReadMessageHeader(TIdMessage& message,
                                         const std::string& endMarker) {
  CaptureLines(&message.HeaderLines(), endMarker, true);
  message.FillHeaderFields();
}
