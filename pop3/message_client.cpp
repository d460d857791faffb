/*
 * Reads a message's header lines into it, fills its header fields, and reports whether the
 * answer's own end line stopped the read.
 */
#include "pop3/message_client.h"

bool TIdMessageClient::ReadMessageHeader(TIdMessage& message,
                                         const std::string& endMarker,
                                         const std::string* answerEnd) {
  const bool answer_over =
      CaptureLines(&message.HeaderLines(), endMarker, true, answerEnd);
  message.FillHeaderFields();
  return answer_over;
}
